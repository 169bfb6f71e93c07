// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Events: enabling, queue, handlers (session_events.h has the rules).
#include "api.h"

using namespace visa;

namespace {

// The frame of an event operation: on an instrument session, or on a resource-manager session,
// whose events are the resource template's. `body` gets the events and the object's own
// attributes.
template <class Body>
ViStatus withEvents(TraceCall& trace, ViObject vi, Body&& body) noexcept {
    return traced(trace, [&]() -> ViStatus {
        Ref<Session> session;
        ViStatus s = lookupSession(vi, session);
        if (s >= 0) return body(session->events(), static_cast<SessionBase&>(*session));
        if (s != VI_ERROR_NSUP_OPER) return s;
        Ref<ResourceManager> rm;
        if (ViStatus r = HandleTable::get(vi, ObjectKind::ResourceManager, rm); r < 0) return r;
        return body(rm->events(), static_cast<SessionBase&>(*rm));
    });
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC viEnableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism,
                                ViEventFilter context) {
    TraceCall trace("viEnableEvent", vi);
    trace.number("event", eventType, TraceCall::Base::Hex).number("mechanism", mechanism);
    return withEvents(trace, vi, [&](SessionEvents& events, SessionBase& owner) {
        // An instrument session also asks its device for service requests where it must.
        if (auto* session = dynamic_cast<Session*>(&owner))
            return session->enableEvent(eventType, mechanism, context);
        return events.enable(eventType, mechanism, context, owner);
    });
}

ViStatus _VI_FUNC viDisableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism) {
    TraceCall trace("viDisableEvent", vi);
    trace.number("event", eventType, TraceCall::Base::Hex).number("mechanism", mechanism);
    return withEvents(trace, vi, [&](SessionEvents& events, SessionBase&) {
        return events.disable(eventType, mechanism);
    });
}

ViStatus _VI_FUNC viDiscardEvents(ViSession vi, ViEventType eventType, ViUInt16 mechanism) {
    TraceCall trace("viDiscardEvents", vi);
    trace.number("event", eventType, TraceCall::Base::Hex).number("mechanism", mechanism);
    return withEvents(trace, vi, [&](SessionEvents& events, SessionBase&) {
        return events.discard(eventType, mechanism);
    });
}

ViStatus _VI_FUNC viWaitOnEvent(ViSession vi, ViEventType inEventType, ViUInt32 timeout,
                                ViPEventType outEventType, ViPEvent outContext) {
    TraceCall trace("viWaitOnEvent", vi);
    trace.number("event", inEventType, TraceCall::Base::Hex).number("timeout", timeout);
    if (outEventType) *outEventType = 0;
    if (outContext) *outContext = VI_NULL;
    return withEvents(trace, vi, [&](SessionEvents& events, SessionBase&) -> ViStatus {
        EventData got;
        ViStatus s = events.wait(inEventType, timeout, got);
        if (s < 0) return s;
        if (outEventType) *outEventType = got.type;
        // The event lives in the table until the caller closes it (or its session closes);
        // without a place for it there is nothing to close.
        if (outContext)
            *outContext = HandleTable::instance().insert(std::make_shared<EventObject>(got), vi);
        trace.number("got", got.type, TraceCall::Base::Hex);
        return s;
    });
}

ViStatus _VI_FUNC viInstallHandler(ViSession vi, ViEventType eventType, ViHndlr handler,
                                   ViAddr userHandle) {
    TraceCall trace("viInstallHandler", vi);
    trace.number("event", eventType, TraceCall::Base::Hex);
    return withEvents(trace, vi, [&](SessionEvents& events, SessionBase&) {
        return events.install(eventType, handler, userHandle);
    });
}

ViStatus _VI_FUNC viUninstallHandler(ViSession vi, ViEventType eventType, ViHndlr handler,
                                     ViAddr userHandle) {
    TraceCall trace("viUninstallHandler", vi);
    trace.number("event", eventType, TraceCall::Base::Hex);
    return withEvents(trace, vi, [&](SessionEvents& events, SessionBase&) {
        return events.uninstall(eventType, handler, userHandle);
    });
}

}  // extern "C"
