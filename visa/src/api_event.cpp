// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Events: the service request a device raises, received through the session's queue.
#include "api.h"

using namespace visa;

extern "C" {

ViStatus _VI_FUNC viEnableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism,
                                ViEventFilter context) {
    TraceCall trace("viEnableEvent", vi);
    trace.number("event", eventType, true).number("mechanism", mechanism);
    return trace.finish(guarded([&]() -> ViStatus {
        std::shared_ptr<Session> session;
        if (ViStatus s = lookupSession(vi, session); s < 0) return s;
        return session->enableEvent(eventType, mechanism, context);
    }));
}

ViStatus _VI_FUNC viDisableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism) {
    TraceCall trace("viDisableEvent", vi);
    trace.number("event", eventType, true).number("mechanism", mechanism);
    return trace.finish(guarded([&]() -> ViStatus {
        std::shared_ptr<Session> session;
        if (ViStatus s = lookupSession(vi, session); s < 0) return s;
        return session->disableEvent(eventType, mechanism);
    }));
}

ViStatus _VI_FUNC viDiscardEvents(ViSession vi, ViEventType eventType, ViUInt16 mechanism) {
    TraceCall trace("viDiscardEvents", vi);
    trace.number("event", eventType, true).number("mechanism", mechanism);
    return trace.finish(guarded([&]() -> ViStatus {
        std::shared_ptr<Session> session;
        if (ViStatus s = lookupSession(vi, session); s < 0) return s;
        return session->discardEvents(eventType, mechanism);
    }));
}

ViStatus _VI_FUNC viWaitOnEvent(ViSession vi, ViEventType inEventType, ViUInt32 timeout,
                                ViPEventType outEventType, ViPEvent outContext) {
    TraceCall trace("viWaitOnEvent", vi);
    trace.number("event", inEventType, true).number("timeout", timeout);
    return trace.finish(guarded([&]() -> ViStatus {
        if (outEventType) *outEventType = 0;
        if (outContext) *outContext = VI_NULL;
        std::shared_ptr<Session> session;
        if (ViStatus s = lookupSession(vi, session); s < 0) return s;
        ViEventType got = 0;
        ViStatus s = session->waitOnEvent(inEventType, timeout, got);
        if (s < 0) return s;
        if (outEventType) *outEventType = got;
        // The event lives in the table until the caller closes it (or its session closes);
        // without a place for it there is nothing to close.
        if (outContext)
            *outContext = HandleTable::instance().insert(std::make_shared<EventObject>(got), vi);
        trace.number("got", got, true);
        return s;
    }));
}

// Events are delivered by the queue mechanism only.
ViStatus _VI_FUNC viInstallHandler(ViSession vi, ViEventType, ViHndlr, ViAddr) {
    return unsupported("viInstallHandler", vi);
}

ViStatus _VI_FUNC viUninstallHandler(ViSession vi, ViEventType, ViHndlr, ViAddr) {
    return unsupported("viUninstallHandler", vi);
}

}  // extern "C"
