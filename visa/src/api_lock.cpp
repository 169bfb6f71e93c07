// Copyright the RX4160A project contributors; licensed under the MIT licence.
// viLock and viUnlock, on instrument sessions and on resource-manager sessions alike.
#include "api.h"
#include "text_util.h"

using namespace visa;

namespace {

// Runs `onSession` for an instrument session and `onManager` with the resource manager's lock
// for a resource-manager session; other objects have no lock.
template <class OnSession, class OnManager>
ViStatus withLockable(ViObject vi, OnSession&& onSession, OnManager&& onManager) {
    auto object = HandleTable::find(vi);
    if (!object) return VI_ERROR_INV_OBJECT;
    switch (object->kind()) {
        case ObjectKind::Session: return onSession(static_cast<Session&>(*object));
        case ObjectKind::ResourceManager: return onManager(ResourceManager::resourceLock());
        case ObjectKind::FindList:
        case ObjectKind::Event: break;
    }
    return VI_ERROR_NSUP_OPER;
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC viLock(ViSession vi, ViAccessMode lockType, ViUInt32 timeout,
                         ViConstKeyId requestedKey, ViChar accessKey[]) {
    TraceCall trace("viLock", vi);
    trace.number("type", lockType).number("timeout", timeout);
    if (accessKey) accessKey[0] = '\0';
    return traced(trace, [&]() -> ViStatus {
        std::string key;
        ViStatus s = withLockable(
            vi,
            [&](Session& session) { return session.lock(lockType, timeout, requestedKey, key); },
            [&](ResourceLock& lock) {
                return lock.lock(vi, lockType, timeout, requestedKey, key);
            });
        if (s >= 0 && accessKey) copyOut(accessKey, VI_FIND_BUFLEN, key);
        return s;
    });
}

ViStatus _VI_FUNC viUnlock(ViSession vi) {
    TraceCall trace("viUnlock", vi);
    return traced(trace, [&]() -> ViStatus {
        return withLockable(
            vi, [](Session& session) { return session.unlock(); },
            [&](ResourceLock& lock) { return lock.unlock(vi); });
    });
}

}  // extern "C"
