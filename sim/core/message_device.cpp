// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "core/message_device.h"

#include <algorithm>

#include "rx/secret_mask.h"

namespace sim {

// Carries messages between the bus and the SCPI engine and applies the planned faults on the way.
// Bytes enter through write() or word-serial commands, the engine's observer counts and records
// the messages, and read() waits for output and filters it through takeFaultedReply(). These
// operations hold a Transaction, which locks and catches up at its start, then catches up again,
// wakes waiters and reports a service request at its end. An engine must be attached first, since
// its pointer is used unchecked.
MessageDevice::MessageDevice(VxiIdentity identity, std::size_t recordLimit)
    : identity_(std::move(identity)), recordLimit_(recordLimit) {}

MessageDevice::~MessageDevice() { shutdown(); }

// The observer changes messages_, reply_ and record_ without locking, so the engine may be fed
// only while the device lock is held. Locking again in it would deadlock, as the mutex is not
// recursive.
void MessageDevice::attachEngine(scpi::Engine& engine) {
    engine_ = &engine;
    engine.setMessageObserver([this](std::string_view message) {
        // Counted before the fault is looked up, so that a trigger on the message count includes
        // this message.
        ++messages_;
        // A new message ends the exchange of the response before it, faulted or not.
        reply_ = FaultedReply();
        if (const Fault* fault = strikeFault(FaultKind::QueuedError))
            engine_->status().pushError(static_cast<scpi::Error>(fault->code), "simulated fault");
        if (recordLimit_ == 0) return;
        if (record_.size() >= recordLimit_) record_.pop_front();
        // A security code travels only as a block or a string: a message with neither has
        // nothing to mask, and most messages are such.
        const bool plain = std::none_of(message.begin(), message.end(),
                                        [](char c) { return c == '#' || c == '"' || c == '\''; });
        // A plain message is cut before it is copied. One that may hold a code is masked whole and
        // cut afterwards, because a cut first could split the block or string the masking looks
        // for.
        std::string masked =
            plain ? std::string(message.substr(0, kRecordedBytes)) : rx::maskSecurityCodes(message);
        if (masked.size() > kRecordedBytes) masked.resize(kRecordedBytes);
        record_.push_back(std::move(masked));
    });
}

std::vector<std::string> MessageDevice::commandPatterns() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return engine_->patterns();
}

void MessageDevice::attachFaults(FaultPlan& faults, const DeviceClock& clock) {
    // With an empty plan both pointers stay null, so testing faults_ alone also guards clock_.
    if (faults.empty()) return;
    faults_ = &faults;
    clock_ = &clock;
}

const Fault* MessageDevice::strikeFault(FaultKind kind) {
    return faults_ ? faults_->strike(kind, clock_->now(), messages_) : nullptr;
}

bool MessageDevice::dropsConnection() {
    // Asked before every message a server delivers: a device without faults (set once, at
    // construction) has nothing to look up.
    if (!faults_) return false;
    Transaction transaction(*this);
    // The message on its way counts, as it would once delivered.
    return faults_ && faults_->strike(FaultKind::ConnectionDrop, clock_->now(), messages_ + 1);
}

// The flag is set under the lock so that the watcher cannot miss it between its test and its wait.
// The join comes after unlocking, since the watcher needs the mutex to finish. A repeated call
// finds nothing to join.
void MessageDevice::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

MessageDevice::Transaction::Transaction(MessageDevice& device)
    : device_(device), lock_(device.mutex_) {
    device_.catchUp();
    // The destructor compares this time with the one after the operation. If a watcher is started
    // while a read waits, the time is still the default one, which costs at most a spare wake-up.
    if (device_.watcher_.joinable()) nextChange_ = device_.nextChange();
}

MessageDevice::Transaction::~Transaction() {
    // What the operation started may already be due (a trigger with no delay).
    device_.catchUp();
    const bool request = device_.engine_->takeServiceRequest();
    std::function<void()> handler = request ? device_.serviceRequestHandler_ : nullptr;
    // Readers are woken by every operation, as they wait for what any of them may bring. The
    // watcher waits only for the time of the next change, so only an operation that moved it
    // wakes the watcher: waking it after every message cost two thread switches each.
    const bool wake = device_.waitingReaders_ > 0 ||
                      (device_.watcher_.joinable() && device_.nextChange() != nextChange_);
    // Unlocked before the handler runs, so that the handler may call back into the device. It runs
    // inside a destructor, so an exception leaving it would end the program.
    lock_.unlock();
    if (wake) device_.changed_.notify_all();
    if (handler) handler();
}

void MessageDevice::catchUp() { engine_->resume(); }

void MessageDevice::write(std::string_view bytes, bool end) {
    Transaction transaction(*this);
    engine_->receive(bytes, end);
}

