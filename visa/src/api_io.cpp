// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Basic I/O: viWrite, viRead, the serial poll, device clear and the software trigger.
#include "api.h"

#include <string_view>

using namespace visa;

extern "C" {

ViStatus _VI_FUNC viWrite(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViPUInt32 retCnt) {
    TraceCall trace("viWrite", vi);
    return trace.finish(guarded([&]() -> ViStatus {
        if (retCnt) *retCnt = 0;
        std::shared_ptr<Session> session;
        if (ViStatus s = lookupSession(vi, session); s < 0) return s;
        if (!buf && cnt > 0) return VI_ERROR_USER_BUF;
        std::string_view bytes(reinterpret_cast<const char*>(buf), buf ? cnt : 0);
        trace.written(bytes).number("count", cnt);
        ViUInt32 written = 0;
        ViStatus s = session->write(bytes, written);
        if (retCnt) *retCnt = written;
        trace.number("ret", written);
        return s;
    }));
}

ViStatus _VI_FUNC viRead(ViSession vi, ViPBuf buf, ViUInt32 cnt, ViPUInt32 retCnt) {
    TraceCall trace("viRead", vi);
    trace.number("count", cnt);
    return trace.finish(guarded([&]() -> ViStatus {
        if (retCnt) *retCnt = 0;
        std::shared_ptr<Session> session;
        if (ViStatus s = lookupSession(vi, session); s < 0) return s;
        if (!buf && cnt > 0) return VI_ERROR_USER_BUF;
        ViUInt32 got = 0;
        ViStatus s = session->read(buf, cnt, got);
        if (retCnt) *retCnt = got;
        if (trace.active())
            trace
                .read(std::string_view(reinterpret_cast<const char*>(buf), got),
                      session->replyIsSecret())
                .number("ret", got);
        return s;
    }));
}

ViStatus _VI_FUNC viReadSTB(ViSession vi, ViPUInt16 status) {
    TraceCall trace("viReadSTB", vi);
    return trace.finish(guarded([&]() -> ViStatus {
        std::shared_ptr<Session> session;
        if (ViStatus s = lookupSession(vi, session); s < 0) return s;
        if (!status) return VI_ERROR_USER_BUF;
        ViUInt16 stb = 0;
        ViStatus s = session->readStatusByte(stb);
        if (s >= 0) *status = stb;
        trace.number("stb", stb, true);
        return s;
    }));
}

ViStatus _VI_FUNC viClear(ViSession vi) {
    TraceCall trace("viClear", vi);
    return trace.finish(guarded([&]() -> ViStatus {
        std::shared_ptr<Session> session;
        if (ViStatus s = lookupSession(vi, session); s < 0) return s;
        return session->clear();
    }));
}

ViStatus _VI_FUNC viAssertTrigger(ViSession vi, ViUInt16 protocol) {
    TraceCall trace("viAssertTrigger", vi);
    trace.number("protocol", protocol);
    return trace.finish(guarded([&]() -> ViStatus {
        std::shared_ptr<Session> session;
        if (ViStatus s = lookupSession(vi, session); s < 0) return s;
        return session->assertTrigger(protocol);
    }));
}

// Asynchronous and file transfers are not offered by any resource of this library.
ViStatus _VI_FUNC viReadAsync(ViSession vi, ViPBuf, ViUInt32, ViPJobId jobId) {
    if (jobId) *jobId = 0;
    return unsupported("viReadAsync", vi);
}

ViStatus _VI_FUNC viWriteAsync(ViSession vi, ViConstBuf, ViUInt32, ViPJobId jobId) {
    if (jobId) *jobId = 0;
    return unsupported("viWriteAsync", vi);
}

ViStatus _VI_FUNC viReadToFile(ViSession vi, ViConstString, ViUInt32, ViPUInt32 retCnt) {
    if (retCnt) *retCnt = 0;
    return unsupported("viReadToFile", vi);
}

ViStatus _VI_FUNC viWriteFromFile(ViSession vi, ViConstString, ViUInt32, ViPUInt32 retCnt) {
    if (retCnt) *retCnt = 0;
    return unsupported("viWriteFromFile", vi);
}

}  // extern "C"
