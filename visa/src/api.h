// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Shared by the exported C functions: object look-up and the guard that keeps every C++
// exception from crossing the C API.

#include "handle_table.h"
#include "objects.h"
#include "session.h"
#include "trace.h"

#include <new>

namespace visa {

inline ViStatus lookupSession(ViObject vi, std::shared_ptr<Session>& out) {
    return HandleTable::instance().get(vi, ObjectKind::Session, out);
}

inline ViStatus lookupResourceManager(ViObject vi, std::shared_ptr<ResourceManager>& out) {
    return HandleTable::instance().get(vi, ObjectKind::ResourceManager, out);
}

// An operation that no resource of this library offers: VI_ERROR_NSUP_OPER for any object,
// VI_ERROR_INV_OBJECT for an unknown handle.
inline ViStatus unsupported(const char* operation, ViObject vi) {
    TraceCall trace(operation, vi);
    return trace.finish(HandleTable::instance().find(vi) ? VI_ERROR_NSUP_OPER
                                                         : VI_ERROR_INV_OBJECT);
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

}  // namespace visa
