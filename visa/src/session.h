// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The middle layer: an instrument session's semantics on top of its transport (time-outs, END and
// the termination character, the formatted I/O buffers, register access rules, locks and the
// service-request event queue).
//
// The session's state lock (`mutex`) guards its state and is released around every call into the
// transport, so a wait for the device never blocks the session's attributes, another session, or
// the device's own service-request callback. The second lock in the same word, the operation
// lock, is held for the whole of each I/O operation, so that operations of several threads on one
// session never interleave (a query's reply goes to the thread that asked); it is taken before the
// state lock, or with it at once. A device clear does not take it: it must be able to end an
// operation that waits.

#include "async_jobs.h"
#include "format.h"
#include "objects.h"
#include "futex_lock.h"
#include "read_buffer.h"
#include "resource.h"
#include "session_events.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace visa {

class Session final : public SessionBase, public ServiceRequestListener {
  public:
    Session(std::shared_ptr<Resource> resource, std::unique_ptr<Transport> transport);

    Resource& resource() { return *resource_; }
    Transport& transport() { return *transport_; }
    const Resource& resource() const { return *resource_; }

    // Basic I/O. `written`/`got` are set even when an error ends the transfer. `secret` tells
    // whether the bytes read may belong to the reply to a query for the calibration security
    // code (kept track of while the trace is on, so that the trace can mask them).
    ViStatus write(std::string_view bytes, ViUInt32& written);
    // For an asynchronous job, `abort` ends the read with VI_ERROR_ABORT soon after it is set.
    ViStatus read(ViByte* buffer, ViUInt32 count, ViUInt32& got, bool& secret,
                  const std::atomic<bool>* abort = nullptr);
    // An operation made of several reads or writes (a file transfer) runs `body` through
    // asOneOperation, and `body` calls writeHeld and readHeld: no other thread's I/O on the
    // session comes between them. A held write with `endAllowed` false sends no END, whatever
    // VI_ATTR_SEND_END_EN says (a piece of a longer message).
    ViStatus asOneOperation(const std::function<ViStatus()>& body);
    ViStatus writeHeld(std::string_view bytes, ViUInt32& written, bool endAllowed);
    ViStatus readHeld(ViByte* buffer, ViUInt32 count, ViUInt32& got, bool& secret,
                      const std::atomic<bool>* abort = nullptr);
    ViStatus readStatusByte(ViUInt16& status);
    ViStatus clear();
    ViStatus assertTrigger(ViUInt16 protocol);

    // Register access in `space` at `offset`, `width` bytes (1, 2, 4 or 8).
    ViStatus in(ViUInt16 space, ViBusAddress offset, unsigned width, ViUInt64& value);
    ViStatus out(ViUInt16 space, ViBusAddress offset, unsigned width, ViUInt64 value);
    // viVxiCommandQuery: sends a word-serial command and/or reads its response, as `mode` says.
    ViStatus vxiCommandQuery(ViUInt16 mode, ViUInt32 command, ViUInt32& response);

    // Block moves of `count` elements, one I/O operation for the whole block. The path says
    // whose byte order and increment apply; an increment of 0 stays on one register (a FIFO).
    // `put` takes element i of a move in, `get` gives element i of a move out. Elements before
    // a bus error have been moved.
    enum class Path { Source, Destination, Window };
    using ElementIn = std::function<void(ViBusSize index, ViUInt64 value)>;
    using ElementOut = std::function<ViUInt64(ViBusSize index)>;
    ViStatus moveIn(Path path, ViUInt16 space, ViBusAddress offset, unsigned width, ViBusSize count,
                    const ElementIn& put);
    ViStatus moveOut(Path path, ViUInt16 space, ViBusAddress offset, unsigned width,
                     ViBusSize count, const ElementOut& get);

    // The session's one window on a register space (viMapAddress). The address handed out
    // means something only to viPeek and viPoke of this session (VI_USE_OPERS).
    struct Window {
        ViUInt16 space = VI_A16_SPACE;
        ViBusAddress base = 0;
        ViBusSize size = 0;
    };
    ViStatus mapWindow(ViUInt16 space, ViBusAddress offset, ViBusSize size, ViAddr& address);
    ViStatus unmapWindow();
    // The window, or null when none is mapped; read with `mutex` held.
    const Window* window() const { return windowMapped_ ? &window_ : nullptr; }
    // viPeek and viPoke: false when `address` and `width` do not lie within the window.
    bool peek(ViAddr address, unsigned width, ViUInt64& value);
    bool poke(ViAddr address, unsigned width, ViUInt64 value);

