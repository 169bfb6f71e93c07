// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "test_device_state.h"

#include <visa.h>

namespace rxvisa {

using Lock = std::unique_lock<std::mutex>;

// The registers are filled from identity_, not from the parameter, whose contents have already
// been moved away when the body runs.
TestDevice::TestDevice(TestDeviceIdentity identity)
    : identity_(std::move(identity)), state_(std::make_unique<State>()) {
    // The VXI configuration registers: ID at offset 0, device type at offset 2.
    state_->registerValues[0] = identity_.manufacturerId;
    state_->registerValues[2] = identity_.modelCode;
}

// Defaulted here, where State is a complete type, so that destroying what state_ owns compiles.
TestDevice::~TestDevice() = default;

// Queues a scripted reply and wakes a read that is already waiting. It is not marked generated, so
// a device clear keeps it unless a read has taken part of it.
void TestDevice::queueReply(std::string reply, bool end) {
    Lock lock(state_->mutex);
    state_->replies.push_back(State::Reply{std::move(reply), end});
    state_->changed.notify_all();
}

// An empty function is stored as a null pointer, which write() tests. A write already in progress
// holds its own reference and finishes with the function it picked up.
void TestDevice::setReplyFunction(ReplyFunction function) {
    Lock lock(state_->mutex);
    state_->replyFunction =
        function ? std::make_shared<const ReplyFunction>(std::move(function)) : nullptr;
}

// A reply read only in part still counts, since read() removes it with its last byte.
std::size_t TestDevice::pendingReplies() const {
    Lock lock(state_->mutex);
    return state_->replies.size();
}

std::vector<std::string> TestDevice::messages() const {
    Lock lock(state_->mutex);
    return state_->messages;
}

std::string TestDevice::partialMessage() const {
    Lock lock(state_->mutex);
    return state_->partial;
}

// Dropping the partial text too makes the next write start a new message instead of finishing an
// old one. Queued replies stay.
void TestDevice::clearMessages() {
    Lock lock(state_->mutex);
    state_->messages.clear();
    state_->partial.clear();
}

// Counts every attempt, including those that an injected fault or a disconnect made fail; the
// other counters work the same way.
unsigned TestDevice::clearCount() const {
    Lock lock(state_->mutex);
    return state_->clears;
}

unsigned TestDevice::triggerCount() const {
    Lock lock(state_->mutex);
    return state_->triggers;
}

unsigned TestDevice::statusByteReads() const {
    Lock lock(state_->mutex);
    return state_->polls;
}

unsigned TestDevice::readCount() const {
    Lock lock(state_->mutex);
    return state_->reads;
}

void TestDevice::setStatusByte(std::uint8_t value) {
    Lock lock(state_->mutex);
    state_->statusByte = value;
}

// The handler is copied under the lock but called after its release, so it may use this device,
// for example to read the status byte, without deadlocking on the mutex.
void TestDevice::raiseServiceRequest() {
    std::function<void()> handler;
    {
        Lock lock(state_->mutex);
        state_->statusByte |= 0x40;
        handler = state_->serviceRequestHandler;
    }
    if (handler) handler();
}

// Queued words are handed out once each, ahead of the fixed value. With 1 and 2 queued and 7 set
// at the same offset, reads give 1, 2, 7, 7.
void TestDevice::queueRegister16(std::uint32_t offset, std::vector<std::uint16_t> words) {
    Lock lock(state_->mutex);
    auto& q = state_->registerQueues[offset];
    q.insert(q.end(), words.begin(), words.end());
}

void TestDevice::setRegister16(std::uint32_t offset, std::uint16_t value) {
    Lock lock(state_->mutex);
    state_->registerValues[offset] = value;
}

std::vector<std::pair<std::uint32_t, std::uint16_t>> TestDevice::registerWrites() const {
    Lock lock(state_->mutex);
    return state_->registerWrites;
}

// Faults queue up per operation and each is used by one call. Queueing VI_SUCCESS and then
// VI_ERROR_TMO for Write lets the first write pass and fails the second.
void TestDevice::failNext(TestOperation operation, ViStatus status) {
    Lock lock(state_->mutex);
    state_->faults[operation].push_back(status);
}

void TestDevice::shortNextWrite(std::size_t acceptedBytes) {
    Lock lock(state_->mutex);
    state_->shortWrites.push_back(acceptedBytes);
}

// Counts reads from now: 1 makes the next read time out, 3 the third, and 0 disarms it.
void TestDevice::timeoutAtRead(unsigned k) {
    Lock lock(state_->mutex);
    state_->timeoutCountdown = k;
}

void TestDevice::disconnect() {
    Lock lock(state_->mutex);
    state_->disconnected = true;
    state_->changed.notify_all();
}

// --- The device side, called by the test transport ------------------------------------------

ViStatus TestDevice::State::takeFault(TestOperation op) {
    // The caller must hold the mutex. A disconnect wins over queued faults and leaves them in the
    // queue.
    if (disconnected) return VI_ERROR_CONN_LOST;
    auto it = faults.find(op);
    if (it == faults.end() || it->second.empty()) return VI_SUCCESS;
    ViStatus s = it->second.front();
    it->second.pop_front();
    return s;
}

ViStatus TestDevice::State::write(std::string_view bytes, bool end, std::size_t& written) {
    written = 0;
    std::shared_ptr<const ReplyFunction> function;
    std::string message;
    {
        Lock lock(mutex);
        // A fault comes before anything is accepted: written stays 0, and a queued short write is
        // kept for a later call.
        if (ViStatus s = takeFault(TestOperation::Write); s != VI_SUCCESS) return s;
        std::size_t accepted = bytes.size();
        if (!shortWrites.empty()) {
            // With a limit of 3, "*IDN?" is cut to "*ID" and written is 3; sending "N?" with END
            // then completes the message. A limit above the size has no effect but is used up.
            accepted = std::min(accepted, shortWrites.front());
            shortWrites.pop_front();
        }
        partial.append(bytes.substr(0, accepted));
        written = accepted;
        // END travels with the last byte; if that byte was not accepted, neither was END.
        if (!end || accepted < bytes.size()) return VI_SUCCESS;
        // The swap also leaves partial empty for the next message.
        message.swap(partial);
        messages.push_back(message);
        function = replyFunction;
    }
    // Runs without the lock, so the function may call the device's own members; a reply it queues
    // itself comes before the one it returns. An empty optional queues nothing.
    if (function) {
        std::optional<std::string> reply = (*function)(message);
        if (reply) {
            Lock lock(mutex);
            replies.push_back(Reply{std::move(*reply), true, true});
            changed.notify_all();
        }
    }
    return VI_SUCCESS;
}

ViStatus TestDevice::State::read(std::size_t max, visa::Clock::time_point deadline,
                                 std::string& out, bool& end) {
    end = false;
    Lock lock(mutex);
    ++reads;
    if (ViStatus s = takeFault(TestOperation::Read); s != VI_SUCCESS) return s;
    // A read that returned a fault above does not count down. Testing for zero first keeps the
    // unsigned counter from wrapping.
    if (timeoutCountdown > 0 && --timeoutCountdown == 0) {
        // The forced timeout takes as long as a real one and ignores queued replies, which stay
        // for later reads. Only a disconnect ends it early.
        changed.wait_until(lock, deadline, [this] { return disconnected; });
        return disconnected ? VI_ERROR_CONN_LOST : VI_ERROR_TMO;
    }
    if (!changed.wait_until(lock, deadline, [this] { return disconnected || !replies.empty(); }))
        return VI_ERROR_TMO;
    // A lost connection hides replies that are still queued.
    if (disconnected) return VI_ERROR_CONN_LOST;
    Reply& r = replies.front();
    // One read never joins two replies. For "ABCDE" and a max of 3, the first read gives "ABC"
    // with end false, the next "DE" with the reply's own END flag. An empty reply succeeds with no
    // bytes.
    std::size_t n = std::min(max, r.text.size() - r.taken);
    out.append(r.text, r.taken, n);
    r.taken += n;
    if (r.taken == r.text.size()) {
        // Must come before pop_front, which destroys the reply that r refers to.
        end = r.end;
        replies.pop_front();
    }
    return VI_SUCCESS;
}

ViStatus TestDevice::State::readStatusByte(ViUInt16& stb) {
    Lock lock(mutex);
    ++polls;
    if (ViStatus s = takeFault(TestOperation::ReadStatusByte); s != VI_SUCCESS) return s;
    stb = statusByte;
    // Reading the byte withdraws the service request: 0x50 is returned as it is and leaves 0x10
    // behind. A read that fails above leaves the request standing.
    statusByte &= static_cast<std::uint8_t>(~0x40);
    return VI_SUCCESS;
}

ViStatus TestDevice::State::clear() {
    Lock lock(mutex);
    ++clears;
    if (ViStatus s = takeFault(TestOperation::Clear); s != VI_SUCCESS) return s;
    // A device clear empties the output queue (the answers to messages already written, and a
    // reply read in part) and the input buffer; replies the test scripted for later stay.
    std::erase_if(replies, [](const Reply& r) { return r.generated || r.taken > 0; });
    partial.clear();
    return VI_SUCCESS;
}

ViStatus TestDevice::State::trigger() {
    Lock lock(mutex);
    ++triggers;
    return takeFault(TestOperation::Trigger);
}

ViStatus TestDevice::State::readRegister16(std::uint32_t offset, std::uint16_t& value) {
    Lock lock(mutex);
    if (disconnected) return VI_ERROR_CONN_LOST;
    auto q = registerQueues.find(offset);
    if (q != registerQueues.end() && !q->second.empty()) {
        value = q->second.front();
        q->second.pop_front();
        return VI_SUCCESS;
    }
    auto v = registerValues.find(offset);
    if (v == registerValues.end()) return VI_ERROR_BERR;
    value = v->second;
    return VI_SUCCESS;
}

// Writes are only recorded; a later read of the same offset still gives the scripted value.
ViStatus TestDevice::State::writeRegister16(std::uint32_t offset, std::uint16_t value) {
    Lock lock(mutex);
    if (disconnected) return VI_ERROR_CONN_LOST;
    registerWrites.emplace_back(offset, value);
    return VI_SUCCESS;
}

}  // namespace rxvisa
