// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "session.h"

#include "trace.h"

#include <rx/secret_mask.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace visa {
namespace {

// How often an asynchronous read looks whether it was ended.
constexpr auto kAbortStep = std::chrono::milliseconds(20);
// Bounds of viSetBuf.
constexpr ViUInt32 kMaxBufferSize = 1u << 24;

// Scratch strings reused by each thread, so that steady I/O allocates nothing.
std::string& readScratch() {
    thread_local std::string s;
    s.clear();
    return s;
}
std::string& sendScratch() {
    thread_local std::string s;
    s.clear();
    return s;
}

// The events each kind of resource has: every session reports the end of its asynchronous
// jobs; an instrument requests service; a VXI device also signals.
std::vector<ViEventType> eventTypesOf(const ResourceName& name) {
    std::vector<ViEventType> types{VI_EVENT_IO_COMPLETION};
    if (!name.isSocket()) types.push_back(VI_EVENT_SERVICE_REQ);
    if (name.interfaceType == VI_INTF_VXI) types.push_back(VI_EVENT_VXI_SIGP);
    return types;
}

}  // namespace

// The session's read buffer as the scanner's input; refills from the device when empty. The
// time-out runs from the first refill: a scan of bytes already buffered waits for nothing and
// need not read the clock. Its plain bytes are all that is buffered up to the byte that ends the
// message; what the scanner takes of them is settled with the buffer before the buffer is looked
// at again, and by the owner (settle) once the scan is over.
class Session::Input final : public ScanInput {
  public:
    Input(Session& session, Lock& lock, ViUInt32 timeoutMs, std::string* tap)
        : s_(session),
          lock_(lock),
          timeoutMs_(timeoutMs),
          tap_(tap),
          term_(session.termination()),
          endEnds_(session.attributes.suppressEnd == VI_FALSE) {
        offerPlain();
    }

    ViStatus peek(char& c) override {
        settle();
        if (s_.readBuffer_.empty()) {
            if (!deadlineSet_) {
                deadline_ = deadlineAfter(timeoutMs_);
                deadlineSet_ = true;
            }
            ViStatus st = s_.fill(lock_, s_.readBufferSize_, deadline_);
            offerPlain();
            if (st < 0) return st;
        }
        c = s_.readBuffer_.peek();
        return VI_SUCCESS;
    }

    bool advance() override {
        settle();
        char c = s_.readBuffer_.peek();
        bool end = s_.readBuffer_.take();
        if (tap_) tap_->push_back(c);
        offerPlain();
        if ((end && endEnds_) || (term_ >= 0 && c == static_cast<char>(term_))) {
            s_.noteReplyEnded();
            return true;
        }
        return false;
    }

    // Moves the read buffer past the plain bytes the scanner took.
    void settle() {
        const std::string_view pending = s_.readBuffer_.pending();
        const auto count = static_cast<std::size_t>(plainNext() - pending.data());
        if (count == 0) return;
        if (tap_) tap_->append(pending.substr(0, count));
        s_.readBuffer_.skip(count);
    }

  private:
    void offerPlain() {
        const std::string_view run = s_.readBuffer_.unended(term_);
        setPlain(run.data(), run.data() + run.size());
    }

    Session& s_;
    Lock& lock_;
    ViUInt32 timeoutMs_;
    Clock::time_point deadline_;
    bool deadlineSet_ = false;
    std::string* tap_;
    int term_;  // the termination character, -1 when it does not end a message
    bool endEnds_;
};

// The session's write buffer as the printer's output; sent when full and at each message end.
class Session::Output final : public PrintOutput {
  public:
    Output(Session& session, Lock& lock, std::string* tap) : s_(session), lock_(lock), tap_(tap) {}

    ViStatus put(std::string_view bytes) override {
        s_.writeBuffer_.append(bytes);
        if (tap_) tap_->append(bytes);
        if (s_.writeBuffer_.size() >= s_.writeBufferSize_) return s_.sendWriteBuffer(lock_, false);
        return VI_SUCCESS;
    }
    ViStatus endOfMessage() override { return s_.sendWriteBuffer(lock_, true); }

  private:
    Session& s_;
    Lock& lock_;
    std::string* tap_;
};

