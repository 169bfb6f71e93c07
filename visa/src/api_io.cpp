// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Basic I/O: viWrite, viRead and their file forms, the serial poll, device clear, the software
// trigger, and word-serial commands.
#include "api.h"
#include "file_transfer.h"

#include <string_view>

using namespace visa;

extern "C" {

// retCnt may be null. When given, it is zeroed before withSession runs, so a call refused early
// reports 0 rather than whatever the caller's variable held.
ViStatus _VI_FUNC viWrite(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViPUInt32 retCnt) {
    TraceCall trace("viWrite", vi);
    if (retCnt) *retCnt = 0;
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        // A null buffer is accepted only with a count of 0, and the view below is then empty.
        if (!buf && cnt > 0) return VI_ERROR_USER_BUF;
        std::string_view bytes(reinterpret_cast<const char*>(buf), buf ? cnt : 0);
        trace.written(bytes).number("count", cnt);
        ViUInt32 written = 0;
        ViStatus s = session.write(bytes, written);
        // The count is stored whatever the status is, so bytes that session.write counts before
        // failing still reach the caller.
        if (retCnt) *retCnt = written;
        trace.number("ret", written);
        return s;
    });
}

ViStatus _VI_FUNC viRead(ViSession vi, ViPBuf buf, ViUInt32 cnt, ViPUInt32 retCnt) {
    TraceCall trace("viRead", vi);
    trace.number("count", cnt);
    if (retCnt) *retCnt = 0;
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        if (!buf && cnt > 0) return VI_ERROR_USER_BUF;
        ViUInt32 got = 0;
        // session.read can set this flag. It goes to trace.read together with the bytes, so the
        // two must stay paired.
        bool secret = false;
        ViStatus s = session.read(buf, cnt, got, secret);
        if (retCnt) *retCnt = got;
        // The view covers got bytes, not cnt, because the rest of the buffer was not filled by
        // this read.
        trace.read(std::string_view(reinterpret_cast<const char*>(buf), got), secret)
            .number("ret", got);
        return s;
    });
}

ViStatus _VI_FUNC viReadSTB(ViSession vi, ViPUInt16 status) {
    TraceCall trace("viReadSTB", vi);
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        if (!status) return VI_ERROR_USER_BUF;
        ViUInt16 stb = 0;
        ViStatus s = session.readStatusByte(stb);
        // VISA errors are negative and warnings positive, so a warning still delivers the byte. On
        // an error the caller's variable keeps its old value, unlike the counts in viWrite and
        // viRead.
        if (s >= 0) *status = stb;
        trace.number("stb", stb, TraceCall::Base::Hex);
        return s;
    });
}

ViStatus _VI_FUNC viClear(ViSession vi) {
    TraceCall trace("viClear", vi);
    return withSession(trace, vi, [](Session& session) { return session.clear(); });
}

ViStatus _VI_FUNC viAssertTrigger(ViSession vi, ViUInt16 protocol) {
    TraceCall trace("viAssertTrigger", vi);
    trace.number("protocol", protocol);
    return withSession(trace, vi,
                       [&](Session& session) { return session.assertTrigger(protocol); });
}

ViStatus _VI_FUNC viVxiCommandQuery(ViSession vi, ViUInt16 mode, ViUInt32 cmd, ViPUInt32 response) {
    TraceCall trace("viVxiCommandQuery", vi);
    trace.number("mode", mode, TraceCall::Base::Hex).number("cmd", cmd, TraceCall::Base::Hex);
    if (response) *response = 0;
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        // Only the two command-only modes may omit response. The test comes before
        // vxiCommandQuery, so a refused call issues no command.
        if (!response && mode != VI_VXI_CMD16 && mode != VI_VXI_CMD32) return VI_ERROR_USER_BUF;
        ViUInt32 r = 0;
        ViStatus s = session.vxiCommandQuery(mode, cmd, r);
        // r starts at 0, so a command-only mode called with a response pointer yields 0 unless the
        // session sets it.
        if (response) *response = r;
        trace.number("response", r, TraceCall::Base::Hex);
        return s;
    });
}

ViStatus _VI_FUNC viReadToFile(ViSession vi, ViConstString fileName, ViUInt32 cnt,
                               ViPUInt32 retCnt) {
    TraceCall trace("viReadToFile", vi);
    trace.text("file", fileName ? fileName : "").number("count", cnt);
    if (retCnt) *retCnt = 0;
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        // A null name is traced as an empty string above, but is refused here as a file error
        // before any transfer starts.
        if (!fileName) return VI_ERROR_FILE_ACCESS;
        ViUInt32 got = 0;
        ViStatus s = readToFile(session, fileName, cnt, got);
        if (retCnt) *retCnt = got;
        trace.number("ret", got);
        return s;
    });
}

ViStatus _VI_FUNC viWriteFromFile(ViSession vi, ViConstString fileName, ViUInt32 cnt,
                                  ViPUInt32 retCnt) {
    TraceCall trace("viWriteFromFile", vi);
    trace.text("file", fileName ? fileName : "").number("count", cnt);
    if (retCnt) *retCnt = 0;
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        if (!fileName) return VI_ERROR_FILE_ACCESS;
        ViUInt32 written = 0;
        ViStatus s = writeFromFile(session, fileName, cnt, written);
        // As in viWrite, the count is reported even when the transfer ends in an error.
        if (retCnt) *retCnt = written;
        trace.number("ret", written);
        return s;
    });
}

}  // extern "C"
