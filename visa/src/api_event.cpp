// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Events: enabling, queue, handlers (session_events.h has the rules).
#include "api.h"

using namespace visa;

extern "C" {

ViStatus _VI_FUNC viEnableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism,
                                ViEventFilter context) {
    TraceCall trace("viEnableEvent", vi);
    trace.number("event", eventType, TraceCall::Base::Hex).number("mechanism", mechanism);
    return withSession(trace, vi, [&](Session& session) {
        return session.enableEvent(eventType, mechanism, context);
    });
}

ViStatus _VI_FUNC viDisableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism) {
    TraceCall trace("viDisableEvent", vi);
    trace.number("event", eventType, TraceCall::Base::Hex).number("mechanism", mechanism);
    return withSession(trace, vi, [&](Session& session) {
        return session.events().disable(eventType, mechanism);
    });
}

ViStatus _VI_FUNC viDiscardEvents(ViSession vi, ViEventType eventType, ViUInt16 mechanism) {
    TraceCall trace("viDiscardEvents", vi);
    trace.number("event", eventType, TraceCall::Base::Hex).number("mechanism", mechanism);
    return withSession(trace, vi, [&](Session& session) {
        return session.events().discard(eventType, mechanism);
    });
}

ViStatus _VI_FUNC viWaitOnEvent(ViSession vi, ViEventType inEventType, ViUInt32 timeout,
                                ViPEventType outEventType, ViPEvent outContext) {
    TraceCall trace("viWaitOnEvent", vi);
    trace.number("event", inEventType, TraceCall::Base::Hex).number("timeout", timeout);
    if (outEventType) *outEventType = 0;
    if (outContext) *outContext = VI_NULL;
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        EventData got;
        ViStatus s = session.events().wait(inEventType, timeout, got);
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
    return withSession(trace, vi, [&](Session& session) {
        return session.events().install(eventType, handler, userHandle);
    });
}

ViStatus _VI_FUNC viUninstallHandler(ViSession vi, ViEventType eventType, ViHndlr handler,
                                     ViAddr userHandle) {
    TraceCall trace("viUninstallHandler", vi);
    trace.number("event", eventType, TraceCall::Base::Hex);
    return withSession(trace, vi, [&](Session& session) {
        return session.events().uninstall(eventType, handler, userHandle);
    });
}

}  // extern "C"