Session::Session(std::shared_ptr<Resource> resource, std::unique_ptr<Transport> transport)
    : SessionBase(ObjectKind::Session),
      resource_(std::move(resource)),
      transport_(std::move(transport)),
      events_(eventTypesOf(resource_->name())),
      jobs_([this](EventData done) { events_.post(handle(), done); }) {}

ViStatus Session::fill(Lock& lock, std::size_t max, Clock::time_point deadline) {
    std::string& chunk = readScratch();
    bool end = false;
    unsigned generation = clearGeneration_;
    lock.unlock();
    ViStatus s = transport_->read(max, deadline, chunk, end);
    lock.lock();
    if (s < 0) return s;
    if (closed_) return VI_ERROR_INV_OBJECT;
    // A device clear while the read waited: its bytes belong to a message that was cleared.
    if (generation != clearGeneration_) return VI_ERROR_ABORT;
    if (chunk.empty()) return VI_ERROR_TMO;
    readBuffer_.adopt(chunk, end);
    return VI_SUCCESS;
}

void Session::noteMessageWritten(std::string_view bytes) {
    if (!Trace::enabled() || bytes.find('?') == std::string_view::npos) return;
    ++repliesOutstanding_;
    if (rx::asksForSecurityCode(bytes)) secretRepliesAhead_ = repliesOutstanding_;
}

void Session::noteReplyEnded() {
    if (repliesOutstanding_ > 0) --repliesOutstanding_;
    if (secretRepliesAhead_ > 0) --secretRepliesAhead_;
}

ViStatus Session::write(std::string_view bytes, ViUInt32& written) {
    written = 0;
    if (ViStatus s = checkAccess(); s < 0) return s;
    OperationLock io(mutex);
    return writeHeld(bytes, written, true);
}

ViStatus Session::asOneOperation(const std::function<ViStatus()>& body) {
    if (ViStatus s = checkAccess(); s < 0) return s;
    OperationLock io(mutex);
    return body();
}

ViStatus Session::writeHeld(std::string_view bytes, ViUInt32& written, bool endAllowed) {
    written = 0;
    Lock lock(mutex);
    bool end = endAllowed && attributes.sendEnd != VI_FALSE;
    auto deadline = deadlineAfter(attributes.timeout);
    lock.unlock();
    std::size_t n = 0;
    ViStatus s = bytes.empty() ? VI_SUCCESS : transport_->write(bytes, end, deadline, n);
    written = static_cast<ViUInt32>(n);
    if (Trace::enabled()) {
        lock.lock();
        noteMessageWritten(bytes);
    }
    return s;
}

bool Session::takeRun(ViByte* buffer, ViUInt32 count, ViUInt32& got, ReadEnds ends,
                      ViStatus& done) {
    const char* from = readBuffer_.next();
    const std::size_t buffered = readBuffer_.size();
    std::size_t n = std::min<std::size_t>(count - got, buffered);
    bool termTaken = false;
    if (ends.termEnabled) {
        if (const void* at = std::memchr(from, ends.term, n)) {
            n = static_cast<std::size_t>(static_cast<const char*>(at) - from) + 1;
            termTaken = true;
        }
    }
    const bool endTaken = readBuffer_.holdsEnd() && n == buffered;
    std::memcpy(buffer + got, from, n);
    got += static_cast<ViUInt32>(n);
    readBuffer_.skip(n);
    if (endTaken && ends.end) return endRead(VI_SUCCESS, done);
    if (termTaken) return endRead(VI_SUCCESS_TERM_CHAR, done);
    done = VI_SUCCESS_MAX_CNT;
    return got == count;
}

ViStatus Session::readFromDevice(Lock& lock, ViByte* buffer, ViUInt32 count, ViUInt32& got,
                                 ReadEnds ends, const std::atomic<bool>* abort) {
    // The time-out runs from the first refill: bytes already buffered need no clock.
    const auto deadline = deadlineAfter(attributes.timeout);
    for (;;) {
        // A job that may be ended waits in short steps, looking at its flag between them.
        const auto step = abort ? std::min(deadline, Clock::now() + kAbortStep) : deadline;
        // Ask for no more than the caller wants, so that nothing is taken from the device that
        // this read does not deliver.
        ViStatus s = fill(lock, std::min<std::size_t>(count - got, readBufferSize_), step);
        if (abort && abort->load()) return VI_ERROR_ABORT;
        if (s == VI_ERROR_TMO && step < deadline) continue;
        if (s < 0) return s;
        ViStatus done = VI_SUCCESS;
        if (takeRun(buffer, count, got, ends, done)) return done;
    }
}