    // Formatted I/O. When `tap` is given, the bytes moved are appended to it (for the trace).
    ViStatus printf(const char* format, VaArgs& args, std::string* tap);
    ViStatus scanf(const char* format, VaArgs& args, std::string* tap, bool& secret);
    ViStatus queryf(const char* writeFormat, const char* readFormat, VaArgs& args,
                    std::string* writeTap, std::string* readTap, bool& secret);
    ViStatus bufferedWrite(std::string_view bytes, ViUInt32& written);
    ViStatus flush(ViUInt16 mask);
    ViStatus setBuffer(ViUInt16 mask, ViUInt32 size);

    // Locks.
    ViStatus lock(ViAccessMode type, ViUInt32 timeoutMs, const char* requestedKey,
                  std::string& grantedKey);
    ViStatus unlock();

    // Events (session_events.h has the rules).
    ViStatus enableEvent(ViEventType type, ViUInt16 mechanism, ViEventFilter context);
    SessionEvents& events() { return events_; }
    AsyncJobs& jobs() { return jobs_; }
    void onServiceRequest() override;

    void close() override;

  private:
    class Input;
    class Output;
    using Lock = std::unique_lock<SessionLocks>;

    ViStatus checkAccess() {
        return resource_->lock().allows(handle()) ? VI_SUCCESS : VI_ERROR_RSRC_LOCKED;
    }
    // The A16 register block of a VXI device: 64 bytes from its logical-address base.
    static constexpr ViBusAddress kA16BlockSize = 0x40;
    static ViUInt16 swap16(ViUInt16 v) { return static_cast<ViUInt16>((v << 8) | (v >> 8)); }
    static ViUInt32 swap32(ViUInt32 v) {
        return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }
    ViStatus checkRegisters(ViUInt16 space, ViBusAddress offset, unsigned width, ViBusSize count,
                            bool step, bool writing) const;
    ViStatus readRegister(ViBusAddress offset, unsigned width, bool little, ViUInt64& value);
    ViStatus writeRegister(ViBusAddress offset, unsigned width, bool little, ViUInt64 value);
    // moveIn and moveOut over any element functor: the one-element forms (in, out, peek, poke)
    // make theirs inline, without a std::function between.
    template <class Put>
    ViStatus moveElementsIn(Path path, ViUInt16 space, ViBusAddress offset, unsigned width,
                            ViBusSize count, Put&& put);
    template <class Get>
    ViStatus moveElementsOut(Path path, ViUInt16 space, ViBusAddress offset, unsigned width,
                             ViBusSize count, Get&& get);
    bool windowOffset(ViAddr address, unsigned width, ViUInt16& space, ViBusAddress& offset);
    // What ends a read besides its count: END unless suppressed, the termination character
    // when enabled.
    struct ReadEnds {
        bool end;
        bool termEnabled;
        ViByte term;
    };
    // With the state lock held: the buffered bytes, and what ends this read. True when they end
    // it (`done` is its status); false when it goes on to the device.
    bool readBuffered(ViByte* buffer, ViUInt32 count, ViUInt32& got, bool& secret, ReadEnds& ends,
                      ViStatus& done);
    bool takeBuffered(ViByte* buffer, ViUInt32 count, ViUInt32& got, ReadEnds ends, ViStatus& done);
    // takeBuffered for the bytes of a refill: one search for the termination character, one copy.
    bool takeRun(ViByte* buffer, ViUInt32 count, ViUInt32& got, ReadEnds ends, ViStatus& done);
    // The read ends at the byte just taken (by END, or at the termination character; END first
    // where one byte is both), and with it the reply: `done` takes `status`; true.
    bool endRead(ViStatus status, ViStatus& done);
    ViStatus readFromDevice(Lock& lock, ViByte* buffer, ViUInt32 count, ViUInt32& got,
                            ReadEnds ends, const std::atomic<bool>* abort);
    ViStatus fill(Lock& lock, std::size_t max, Clock::time_point deadline);
    ViStatus sendWriteBuffer(Lock& lock, bool end);
    // The termination character as the read buffer takes it: -1 when it does not end a message.
    int termination() const {
        return attributes.termCharEnabled != VI_FALSE ? attributes.termChar : -1;
    }
    // The general scan, through the scanner and its input: refills, message ends, mismatches.
    ViStatus scanInput(Lock& lock, const char* format, VaArgs& args, std::string* tap,
                       bool& secret);
    ViStatus printLocked(Lock& lock, const char* format, VaArgs& args, std::string* tap);
    ViStatus drainToEnd(Lock& lock, Clock::time_point deadline);
    void noteMessageWritten(std::string_view bytes);
    void noteReplyEnded();
    bool replyIsSecret() const { return secretRepliesAhead_ > 0; }

