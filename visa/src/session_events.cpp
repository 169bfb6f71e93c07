// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "session_events.h"

#include "transport.h"

#include <algorithm>

namespace visa {
namespace {

// How long closing a session waits for a handler that is running to return.
constexpr auto kHandlerGrace = std::chrono::seconds(2);

// The two handler mechanisms exclude each other for one event type: enable() rejects a mask
// holding both bits, and disable() and discard() treat either bit as meaning handlers as a whole.
constexpr ViUInt16 kHandlerMechanisms = VI_HNDLR | VI_SUSPEND_HNDLR;
constexpr ViUInt16 kEveryMechanism = VI_QUEUE | kHandlerMechanisms;

// Each event type is in one of these modes. On starts handler calls, Suspended stores events for
// later, and Off lets them pass the handlers by.
enum class HandlerMode { Off, On, Suspended };

struct Handler {
    ViHndlr function;
    ViAddr userHandle;
};

// The queue flag and the handler mode are independent, so an event can go to the session's queue
// and to the handlers at once. `suspended` keeps events until VI_HNDLR is enabled again or they
// are discarded.
struct TypeState {
    explicit TypeState(ViEventType t) : type(t) {}
    ViEventType type;
    bool queue = false;
    HandlerMode handlers = HandlerMode::Off;
    std::vector<Handler> installed;  // in the order of installation
    std::deque<EventData> suspended;
};

struct Delivery {
    ViSession vi;
    EventData event;
};

}  // namespace

// Held by shared_ptr because the dispatcher thread keeps its own reference and may outlast the
// SessionEvents object. `mutex` guards the fields below and is released while handlers run.
struct SessionEvents::State : std::enable_shared_from_this<State> {
    std::mutex mutex;
    // Serves several kinds of waiter: wait() looks for a queued event or the close, and close()
    // looks for the end of the dispatcher. That is why it is signalled with notify_all.
    std::condition_variable changed;
    std::vector<TypeState> types;
    // One queue for all types in order of arrival, so a flood of one type can use up the room of
    // another.
    std::deque<EventData> queue;
    std::size_t maxQueue = 50;
    bool queueOverflowed = false;
    std::deque<Delivery> deliveries;  // handler calls not made yet
    ViSession vi = VI_NULL;           // the session, known from the first event
    std::thread dispatcher;
    // Differs from dispatcher.joinable(): a thread that has run out of work is no longer running
    // but stays joinable until deliver() or close() joins it.
    bool dispatcherRunning = false;
    bool closed = false;

    TypeState* find(ViEventType type) {
        for (TypeState& t : types)
            if (t.type == type) return &t;
        return nullptr;
    }

    // The types an operation names: one, or every type with VI_ALL_ENABLED_EVENTS.
    template <class Each>
    ViStatus forTypes(ViEventType type, Each&& each) {
        if (type == VI_ALL_ENABLED_EVENTS) {
            for (TypeState& t : types) each(t);
            return VI_SUCCESS;
        }
        TypeState* t = find(type);
        if (!t) return VI_ERROR_INV_EVENT;
        each(*t);
        return VI_SUCCESS;
    }

    // Each of a bounded list: an event beyond VI_ATTR_MAX_QUEUE_LENGTH is dropped.
    template <class T>
    bool pushBounded(std::deque<T>& list, T item) {
        if (list.size() >= maxQueue) return false;
        list.push_back(std::move(item));
        return true;
    }

    // Call with the mutex held. A full list has at least one entry, as the limit is never below 1,
    // so the dispatcher started for the earlier entries is the one to empty it. The join is brief,
    // because the old thread cleared dispatcherRunning under this same mutex and needs nothing
    // more from it.
    void deliver(Delivery d) {
        if (!pushBounded(deliveries, std::move(d))) return;
        if (!dispatcherRunning && !closed) {
            if (dispatcher.joinable()) dispatcher.join();  // ended, not yet joined
            dispatcherRunning = true;
            // The thread holds the state, which outlives a session that a handler closes.
            dispatcher = std::thread([self = shared_from_this()] { self->dispatch(); });
        }
        changed.notify_all();
    }