ViStatus Session::readHeld(ViByte* buffer, ViUInt32 count, ViUInt32& got, bool& secret,
                           const std::atomic<bool>* abort) {
    got = 0;
    secret = false;
    Lock lock(mutex);
    ReadEnds ends;
    ViStatus done = VI_SUCCESS;
    if (readBuffered(buffer, count, got, secret, ends, done)) return done;
    return readFromDevice(lock, buffer, count, got, ends, abort);
}

ViStatus Session::readStatusByte(ViUInt16& status) {
    if (ViStatus s = checkAccess(); s < 0) return s;
    OperationLock io(mutex);
    Lock lock(mutex);
    auto deadline = deadlineAfter(attributes.timeout);
    lock.unlock();
    return transport_->readStatusByte(deadline, status);
}

ViStatus Session::clear() {
    if (ViStatus s = checkAccess(); s < 0) return s;
    Lock lock(mutex);
    readBuffer_.clear();
    writeBuffer_.clear();
    ++clearGeneration_;
    repliesOutstanding_ = 0;
    secretRepliesAhead_ = 0;
    auto deadline = deadlineAfter(attributes.timeout);
    lock.unlock();
    return transport_->clear(deadline);
}

ViStatus Session::assertTrigger(ViUInt16 protocol) {
    if (ViStatus s = checkAccess(); s < 0) return s;
    OperationLock io(mutex);
    Lock lock(mutex);
    ViInt16 line = attributes.triggerId;
    auto deadline = deadlineAfter(attributes.timeout);
    lock.unlock();
    if (line != VI_TRIG_SW) return VI_ERROR_NSUP_OPER;
    if (protocol != VI_TRIG_PROT_DEFAULT) return VI_ERROR_INV_PROT;
    return transport_->trigger(deadline);
}

ViStatus Session::vxiCommandQuery(ViUInt16 mode, ViUInt32 command, ViUInt32& response) {
    response = 0;
    if (!resource_->name().isVxi()) return VI_ERROR_NSUP_OPER;
    // The devices take 16-bit command words only; the longword forms are refused.
    if (mode != VI_VXI_CMD16 && mode != VI_VXI_CMD16_RESP16 && mode != VI_VXI_RESP16)
        return VI_ERROR_NSUP_MODE;
    const bool send = mode != VI_VXI_RESP16;
    if (send && command > 0xFFFF) return VI_ERROR_INV_PARAMETER;
    if (ViStatus s = checkAccess(); s < 0) return s;
    OperationLock io(mutex);
    Lock lock(mutex);
    auto deadline = deadlineAfter(attributes.timeout);
    lock.unlock();
    if (send)
        if (ViStatus s =
                transport_->wordSerialCommand(static_cast<std::uint16_t>(command), deadline);
            s < 0)
            return s;
    if (mode == VI_VXI_CMD16) return VI_SUCCESS;
    std::uint16_t word = 0;
    ViStatus s = transport_->wordSerialResponse(deadline, word);
    if (s >= 0) response = word;
    return s;
}

// --- Register access ------------------------------------------------------------------------

