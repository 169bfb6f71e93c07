// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "api.h"
#include "attributes.h"

using namespace visa;

namespace {

// Runs `body` on the attribute context of the object behind `vi`, under the object's lock.
template <class Body>
ViStatus withAttributes(ViObject vi, Body&& body) {
    // The look-up takes an object of any kind, so the kind must be tested before each cast below.
    auto object = HandleTable::find(vi);
    if (!object) return VI_ERROR_INV_OBJECT;
    switch (object->kind()) {
        case ObjectKind::ResourceManager: {
            auto& rm = static_cast<SessionBase&>(*object);
            // The guard lives until `body` has returned, so the whole read or change of the
            // attribute happens under the lock.
            std::lock_guard<SessionLocks> guard(rm.mutex);
            return body(contextOfResourceManager(rm));
        }
        case ObjectKind::Session: {
            auto& session = static_cast<Session&>(*object);
            std::lock_guard<SessionLocks> guard(session.mutex);
            return body(contextOfSession(session));
        }
        // An event is handled without a lock, unlike the two kinds of session.
        case ObjectKind::Event: return body(contextOfEvent(static_cast<EventObject&>(*object)));
        // A find list has no attribute context, so it ends in VI_ERROR_NSUP_ATTR for every
        // attribute.
        case ObjectKind::FindList: break;
    }
    return VI_ERROR_NSUP_ATTR;
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC viGetAttribute(ViObject vi, ViAttr attrName, void* attrValue) {
    TraceCall trace("viGetAttribute", vi);
    // Traced before the look-up, so the line shows the attribute even when the handle is unknown.
    trace.number("attr", attrName, TraceCall::Base::Hex);
    return traced(trace, [&]() -> ViStatus {
        return withAttributes(
            vi, [&](const AttributeContext& c) { return getAttribute(c, attrName, attrValue); });
    });
}

ViStatus _VI_FUNC viSetAttribute(ViObject vi, ViAttr attrName, ViAttrState attrValue) {
    TraceCall trace("viSetAttribute", vi);
    trace.number("attr", attrName, TraceCall::Base::Hex).number("value", attrValue);
    return traced(trace, [&]() -> ViStatus {
        // An exception thrown in here becomes a status in `traced`.
        return withAttributes(
            vi, [&](const AttributeContext& c) { return setAttribute(c, attrName, attrValue); });
    });
}

}  // extern "C"