    // The handler thread: calls the handlers of each event, the last installed first, until one
    // asks for no more. The thread ends when nothing is left to deliver.
    void dispatch() {
        std::unique_lock<std::mutex> lock(mutex);
        // The emptiness test and the clearing of dispatcherRunning happen under one hold of the
        // mutex, so an event cannot slip in between and be left without a thread.
        while (!closed && !deliveries.empty()) {
            Delivery d = std::move(deliveries.front());
            deliveries.pop_front();
            TypeState* t = find(d.event.type);
            if (!t) continue;
            // The mode counts when the event's turn comes, not when it was posted: suspending the
            // handlers moves waiting deliveries to the suspended list, and disabling them drops
            // the deliveries as they come up.
            if (t->handlers == HandlerMode::Suspended) {
                pushBounded(t->suspended, d.event);
                continue;
            }
            if (t->handlers != HandlerMode::On) continue;
            // A reversed copy, so that handlers may install or uninstall others while the mutex is
            // free. With A then B installed, B is called first; a change made during the calls
            // takes effect from the next event.
            std::vector<Handler> handlers(t->installed.rbegin(), t->installed.rend());
            lock.unlock();
            callHandlers(d, handlers);
            lock.lock();
        }
        dispatcherRunning = false;
        changed.notify_all();
    }

    static void callHandlers(const Delivery& d, const std::vector<Handler>& handlers) {
        // The context is valid for the calls and closed after them; a handler that closes the
        // session closes it too, which makes the last close here a no-op.
        ViEvent context =
            HandleTable::instance().insert(std::make_shared<EventObject>(d.event), d.vi);
        for (const Handler& h : handlers) {
            // Checked before each call, since the previous handler may have closed the session;
            // the remaining handlers are then not called.
            if (!HandleTable::find(d.vi)) break;
            if (h.function(d.vi, d.event.type, context, h.userHandle) == VI_SUCCESS_NCHAIN) break;
        }
        HandleTable::instance().close(context);
    }
};

SessionEvents::SessionEvents(std::vector<ViEventType> types) : state_(std::make_shared<State>()) {
    for (ViEventType type : types) state_->types.push_back(TypeState{type});
}

SessionEvents::~SessionEvents() { close(); }

ViStatus SessionEvents::enable(ViEventType type, ViUInt16 mechanism, ViEventFilter context,
                               SessionBase& owner) {
    ViUInt32 maxQueue = 0;
    {
        // The session's lock is released before the event state's mutex is taken, so the two are
        // not nested here.
        std::lock_guard<SessionLocks> lock(owner.mutex);
        maxQueue = owner.attributes.maxQueueLength;
    }
    ViStatus s = enable(type, mechanism, context, maxQueue);
    // Success codes are zero or positive, so VI_SUCCESS_EVENT_EN counts too; a refused enable
    // leaves the flag as it was.
    if (s >= 0) {
        std::lock_guard<SessionLocks> lock(owner.mutex);
        owner.eventsEverEnabled = true;
    }
    return s;
}

ViStatus SessionEvents::enable(ViEventType type, ViUInt16 mechanism, ViEventFilter context,
                               ViUInt32 maxQueue) {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.mutex);
    TypeState* t = s.find(type);
    if (!t) return VI_ERROR_INV_EVENT;
    // With VI_QUEUE 1, VI_HNDLR 2 and VI_SUSPEND_HNDLR 4, a mask of 3 or 5 passes, 6 or 7 asks for
    // both handler modes and fails, and 8 is an unknown bit.
    if (mechanism == 0 || (mechanism & ~kEveryMechanism) ||
        (mechanism & kHandlerMechanisms) == kHandlerMechanisms)
        return VI_ERROR_INV_MECH;
    if (context != VI_NULL) return VI_ERROR_INV_CONTEXT;
    if ((mechanism & kHandlerMechanisms) && t->installed.empty()) return VI_ERROR_HNDLR_NINSTALLED;
    // This one limit applies separately to the queue, to the pending deliveries and to each type's
    // suspended list. A length of 0 is raised to 1.
    s.maxQueue = std::max<ViUInt32>(maxQueue, 1);
    // Set if at least one requested mechanism was already in the requested state. With the queue
    // on and the handlers off, asking for both turns the handlers on and still returns
    // VI_SUCCESS_EVENT_EN.
    bool already = false;
    if (mechanism & VI_QUEUE) {
        already = already || t->queue;
        t->queue = true;
    }
    if (mechanism & VI_HNDLR) {
        already = already || t->handlers == HandlerMode::On;
        t->handlers = HandlerMode::On;
        // What arrived while the handlers were suspended is delivered now, in order.
        for (EventData& e : t->suspended) s.deliver(Delivery{s.vi, e});
        t->suspended.clear();
    }
    if (mechanism & VI_SUSPEND_HNDLR) {
        already = already || t->handlers == HandlerMode::Suspended;
        t->handlers = HandlerMode::Suspended;
    }
    return already ? VI_SUCCESS_EVENT_EN : VI_SUCCESS;
}

