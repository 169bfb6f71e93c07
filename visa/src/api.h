// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Shared by the exported C functions: object look-up and the guard that keeps every C++
// exception from crossing the C API.

#include "handle_table.h"
#include "objects.h"
#include "session.h"
#include "trace.h"

#include <new>
#include <utility>

namespace visa {

template <class T>
using Ref = HandleTable::Ref<T>;

inline ViStatus lookupSession(ViObject vi, Ref<Session>& out) {
    return HandleTable::get(vi, ObjectKind::Session, out);
}

// For the resource manager's operations: a lock that another resource-manager session holds
// keeps them out (VI_ERROR_RSRC_LOCKED), as it keeps a locked instrument's operations out.
inline ViStatus lookupResourceManager(ViObject vi, Ref<ResourceManager>& out) {
    if (ViStatus s = HandleTable::get(vi, ObjectKind::ResourceManager, out); s < 0) return s;
    return ResourceManager::resourceLock().allows(vi) ? VI_SUCCESS : VI_ERROR_RSRC_LOCKED;
}

// An operation that no resource of this library offers: VI_ERROR_NSUP_OPER for any object,
// VI_ERROR_INV_OBJECT for an unknown handle.
inline ViStatus unsupported(const char* operation, ViObject vi) {
    TraceCall trace(operation, vi);
    return trace.finish(HandleTable::find(vi) ? VI_ERROR_NSUP_OPER : VI_ERROR_INV_OBJECT);
}

// Runs `body`, turning an exception into a status.
template <class Body>
ViStatus guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return VI_ERROR_ALLOC;
    } catch (...) {
        return VI_ERROR_SYSTEM_ERROR;
    }
}

// The frame of an entry point: runs `body` guarded and ends the trace line with its status.
template <class Body>
ViStatus traced(TraceCall& trace, Body&& body) noexcept {
    return trace.finish(guarded(std::forward<Body>(body)));
}

// The frame of an entry point on a session: looks the session up, runs `body` on it guarded,
// and ends the trace line with the status. Arguments traced before the call come first on the
// line; `body` adds those that are known only after the operation.
template <class Body>
ViStatus withSession(TraceCall& trace, ViObject vi, Body&& body) noexcept {
    return traced(trace, [&]() -> ViStatus {
        Ref<Session> session;
        if (ViStatus s = lookupSession(vi, session); s < 0) return s;
        return body(*session);
    });
}

}  // namespace visa
