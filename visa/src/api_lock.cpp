// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "api.h"
#include "text_util.h"

using namespace visa;

extern "C" {

ViStatus _VI_FUNC viLock(ViSession vi, ViAccessMode lockType, ViUInt32 timeout,
                         ViConstKeyId requestedKey, ViChar accessKey[]) {
    TraceCall trace("viLock", vi);
    trace.number("type", lockType).number("timeout", timeout);
    if (accessKey) accessKey[0] = '\0';
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        std::string key;
        ViStatus s = session.lock(lockType, timeout, requestedKey, key);
        if (s >= 0 && accessKey) copyOut(accessKey, VI_FIND_BUFLEN, key);
        return s;
    });
}

ViStatus _VI_FUNC viUnlock(ViSession vi) {
    TraceCall trace("viUnlock", vi);
    return withSession(trace, vi, [](Session& session) { return session.unlock(); });
}

}  // extern "C"