ViStatus SessionEvents::disable(ViEventType type, ViUInt16 mechanism) {
    // VI_ALL_MECH has bits outside kEveryMechanism, so it has to be let through by name. The bit
    // tests below then match it for every mechanism.
    if (mechanism == 0 || (mechanism != VI_ALL_MECH && (mechanism & ~kEveryMechanism)))
        return VI_ERROR_INV_MECH;
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.mutex);
    bool changed = false;
    ViStatus st = s.forTypes(type, [&](TypeState& t) {
        // Only new events are kept out; those already queued stay, but wait() refuses to hand them
        // out unless a type it covers has its queue enabled.
        if ((mechanism & VI_QUEUE) && t.queue) {
            t.queue = false;
            changed = true;
        }
        // Either handler mechanism ends delivery to handlers; a suspended list stays until it
        // is discarded or the handlers are enabled again.
        if ((mechanism & kHandlerMechanisms) && t.handlers != HandlerMode::Off) {
            t.handlers = HandlerMode::Off;
            changed = true;
        }
    });
    if (st < 0) return st;
    return changed ? VI_SUCCESS : VI_SUCCESS_EVENT_DIS;
}

ViStatus SessionEvents::discard(ViEventType type, ViUInt16 mechanism) {
    if (mechanism == 0 || (mechanism != VI_ALL_MECH && (mechanism & ~kEveryMechanism)))
        return VI_ERROR_INV_MECH;
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.mutex);
    bool dropped = false;
    ViStatus st = s.forTypes(type, [&](TypeState& t) {
        if (mechanism & VI_QUEUE) {
            auto n = std::erase_if(s.queue, [&](const EventData& e) { return e.type == t.type; });
            dropped = dropped || n > 0;
        }
        if (mechanism & kHandlerMechanisms) {
            dropped = dropped || !t.suspended.empty();
            t.suspended.clear();
            // Calls not yet made are dropped as well. An event whose handlers are running has
            // already left this list and is not affected.
            auto n = std::erase_if(s.deliveries,
                                   [&](const Delivery& d) { return d.event.type == t.type; });
            dropped = dropped || n > 0;
        }
    });
    if (st < 0) return st;
    // An overflow has nothing left to warn about once the queue is empty; while events of other
    // types remain, the warning stays due.
    if (mechanism & VI_QUEUE && s.queue.empty()) s.queueOverflowed = false;
    return dropped ? VI_SUCCESS : VI_SUCCESS_QUEUE_EMPTY;
}

ViStatus SessionEvents::wait(ViEventType type, ViUInt32 timeoutMs, EventData& got) {
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    bool enabled = false;
    // With VI_ALL_ENABLED_EVENTS, one type with its queue enabled is enough.
    if (ViStatus st = s.forTypes(type, [&](TypeState& t) { enabled = enabled || t.queue; }); st < 0)
        return st;
    if (!enabled) return VI_ERROR_NENABLED;
    auto matches = [type](const EventData& e) {
        return type == VI_ALL_ENABLED_EVENTS || e.type == type;
    };
    auto deadline = deadlineAfter(timeoutMs);
    auto at = s.queue.end();
    // The predicate runs before any waiting, so an event already queued is returned even with a
    // zero time-out. `at` stays valid afterwards because the mutex is held from the last search to
    // the erase.
    s.changed.wait_until(lock, deadline, [&] {
        at = std::find_if(s.queue.begin(), s.queue.end(), matches);
        return at != s.queue.end() || s.closed;
    });
    // Tested before the time-out, because close() empties the queue and the search alone would
    // report VI_ERROR_TMO.
    if (s.closed) return VI_ERROR_INV_OBJECT;
    if (at == s.queue.end()) return VI_ERROR_TMO;
    got = *at;
    s.queue.erase(at);
    // The overflow is reported once, with the next event taken, and takes the place of
    // VI_SUCCESS_QUEUE_NEMPTY even when more events remain.
    if (s.queueOverflowed) {
        s.queueOverflowed = false;
        return VI_WARN_QUEUE_OVERFLOW;
    }
    bool more = std::any_of(s.queue.begin(), s.queue.end(), matches);
    return more ? VI_SUCCESS_QUEUE_NEMPTY : VI_SUCCESS;
}

