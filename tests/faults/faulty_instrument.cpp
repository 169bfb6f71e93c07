// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "faulty_instrument.h"

#include <visa.h>

#include <chrono>
#include <stdexcept>
#include <utility>

#include "sim/rx4160_identity.h"

namespace faults {
namespace {

using namespace std::chrono_literals;

// Fast enough that a measurement costs nothing next to a time-out; exact readings; a shorted DC
// input, so that a zero calibration is taken.
const sim::DeviceConfig kInstrumentConfig{
    "rx4160",
    24,
    {{"time_scale", "1000"}, {"noise", "0"}, {"seed", "1"}, {"record", "0"}, {"volt_dc", "0"}}};

// The longest the simulated instrument may take to answer a query of the tests.
constexpr auto kAnswerTime = 2s;

rxvisa::TestDeviceIdentity multimeterIdentity() {
    rxvisa::TestDeviceIdentity identity;
    identity.manufacturerId = sim::identity::kMessageBasedA16Only | sim::identity::kManufacturerId;
    identity.modelCode = sim::identity::kNoRequiredMemory | sim::identity::kModelCode;
    identity.manufacturerName = sim::identity::kMakerName;
    identity.modelName = sim::identity::kMultimeterModel;
    identity.slot = 2;
    return identity;
}

// Every query the driver writes holds a question mark, and nothing else it writes does.
bool isQuery(const std::string& message) { return message.find('?') != std::string::npos; }

// The FIFO of two readings of 0.0 V on the 0.1 V range, in the order the driver reads it.
struct RegisterRead {
    std::uint32_t offset;
    std::uint16_t word;
};
constexpr RegisterRead kFifoReads[kFifoRegisterReads] = {
    {0x24, 0x0000}, {0x20, 0x0140}, {0x22, 0x0000}, {0x24, 0x0000},
    {0x20, 0x0140}, {0x22, 0x0000}, {0x24, 0x0001},
};

}  // namespace

const char* describe(Fault fault) {
    switch (fault) {
        case Fault::None: return "no fault";
        case Fault::ShortWrite: return "a short write";
        case Fault::WriteError: return "a write error";
        case Fault::ReadTimeout: return "a read time-out";
        case Fault::GarbageReply: return "a garbage reply";
        case Fault::ConnectionLost: return "the connection lost halfway through a reply";
        case Fault::PollError: return "a failed serial poll";
        case Fault::ClearError: return "a failed device clear";
        case Fault::RegisterError: return "a bus error at a FIFO register";
    }
    return "?";
}

const std::string& FaultyInstrument::garbage() {
    static const std::string text = "\x01\x7fgarbage#!\n";
    return text;
}

FaultyInstrument::FaultyInstrument(const std::string& resource, const char* setUp, FaultAt fault)
    : resource_(resource),
      fault_(fault),
      device_(std::make_shared<rxvisa::TestDevice>(multimeterIdentity())) {
    std::string error;
    instrument_ = sim::createDevice(kInstrumentConfig, error);
    if (!instrument_) throw std::runtime_error("simulated instrument: " + error);
    if (setUp != nullptr) instrument_->write(std::string(setUp) + "\n", true);

    scriptFifo(fault.fault == Fault::RegisterError ? fault.at - 1 : kFifoRegisterReads);
    switch (fault.fault) {
        case Fault::ShortWrite:
            if (fault.at == 1) device_->shortNextWrite(1);
            break;
        case Fault::WriteError:
            if (fault.at == 1) device_->failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);
            break;
        case Fault::ReadTimeout: device_->timeoutAtRead(fault.at); break;
        // No function of the driver polls or clears more than once.
        case Fault::PollError:
            if (fault.at != 1) throw std::invalid_argument("only the first serial poll can fail");
            device_->failNext(rxvisa::TestOperation::ReadStatusByte, VI_ERROR_IO);
            break;
        case Fault::ClearError:
            if (fault.at != 1) throw std::invalid_argument("only the first device clear can fail");
            device_->failNext(rxvisa::TestOperation::Clear, VI_ERROR_IO);
            break;
        default: break;
    }
    device_->setReplyFunction([this](const std::string& message) { return answer(message); });
    if (rxvisa::registerTestDevice(resource_, device_) != VI_SUCCESS)
        throw std::runtime_error("cannot register " + resource_);
}

FaultyInstrument::~FaultyInstrument() {
    stopping_ = true;
    if (watcher_.joinable()) watcher_.join();
    rxvisa::unregisterTestDevice(resource_);
}

Traffic FaultyInstrument::traffic() const {
    Traffic t;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        t.writes = written_;
        t.queries = queries_;
        t.replies = replies_;
    }
    t.reads = device_->readCount();
    t.polls = device_->statusByteReads();
    t.clears = device_->clearCount();
    return t;
}

void FaultyInstrument::scriptFifo(unsigned reads) {
    for (unsigned i = 0; i < reads; ++i)
        device_->queueRegister16(kFifoReads[i].offset, {kFifoReads[i].word});
}

std::optional<std::string> FaultyInstrument::answer(const std::string& message) {
    unsigned written = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        written = ++written_;
    }
    // A write fault of the next message is armed once this one has arrived.
    if (fault_.at == written + 1) {
        if (fault_.fault == Fault::ShortWrite) device_->shortNextWrite(1);
        if (fault_.fault == Fault::WriteError)
            device_->failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);
    }
    if (!isQuery(message)) {
        instrument_->write(message, true);
        return std::nullopt;
    }
    std::optional<std::string> reply = ask(message);
    if (!reply) return std::nullopt;
    unsigned replies = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queries_.push_back(message);
        replies_.push_back(*reply);
        replies = static_cast<unsigned>(queries_.size());
    }
    if (fault_.at != replies) return reply;
    if (fault_.fault == Fault::GarbageReply) return garbage();
    if (fault_.fault == Fault::ConnectionLost) {
        // Half the reply, without its end: the reader takes it and waits for the rest.
        device_->queueReply(reply->substr(0, reply->size() / 2), false);
        loseConnectionOnNextRead();
        return std::nullopt;
    }
    return reply;
}

std::optional<std::string> FaultyInstrument::ask(const std::string& query) {
    instrument_->write(query, true);
    const auto deadline = sim::Clock::now() + kAnswerTime;
    std::string reply;
    for (;;) {
        sim::ReadResult part = instrument_->read(4096, deadline);
        if (part.status != sim::ReadResult::Status::Ok) break;
        reply += part.data;
        if (part.end) return reply;
    }
    if (reply.empty()) return std::nullopt;
    return reply;
}

void FaultyInstrument::loseConnectionOnNextRead() {
    // The read that takes the half reply is the next one; the connection goes while the one after
    // it waits for the rest. A read counts itself before it waits, so the count shows when.
    const unsigned halfTaken = device_->readCount() + 1;
    watcher_ = std::thread([this, halfTaken] {
        while (!stopping_) {
            if (device_->readCount() > halfTaken) {
                device_->disconnect();
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    });
}

}  // namespace faults