ReadResult MessageDevice::read(std::size_t max, Clock::time_point deadline) {
    Transaction transaction(*this);
    if (max == 0) return ReadResult{ReadResult::Status::Timeout, {}, false};
    if (reply_.data.empty()) engine_->readRequested();
    // Output is tested before the deadline, so a deadline already past still collects a response
    // that is ready. hasOutput() comes first because a fault may be chosen only once there is a
    // response.
    while (reply_.data.empty() && !(engine_->hasOutput() && takeFaultedReply())) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return ReadResult{ReadResult::Status::Timeout, {}, false};
        Clock::time_point wake = std::min(deadline, nextChange());
        // nextChange() knows nothing of a held reply, so without this the read could sleep past
        // the end of the delay.
        if (reply_.fault && reply_.fault->kind == FaultKind::ReplyDelay)
            wake = std::min(wake, clock_->realTimeOf(reply_.heldUntil));
        // Raised under the lock before waiting, since a Transaction that sees no waiting reader
        // may skip the notification.
        ++waitingReaders_;
        changed_.wait_until(transaction.lock(), wake);
        --waitingReaders_;
        if (stopping_) return ReadResult{ReadResult::Status::Timeout, {}, false};
        catchUp();
    }
    ReadResult result;
    if (!reply_.data.empty()) {
        // An altered response is handed out in pieces: 10 bytes with a max of 4 come as 4, 4 and
        // 2, with END on the last only.
        const std::size_t count = std::min(max, reply_.data.size());
        result.data = reply_.data.substr(0, count);
        reply_.data.erase(0, count);
        result.end = reply_.data.empty();
    } else {
        result.data = engine_->takeOutput(max, result.end);
    }
    if (result.end) reply_ = FaultedReply();
    return result;
}

bool MessageDevice::takeFaultedReply() {
    if (!faults_) return true;
    // read() comes here again after each wake-up, so the choice is made once per response and kept
    // until its END.
    if (!reply_.decided) {
        reply_.decided = true;
        // The order is the precedence: once one kind strikes, the later kinds are not asked about
        // this response.
        for (FaultKind kind : {FaultKind::ReplyLost, FaultKind::ReplyShort, FaultKind::ReplyGarbage,
                               FaultKind::ReplyDelay}) {
            if ((reply_.fault = strikeFault(kind))) break;
        }
        if (reply_.fault && reply_.fault->kind == FaultKind::ReplyDelay) {
            reply_.heldUntil =
                clock_->now() + std::chrono::duration_cast<DeviceClock::Duration>(
                                    std::chrono::duration<double>(reply_.fault->seconds));
        }
    }
    if (!reply_.fault) return true;
    bool end = false;
    switch (reply_.fault->kind) {
        case FaultKind::ReplyDelay: return clock_->now() >= reply_.heldUntil;
        case FaultKind::ReplyLost:
            // The output is taken and thrown away, piece by piece until END, so that the next
            // response starts fresh. The reader meanwhile goes on waiting until its deadline.
            engine_->takeOutput(scpi::Engine::kOutputCapacity, end);
            if (end) reply_ = FaultedReply();
            return false;
        default: break;
    }
    // Cut short and garbled responses are changed whole, once their END is there.
    reply_.whole += engine_->takeOutput(scpi::Engine::kOutputCapacity, end);
    if (!end) return false;
    const bool lineFeed = !reply_.whole.empty() && reply_.whole.back() == '\n';
    const std::size_t body = reply_.whole.size() - (lineFeed ? 1 : 0);
    if (reply_.fault->kind == FaultKind::ReplyShort) {
        // Half is rounded up and the line feed never included: a body of 5 characters leaves 3,
        // and a body of 1 is kept, so the reader still gets something.
        reply_.data = reply_.whole.substr(0, (body + 1) / 2);
    } else {
        reply_.data = faults_->garbage(body) + (lineFeed ? "\n" : "");
    }
    reply_.whole.clear();
    // A response of a lone line feed cut short leaves nothing to hand out, so it counts as
    // finished and the read waits on.
    if (reply_.data.empty()) reply_ = FaultedReply();
    return !reply_.data.empty();
}

bool MessageDevice::responsePending() {
    Transaction transaction(*this);
    return !reply_.data.empty() || !reply_.whole.empty() || engine_->responsePending();
}

std::uint8_t MessageDevice::serialPoll() {
    Transaction transaction(*this);
    return engine_->status().serialPoll();
}

void MessageDevice::deviceClear() {
    Transaction transaction(*this);
    reply_ = FaultedReply();
    // A wordSerialResponse() waiting for its byte sees byteRequested_ fall and gives up. The last
    // protocol error is kept.
    responseReady_ = byteRequested_ = false;
    engine_->deviceClear();
}

void MessageDevice::trigger() {
    Transaction transaction(*this);
    onBusTrigger();
}

void MessageDevice::onBusTrigger() { engine_->status().pushError(scpi::Error::TriggerIgnored); }

