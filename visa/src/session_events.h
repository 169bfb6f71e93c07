// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A session's events: which types are enabled for which mechanism, its queue, the handlers
// installed per type and the list a suspended handler mechanism keeps.
//
// Handlers run on a thread of the session's own (started with the first delivery), never inside
// a VISA call of the application and never under a lock of the library, so a handler may call
// any VISA operation, close its own session or block without stopping anything but later
// handler calls of its session. Events arrive from any thread (a device's service request, an
// asynchronous job's end); posting never waits.

#include "objects.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace visa {

class SessionEvents {
  public:
    // `types` lists the event types the session's resource has.
    explicit SessionEvents(std::vector<ViEventType> types);
    ~SessionEvents();
    SessionEvents(const SessionEvents&) = delete;
    SessionEvents& operator=(const SessionEvents&) = delete;

    // `maxQueue` is the session's VI_ATTR_MAX_QUEUE_LENGTH, fixed from the first enable on.
    ViStatus enable(ViEventType type, ViUInt16 mechanism, ViEventFilter context, ViUInt32 maxQueue);
    // The same with the queue length of `owner`, the session the events belong to, which from
    // then on keeps VI_ATTR_MAX_QUEUE_LENGTH as it is.
    ViStatus enable(ViEventType type, ViUInt16 mechanism, ViEventFilter context,
                    SessionBase& owner);
    ViStatus disable(ViEventType type, ViUInt16 mechanism);
    ViStatus discard(ViEventType type, ViUInt16 mechanism);
    ViStatus wait(ViEventType type, ViUInt32 timeoutMs, EventData& got);
    ViStatus install(ViEventType type, ViHndlr handler, ViAddr userHandle);
    ViStatus uninstall(ViEventType type, ViHndlr handler, ViAddr userHandle);

    // Delivers an event of session `vi` by every mechanism enabled for its type.
    void post(ViSession vi, EventData event);
    // Whether the type is enabled for any mechanism (an event nobody takes need not be made).
    bool wanted(ViEventType type) const;

    // Disables everything, drops what is queued and ends the handler thread. A handler that is
    // running is given a moment to return; one that blocks is left to end on its own.
    void close();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace visa