inline ViStatus Session::writeRegister(ViBusAddress offset, unsigned width, bool little,
                                       ViUInt64 value) {
    auto at = static_cast<std::uint32_t>(offset);
    if (width == 2) {
        auto w = static_cast<ViUInt16>(value);
        return transport_->writeRegister16(at, little ? swap16(w) : w);
    }
    auto v = static_cast<ViUInt32>(value);
    if (little) v = swap32(v);
    if (ViStatus s = transport_->writeRegister16(at, static_cast<std::uint16_t>(v >> 16)); s < 0)
        return s;
    return transport_->writeRegister16(at + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}

template <class Get>
ViStatus Session::moveElementsOut(Path path, ViUInt16 space, ViBusAddress offset, unsigned width,
                                  ViBusSize count, Get&& get) {
    Lock lock(mutex);
    const bool little =
        (path == Path::Window ? attributes.windowByteOrder : attributes.destinationByteOrder) ==
        VI_LITTLE_ENDIAN;
    const bool step = path != Path::Destination || attributes.destinationIncrement != 0;
    lock.unlock();
    if (ViStatus s = checkRegisters(space, offset, width, count, step, true); s < 0) return s;
    if (ViStatus s = checkAccess(); s < 0) return s;
    OperationLock io(mutex);
    for (ViBusSize i = 0; i < count; ++i) {
        ViBusAddress at = step ? offset + i * width : offset;
        if (ViStatus s = writeRegister(at, width, little, get(i)); s < 0) return s;
    }
    return VI_SUCCESS;
}

ViStatus Session::moveIn(Path path, ViUInt16 space, ViBusAddress offset, unsigned width,
                         ViBusSize count, const ElementIn& put) {
    return moveElementsIn(path, space, offset, width, count, put);
}

ViStatus Session::moveOut(Path path, ViUInt16 space, ViBusAddress offset, unsigned width,
                          ViBusSize count, const ElementOut& get) {
    return moveElementsOut(path, space, offset, width, count, get);
}

ViStatus Session::out(ViUInt16 space, ViBusAddress offset, unsigned width, ViUInt64 value) {
    return moveElementsOut(Path::Destination, space, offset, width, 1,
                           [value](ViBusSize) { return value; });
}

ViStatus Session::mapWindow(ViUInt16 space, ViBusAddress offset, ViBusSize size, ViAddr& address) {
    address = nullptr;
    if (!resource_->name().isVxi()) return VI_ERROR_NSUP_OPER;
    if (space != VI_A16_SPACE) return VI_ERROR_INV_SPACE;
    if (offset >= kA16BlockSize) return VI_ERROR_INV_OFFSET;
    if (size == 0 || size > kA16BlockSize - offset) return VI_ERROR_INV_SIZE;
    if (ViStatus s = checkAccess(); s < 0) return s;
    Lock lock(mutex);
    if (windowMapped_) return VI_ERROR_WINDOW_MAPPED;
    windowToken_ = std::make_unique<char[]>(size);
    window_ = Window{space, offset, size};
    windowMapped_ = true;
    address = windowToken_.get();
    return VI_SUCCESS;
}

ViStatus Session::unmapWindow() {
    if (!resource_->name().isVxi()) return VI_ERROR_NSUP_OPER;
    Lock lock(mutex);
    if (!windowMapped_) return VI_ERROR_WINDOW_NMAPPED;
    windowMapped_ = false;
    windowToken_.reset();
    return VI_SUCCESS;
}

bool Session::windowOffset(ViAddr address, unsigned width, ViUInt16& space, ViBusAddress& offset) {
    Lock lock(mutex);
    if (!windowMapped_ || !address) return false;
    // Compared as integers: an address outside the window points into no object of ours.
    auto at = reinterpret_cast<std::uintptr_t>(address);
    auto first = reinterpret_cast<std::uintptr_t>(windowToken_.get());
    if (at < first || at - first >= window_.size || window_.size - (at - first) < width)
        return false;
    space = window_.space;
    offset = window_.base + (at - first);
    return true;
}

bool Session::peek(ViAddr address, unsigned width, ViUInt64& value) {
    ViUInt16 space = 0;
    ViBusAddress offset = 0;
    if (!windowOffset(address, width, space, offset)) return false;
    return moveElementsIn(Path::Window, space, offset, width, 1,
                          [&value](ViBusSize, ViUInt64 v) { value = v; }) >= 0;
}

bool Session::poke(ViAddr address, unsigned width, ViUInt64 value) {
    ViUInt16 space = 0;
    ViBusAddress offset = 0;
    if (!windowOffset(address, width, space, offset)) return false;
    return moveElementsOut(Path::Window, space, offset, width, 1,
                           [value](ViBusSize) { return value; }) >= 0;
}

// --- Formatted I/O -------------------------------------------------------------------------

ViStatus Session::sendWriteBuffer(Lock& lock, bool end) {
    if (writeBuffer_.empty()) return VI_SUCCESS;
    std::string& bytes = sendScratch();
    bytes.swap(writeBuffer_);
    bool sendEnd = end && attributes.sendEnd != VI_FALSE;
    auto deadline = deadlineAfter(attributes.timeout);
    lock.unlock();
    std::size_t n = 0;
    ViStatus s = transport_->write(bytes, sendEnd, deadline, n);
    lock.lock();
    noteMessageWritten(bytes);
    if (s < 0) return s;
    return n < bytes.size() ? VI_ERROR_IO : VI_SUCCESS;
}

ViStatus Session::printLocked(Lock& lock, const char* format, VaArgs& args, std::string* tap) {
    Output out(*this, lock, tap);
    ViStatus s = printFormatted(out, format, args);
    if (s >= 0 && attributes.writeBufferMode == VI_FLUSH_ON_ACCESS) s = sendWriteBuffer(lock, true);
    // Never leave half a message behind to be sent in front of the next one.
    if (s < 0) writeBuffer_.clear();
    return s;
}

ViStatus Session::scanInput(Lock& lock, const char* format, VaArgs& args, std::string* tap,
                            bool& secret) {
    secret = replyIsSecret();
    Input in(*this, lock, attributes.timeout, tap);
    bool mismatch = false;
    ViStatus s = scanFormatted(in, format, args, mismatch);
    in.settle();
    if (mismatch) {
        // A reply that does not fit the format is dropped as far as it is buffered, so that the
        // next exchange starts on a fresh message.
        while (!readBuffer_.empty())
            if (in.advance()) break;
    } else if (s < 0 && s != VI_ERROR_INV_FMT && s != VI_ERROR_NSUP_FMT && s != VI_ERROR_USER_BUF) {
        // A time-out or failed read: the next call reads from the device afresh.
        readBuffer_.clear();
    }
    if (s >= 0 && attributes.readBufferMode == VI_FLUSH_ON_ACCESS) readBuffer_.clear();
    // A scan may run on into the next reply.
    secret = secret || replyIsSecret();
    return s;
}

ViStatus Session::printf(const char* format, VaArgs& args, std::string* tap) {
    if (ViStatus s = checkAccess(); s < 0) return s;
    OperationLock io(mutex);
    Lock lock(mutex);
    return printLocked(lock, format, args, tap);
}

ViStatus Session::queryf(const char* writeFormat, const char* readFormat, VaArgs& args,
                         std::string* writeTap, std::string* readTap, bool& secret) {
    secret = false;
    if (ViStatus s = checkAccess(); s < 0) return s;
    OperationLock io(mutex);
    Lock lock(mutex);
    readBuffer_.clear();
    if (ViStatus s = printLocked(lock, writeFormat, args, writeTap); s < 0) return s;
    if (ViStatus s = sendWriteBuffer(lock, true); s < 0) return s;
    return scanInput(lock, readFormat, args, readTap, secret);
}

ViStatus Session::bufferedWrite(std::string_view bytes, ViUInt32& written) {
    written = 0;
    if (ViStatus s = checkAccess(); s < 0) return s;
    OperationLock io(mutex);
    Lock lock(mutex);
    Output out(*this, lock, nullptr);
    ViStatus s = out.put(bytes);
    if (s >= 0) written = static_cast<ViUInt32>(bytes.size());
    return s;
}

ViStatus Session::drainToEnd(Lock& lock, Clock::time_point deadline) {
    // Reads and drops the rest of a message whose beginning was buffered (VI_READ_BUF).
    for (;;) {
        bool complete = readBuffer_.holdsEnd();
        readBuffer_.clear();
        if (complete) {
            noteReplyEnded();
            return VI_SUCCESS;
        }
        if (ViStatus s = fill(lock, readBufferSize_, deadline); s < 0) return s;
    }
}

ViStatus Session::flush(ViUInt16 mask) {
    constexpr ViUInt16 kKnown = VI_READ_BUF | VI_WRITE_BUF | VI_READ_BUF_DISCARD |
                                VI_WRITE_BUF_DISCARD | VI_IO_IN_BUF | VI_IO_OUT_BUF |
                                VI_IO_IN_BUF_DISCARD | VI_IO_OUT_BUF_DISCARD;
    auto both = [mask](ViUInt16 a, ViUInt16 b) { return (mask & a) && (mask & b); };
    if (mask == 0 || (mask & ~kKnown) || both(VI_READ_BUF, VI_READ_BUF_DISCARD) ||
        both(VI_WRITE_BUF, VI_WRITE_BUF_DISCARD) || both(VI_IO_IN_BUF, VI_IO_IN_BUF_DISCARD) ||
        both(VI_IO_OUT_BUF, VI_IO_OUT_BUF_DISCARD))
        return VI_ERROR_INV_MASK;
    bool io = mask & (VI_READ_BUF | VI_WRITE_BUF);
    if (io)
        if (ViStatus s = checkAccess(); s < 0) return s;
    OperationLock ioLock(mutex);
    Lock lock(mutex);
    if (mask & VI_WRITE_BUF_DISCARD) writeBuffer_.clear();
    if (mask & VI_WRITE_BUF)
        if (ViStatus s = sendWriteBuffer(lock, true); s < 0) return s;
    // Bytes of the device's low-level input are kept in the same buffer; output is unbuffered.
    if (mask & (VI_READ_BUF_DISCARD | VI_IO_IN_BUF | VI_IO_IN_BUF_DISCARD)) readBuffer_.clear();
    if ((mask & VI_READ_BUF) && !readBuffer_.empty())
        return drainToEnd(lock, deadlineAfter(attributes.timeout));
    return VI_SUCCESS;
}

ViStatus Session::setBuffer(ViUInt16 mask, ViUInt32 size) {
    constexpr ViUInt16 kKnown = VI_READ_BUF | VI_WRITE_BUF | VI_IO_IN_BUF | VI_IO_OUT_BUF;
    if (mask == 0 || (mask & ~kKnown)) return VI_ERROR_INV_MASK;
    if (size > kMaxBufferSize) return VI_ERROR_ALLOC;
    if (size == 0 && (mask & (VI_READ_BUF | VI_WRITE_BUF))) return VI_ERROR_INV_SIZE;
    OperationLock io(mutex);
    Lock lock(mutex);
    if (mask & VI_WRITE_BUF) {
        if (ViStatus s = sendWriteBuffer(lock, false); s < 0) return s;
        writeBufferSize_ = size;
    }
    if (mask & VI_READ_BUF) {
        if (!readBuffer_.empty())
            if (ViStatus s = drainToEnd(lock, deadlineAfter(attributes.timeout)); s < 0) return s;
        readBufferSize_ = size;
    }
    // The low-level buffers of a serial port do not exist here.
    return (mask & (VI_IO_IN_BUF | VI_IO_OUT_BUF)) ? VI_WARN_NSUP_BUF : VI_SUCCESS;
}

// --- Locks ---------------------------------------------------------------------------------

ViStatus Session::lock(ViAccessMode type, ViUInt32 timeoutMs, const char* requestedKey,
                       std::string& grantedKey) {
    auto deadline = deadlineAfter(timeoutMs);
    ViStatus s = resource_->lock().lock(handle(), type, timeoutMs, requestedKey, grantedKey);
    // The first exclusive level also takes the device's own lock, where other hosts share the
    // device (a VXI-11 link); shared locks stay within the process.
    if (s != VI_SUCCESS || type != VI_EXCLUSIVE_LOCK) return s;
    if (ViStatus d = transport_->lockDevice(deadline); d < 0) {
        resource_->lock().unlock(handle());
        return d;
    }
    return s;
}

ViStatus Session::unlock() {
    bool exclusive = resource_->lock().holdsExclusive(handle());
    ViStatus s = resource_->lock().unlock(handle());
    if (s >= 0 && exclusive && !resource_->lock().holdsExclusive(handle())) {
        if (ViStatus d = transport_->unlockDevice(); d < 0) return d;
    }
    return s;
}

// --- Events --------------------------------------------------------------------------------

ViStatus Session::enableEvent(ViEventType type, ViUInt16 mechanism, ViEventFilter context) {
    ViUInt32 timeoutMs = 0;
    {
        Lock lock(mutex);
        timeoutMs = attributes.timeout;
    }
    ViStatus s = events_.enable(type, mechanism, context, *this);
    // A network device sends its service requests only to a client that asked for them.
    if (s >= 0 && type == VI_EVENT_SERVICE_REQ) {
        if (ViStatus t = transport_->enableServiceRequests([this] { onServiceRequest(); },
                                                           deadlineAfter(timeoutMs));
            t < 0) {
            events_.disable(type, mechanism);
            return t;
        }
    }
    return s;
}

void Session::onServiceRequest() {
    EventData event;
    event.type = VI_EVENT_SERVICE_REQ;
    events_.post(handle(), event);
}

void Session::close() {
    resource_->lock().release(handle());
    resource_->removeListener(this);
    {
        Lock lock(mutex);
        closed_ = true;
    }
    jobs_.close();
    events_.close();
    transport_->close();
}

}  // namespace visa
