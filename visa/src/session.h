// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The middle layer: an instrument session's semantics on top of its transport (time-outs, END and
// the termination character, the formatted I/O buffers, register access rules, locks and the
// service-request event queue).
//
// The session's mutex guards its state and is released around every call into the transport,
// so a wait for the device never blocks the session's attributes, another session, or the
// device's own service-request callback. A second lock, the I/O lock, is held for the whole of
// each I/O operation, so that operations of several threads on one session never interleave
// (a query's reply goes to the thread that asked). A device clear does not take it: it must be
// able to end an operation that waits.

#include "format.h"
#include "objects.h"
#include "operation_lock.h"
#include "read_buffer.h"
#include "resource.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <string>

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
    ViStatus read(ViByte* buffer, ViUInt32 count, ViUInt32& got, bool& secret);
    ViStatus readStatusByte(ViUInt16& status);
    ViStatus clear();
    ViStatus assertTrigger(ViUInt16 protocol);

    // Register access in `space` at `offset`, `width` bytes (1, 2, 4 or 8).
    ViStatus in(ViUInt16 space, ViBusAddress offset, unsigned width, ViUInt64& value);
    ViStatus out(ViUInt16 space, ViBusAddress offset, unsigned width, ViUInt64 value);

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

    // Events (the service request, by the queue mechanism).
    ViStatus enableEvent(ViEventType type, ViUInt16 mechanism, ViEventFilter context);
    ViStatus disableEvent(ViEventType type, ViUInt16 mechanism);
    ViStatus discardEvents(ViEventType type, ViUInt16 mechanism);
    ViStatus waitOnEvent(ViEventType type, ViUInt32 timeoutMs, ViEventType& got);
    void onServiceRequest() override;

    void close() override;

  private:
    class Input;
    class Output;
    using Lock = std::unique_lock<std::mutex>;

    ViStatus checkAccess() {
        return resource_->lock().allows(handle()) ? VI_SUCCESS : VI_ERROR_RSRC_LOCKED;
    }
    ViStatus fill(Lock& lock, std::size_t max, Clock::time_point deadline);
    ViStatus sendWriteBuffer(Lock& lock, bool end);
    ViStatus scanLocked(Lock& lock, const char* format, VaArgs& args, std::string* tap,
                        bool& secret);
    ViStatus printLocked(Lock& lock, const char* format, VaArgs& args, std::string* tap);
    ViStatus drainToEnd(Lock& lock, Clock::time_point deadline);
    void noteMessageWritten(std::string_view bytes);
    void noteReplyEnded();
    bool replyIsSecret() const { return secretRepliesAhead_ > 0; }

    std::shared_ptr<Resource> resource_;
    std::unique_ptr<Transport> transport_;
    OperationLock ioLock_;  // held for a whole I/O operation; taken before `mutex`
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

    bool serviceRequestsEnabled_ = false;
    bool queueOverflowed_ = false;
    bool closed_ = false;
    std::deque<ViEventType> events_;
    std::condition_variable eventArrived_;
};

}  // namespace visa