    std::shared_ptr<Resource> resource_;
    std::unique_ptr<Transport> transport_;
    ReadBuffer readBuffer_;
    std::string writeBuffer_;
    std::string sending_;  // the write buffer's bytes while they are being sent
    // Large enough that a long reply comes in a few device reads: over VXI-11 each one is a
    // round trip, and a fetch of thousands of readings is tens of kilobytes.
    ViUInt32 readBufferSize_ = 65536;
    ViUInt32 writeBufferSize_ = 4096;
    // The reply to a security-code query stays secret until it has been read to its end, however
    // many reads that takes and whatever is written meanwhile. Replies come in the order of the
    // queries, so the count of replies up to and including the last one that answers a code
    // query is enough. A query that gets no reply only makes later replies masked for longer.
    unsigned repliesOutstanding_ = 0;  // queries written whose replies have not ended yet
    unsigned secretRepliesAhead_ = 0;  // the next replies, through the last secret one
    unsigned clearGeneration_ = 0;     // bumped by viClear; a read that spans one drops its bytes

    Window window_;
    bool windowMapped_ = false;
    // The bytes the window's address points into: never read or written, they only give each
    // window addresses of its own.
    std::unique_ptr<char[]> windowToken_;

    bool closed_ = false;
    SessionEvents events_;
    AsyncJobs jobs_;  // after events_: its completions go there
};

// A read of bytes already buffered runs inline in the entry point that makes it; only a refill
// from the device leaves for readFromDevice. Taking buffered bytes throws nothing, so both locks
// are taken and released at once by hand; a refill, which lets the state lock go, holds them in
// guards.
inline ViStatus Session::read(ViByte* buffer, ViUInt32 count, ViUInt32& got, bool& secret,
                              const std::atomic<bool>* abort) {
    got = 0;
    secret = false;
    if (ViStatus s = checkAccess(); s < 0) return s;
    mutex.lockBoth();
    ReadEnds ends;
    ViStatus done = VI_SUCCESS;
    if (readBuffered(buffer, count, got, secret, ends, done)) {
        mutex.unlockBoth();
        return done;
    }
    OperationLock io(mutex, std::adopt_lock);
    Lock lock(mutex, std::adopt_lock);
    return readFromDevice(lock, buffer, count, got, ends, abort);
}

inline bool Session::readBuffered(ViByte* buffer, ViUInt32 count, ViUInt32& got, bool& secret,
                                  ReadEnds& ends, ViStatus& done) {
    // A read ends at the first message end, so it holds bytes of one reply only.
    secret = replyIsSecret();
    ends = ReadEnds{attributes.suppressEnd == VI_FALSE, attributes.termCharEnabled != VI_FALSE,
                    attributes.termChar};
    return takeBuffered(buffer, count, got, ends, done);
}

// The buffered bytes go to the caller up to the first that ends the read: the termination
// character, or the one carrying END (END wins where one byte is both). A few bytes are moved
// one by one: what is left of a reply after a scan is short. A refill from the device, which
// may be long, is handed over by takeRun with the C library's block routines.
inline bool Session::takeBuffered(ViByte* buffer, ViUInt32 count, ViUInt32& got, ReadEnds ends,
                                  ViStatus& done) {
    while (got < count && !readBuffer_.empty()) {
        auto c = static_cast<ViByte>(readBuffer_.peek());
        bool end = readBuffer_.take();
        buffer[got++] = c;
        if (end && ends.end) return endRead(VI_SUCCESS, done);
        if (ends.termEnabled && c == ends.term) return endRead(VI_SUCCESS_TERM_CHAR, done);
    }
    done = VI_SUCCESS_MAX_CNT;
    return got == count;
}

inline bool Session::endRead(ViStatus status, ViStatus& done) {
    noteReplyEnded();
    done = status;
    return true;
}