ViStatus SessionEvents::install(ViEventType type, ViHndlr handler, ViAddr userHandle) {
    if (type == VI_ALL_ENABLED_EVENTS) return VI_ERROR_INV_EVENT;
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.mutex);
    TypeState* t = s.find(type);
    if (!t) return VI_ERROR_INV_EVENT;
    if (handler == nullptr) return VI_ERROR_INV_HNDLR_REF;
    // Duplicates are accepted: a pair installed twice is called twice per event and needs two
    // uninstalls.
    t->installed.push_back(Handler{handler, userHandle});
    return VI_SUCCESS;
}

ViStatus SessionEvents::uninstall(ViEventType type, ViHndlr handler, ViAddr userHandle) {
    if (type == VI_ALL_ENABLED_EVENTS) return VI_ERROR_INV_EVENT;
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.mutex);
    TypeState* t = s.find(type);
    if (!t) return VI_ERROR_INV_EVENT;
    if (t->installed.empty()) return VI_ERROR_HNDLR_NINSTALLED;
    if (handler == VI_ANY_HNDLR) {
        t->installed.clear();
        return VI_SUCCESS;
    }
    // Searches from the newest, so of equal entries the last installed goes first.
    auto it = std::find_if(t->installed.rbegin(), t->installed.rend(), [&](const Handler& h) {
        return h.function == handler && h.userHandle == userHandle;
    });
    if (it == t->installed.rend()) return VI_ERROR_INV_HNDLR_REF;
    // A reverse iterator's base() lies one past its element, hence the step. In A, B, A the match
    // is index 2, it.base() is the end, and std::next(it).base() is index 2 again.
    t->installed.erase(std::next(it).base());
    return VI_SUCCESS;
}

void SessionEvents::post(ViSession vi, EventData event) {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.closed) return;
    // Remembered for enable(), which needs a session handle when it delivers suspended events.
    s.vi = vi;
    TypeState* t = s.find(event.type);
    if (!t) return;
    if (t->queue) {
        if (s.pushBounded(s.queue, event))
            s.changed.notify_all();
        else
            s.queueOverflowed = true;
    }
    // `t->handlers` cannot change between these two tests, as the mutex is held, so an event is
    // either delivered or suspended, not both.
    if (t->handlers == HandlerMode::On) s.deliver(Delivery{vi, event});
    if (t->handlers == HandlerMode::Suspended) s.pushBounded(t->suspended, event);
}

// Suspended counts as wanted, since such events are kept for later delivery.
bool SessionEvents::wanted(ViEventType type) const {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.mutex);
    const TypeState* t = s.find(type);
    return t && (t->queue || t->handlers != HandlerMode::Off);
}

void SessionEvents::close() {
    State& s = *state_;
    std::thread dispatcher;
    bool returned = false;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        // Makes a repeated call harmless, such as the destructor's after an explicit close.
        if (s.closed && !s.dispatcher.joinable()) return;
        s.closed = true;
        s.queue.clear();
        s.deliveries.clear();
        for (TypeState& t : s.types) {
            // Resets the queue flag, the handler mode, the installed handlers and the suspended
            // list, and keeps only the type.
            t = TypeState{t.type};
        }
        s.changed.notify_all();
        if (!s.dispatcher.joinable()) return;
        // A thread cannot join itself, and waiting for its own end would only use up the grace
        // period.
        if (s.dispatcher.get_id() == std::this_thread::get_id()) {
            // A handler closes its own session: its thread ends when the handler returns.
            s.dispatcher.detach();
            return;
        }
        // Waiting releases the mutex, which the dispatcher must take again after its handler
        // returns in order to see `closed` and finish.
        returned = s.changed.wait_for(lock, kHandlerGrace, [&] { return !s.dispatcherRunning; });
        dispatcher = std::move(s.dispatcher);
    }
    if (!returned) {
        // A handler that blocks: its thread keeps the state alive and ends on its own.
        dispatcher.detach();
    } else {
        dispatcher.join();
    }
}

}  // namespace visa