Device::WordSerialStatus MessageDevice::wordSerialCommand(std::uint16_t command,
                                                          Clock::time_point) {
    Transaction transaction(*this);
    const bool query = command == kByteRequest || command == kReadStb || command == kReadProtocol ||
                       command == kReadProtocolError;
    // One answer may be outstanding at a time. The new query is refused, even a Read Protocol
    // Error, and the earlier answer stays to be fetched.
    if (query && (responseReady_ || byteRequested_)) {
        protocolError_ = kMultipleQuery;
        return WordSerialStatus::ResponsePending;
    }
    // The mask ignores the END bit and the byte: 0xBC41 brings 'A' and 0xBD41 brings 'A' with END.
    if ((command & 0xFE00) == kByteAvailable) {
        const char byte = static_cast<char>(command & 0xFF);
        engine_->receive(std::string_view(&byte, 1), (command & 0x0100) != 0);
        return WordSerialStatus::Ok;
    }
    switch (command) {
        case kByteRequest:
            // The byte comes when the device has one; the response read waits for it.
            engine_->readRequested();
            byteRequested_ = true;
            return WordSerialStatus::Ok;
        case kClear:
            responseReady_ = byteRequested_ = false;
            engine_->deviceClear();
            return WordSerialStatus::Ok;
        case kTrigger: onBusTrigger(); return WordSerialStatus::Ok;
        case kReadStb: response_ = engine_->status().serialPoll(); break;
        case kReadProtocol: response_ = kProtocolResponse; break;
        case kReadProtocolError:
            response_ = protocolError_;
            protocolError_ = kNoProtocolError;
            break;
        default: protocolError_ = kUnsupportedCommand; return WordSerialStatus::Unsupported;
    }
    responseReady_ = true;
    return WordSerialStatus::Ok;
}

Device::WordSerialStatus MessageDevice::wordSerialResponse(Clock::time_point deadline,
                                                           std::uint16_t& response) {
    Transaction transaction(*this);
    if (byteRequested_) {
        // On a timeout byteRequested_ stays set, so a later call can still fetch the byte, while
        // new queries are refused until then.
        while (!engine_->hasOutput()) {
            if (Clock::now() >= deadline || stopping_) return WordSerialStatus::Timeout;
            ++waitingReaders_;
            changed_.wait_until(transaction.lock(), std::min(deadline, nextChange()));
            --waitingReaders_;
            catchUp();
            if (!byteRequested_) return WordSerialStatus::Timeout;  // a clear came meanwhile
        }
        bool end = false;
        std::string byte = engine_->takeOutput(1, end);
        byteRequested_ = false;
        // Without the cast to unsigned char a byte such as 0xE9 could be sign-extended into the
        // upper bits. 'A' with END gives 0x0141.
        response =
            static_cast<std::uint16_t>(static_cast<unsigned char>(byte[0]) | (end ? 0x0100 : 0));
        return WordSerialStatus::Ok;
    }
    if (!responseReady_) return WordSerialStatus::Timeout;
    responseReady_ = false;
    response = response_;
    return WordSerialStatus::Ok;
}

bool MessageDevice::readRegister16(std::uint32_t offset, std::uint16_t& value) {
    Transaction transaction(*this);
    switch (offset) {
        case 0x00: value = identity_.manufacturerId; return true;
        case 0x02: value = identity_.modelCode; return true;
        case 0x04: value = kStatusRegister; return true;
        default: return readDeviceRegister(offset, value);
    }
}

bool MessageDevice::writeRegister16(std::uint32_t offset, std::uint16_t value) {
    Transaction transaction(*this);
    if (offset == 0x04) return true;  // the control register: nothing here to reset or disable
    return writeDeviceRegister(offset, value);
}

bool MessageDevice::readDeviceRegister(std::uint32_t, std::uint16_t&) { return false; }
bool MessageDevice::writeDeviceRegister(std::uint32_t, std::uint16_t) { return false; }

void MessageDevice::setServiceRequestHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    serviceRequestHandler_ = std::move(handler);
    // The first handler starts the thread, which then stays until shutdown(), even if the handler
    // is removed. After shutdown none may start, as nobody would join it.
    if (serviceRequestHandler_ && !watcher_.joinable() && !stopping_) {
        watcher_ = std::thread([this] { watchServiceRequests(); });
    }
}

void MessageDevice::watchServiceRequests() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        catchUp();
        if (engine_->takeServiceRequest() && serviceRequestHandler_) {
            std::function<void()> handler = serviceRequestHandler_;
            lock.unlock();
            changed_.notify_all();
            handler();
            lock.lock();
            // The state may have changed while the lock was released, so stopping_ and the device
            // are looked at again before any wait.
            continue;
        }
        const Clock::time_point wake = nextChange();
        // No change is foreseen, so only a notification can end this wait.
        if (wake == Clock::time_point::max()) {
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, wake);
        }
    }
}

std::vector<std::string> MessageDevice::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {record_.begin(), record_.end()};
}

}  // namespace sim