// A scan runs inline in the entry point as far as the one step of a reading already buffered,
// when the trace does not want its bytes; any other leaves for scanInput. Nothing in that step
// throws, so both locks are taken and released at once by hand.
inline ViStatus Session::scanf(const char* format, VaArgs& args, std::string* tap, bool& secret) {
    secret = false;
    if (ViStatus s = checkAccess(); s < 0) return s;
    mutex.lockBoth();
    // A reading of a list already buffered is scanned where it lies; it ends no reply.
    ViStatus status = VI_SUCCESS;
    std::size_t taken = 0;
    if (!tap && scanPlain(readBuffer_.unended(termination()), format, args, status, taken))
        [[likely]] {
        secret = replyIsSecret();
        readBuffer_.skip(taken);
        if (status >= 0 && attributes.readBufferMode == VI_FLUSH_ON_ACCESS) readBuffer_.clear();
        mutex.unlockBoth();
        return status;
    }
    OperationLock io(mutex, std::adopt_lock);
    Lock lock(mutex, std::adopt_lock);
    return scanInput(lock, format, args, tap, secret);
}

// A register read runs inline in the entry point that makes it, as far as the transport.
inline ViStatus Session::in(ViUInt16 space, ViBusAddress offset, unsigned width, ViUInt64& value) {
    value = 0;
    return moveElementsIn(Path::Source, space, offset, width, 1,
                          [&value](ViBusSize, ViUInt64 v) { value = v; });
}

template <class Put>
inline ViStatus Session::moveElementsIn(Path path, ViUInt16 space, ViBusAddress offset,
                                        unsigned width, ViBusSize count, Put&& put) {
    // The state lock only for the attributes; the operation lock for the whole move.
    mutex.lockBoth();
    const bool little = (path == Path::Window ? attributes.windowByteOrder
                                              : attributes.sourceByteOrder) == VI_LITTLE_ENDIAN;
    const bool step = path != Path::Source || attributes.sourceIncrement != 0;
    mutex.unlock();
    OperationLock io(mutex, std::adopt_lock);
    if (ViStatus s = checkRegisters(space, offset, width, count, step, false); s < 0) return s;
    if (ViStatus s = checkAccess(); s < 0) return s;
    for (ViBusSize i = 0; i < count; ++i) {
        ViUInt64 v = 0;
        if (ViStatus s = readRegister(step ? offset + i * width : offset, width, little, v); s < 0)
            return s;
        put(i, v);
    }
    return VI_SUCCESS;
}

inline ViStatus Session::checkRegisters(ViUInt16 space, ViBusAddress offset, unsigned width,
                                        ViBusSize count, bool step, bool writing) const {
    if (!resource_->name().isVxi()) return VI_ERROR_NSUP_OPER;
    if (space != VI_A16_SPACE) return VI_ERROR_INV_SPACE;
    // The registers take 16-bit words; a byte write would need a D08 cycle they do not decode.
    if (width == 8 || (writing && width == 1)) return VI_ERROR_NSUP_WIDTH;
    if (width > 1 && offset % width != 0) return VI_ERROR_NSUP_ALIGN_OFFSET;
    if (offset >= kA16BlockSize || kA16BlockSize - offset < width) return VI_ERROR_INV_OFFSET;
    // A block that would run past the register block moves nothing.
    if (step && count > 0 && (kA16BlockSize - offset) / width < count) return VI_ERROR_INV_LENGTH;
    return VI_SUCCESS;
}

inline ViStatus Session::readRegister(ViBusAddress offset, unsigned width, bool little,
                                      ViUInt64& value) {
    auto at = static_cast<std::uint32_t>(offset & ~ViBusAddress(1));
    std::uint16_t word = 0;
    if (ViStatus s = transport_->readRegister16(at, word); s < 0) return s;
    if (width == 1) {
        // The bus is big-endian: the even address holds the high byte.
        value = (offset & 1) ? (word & 0xFFu) : (word >> 8);
    } else if (width == 2) {
        value = little ? swap16(word) : word;
    } else {
        std::uint16_t low = 0;
        if (ViStatus s = transport_->readRegister16(at + 2, low); s < 0) return s;
        ViUInt32 v = (ViUInt32(word) << 16) | low;
        value = little ? swap32(v) : v;
    }
    return VI_SUCCESS;
}

}  // namespace visa
