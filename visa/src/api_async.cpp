// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Asynchronous transfers: started here, run by the session's jobs (async_jobs.h), each ended by
// an I/O-completion event that carries the status the synchronous operation would have had.
#include "api.h"

using namespace visa;

namespace {

// Starts `work` as a job of the session: the buffer checked, the job id handed out and traced,
// the completion event made ready with the operation's name and buffer.
template <class Work>
ViStatus startJob(TraceCall& trace, ViSession vi, const void* buf, ViUInt32 cnt,
                  const char* operation, ViPJobId jobId, Work work) {
    trace.number("count", cnt);
    if (jobId) *jobId = VI_NULL;
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        if (buf == nullptr && cnt > 0) return VI_ERROR_USER_BUF;
        EventData done;
        done.type = VI_EVENT_IO_COMPLETION;
        done.buffer = reinterpret_cast<ViUInt64>(buf);
        done.operation = operation;
        ViJobId id =
            session.jobs().start(done, [&session, work](const std::atomic<bool>& abort,
                                                        EventData& e) { work(session, abort, e); });
        if (jobId) *jobId = id;
        trace.number("job", id);
        return VI_SUCCESS;
    });
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC viReadAsync(ViSession vi, ViPBuf buf, ViUInt32 cnt, ViPJobId jobId) {
    TraceCall trace("viReadAsync", vi);
    return startJob(trace, vi, buf, cnt, "viReadAsync", jobId,
                    [buf, cnt](Session& session, const std::atomic<bool>& abort, EventData& e) {
                        ViUInt32 got = 0;
                        bool secret = false;
                        e.status = session.read(buf, cnt, got, secret, &abort);
                        e.returnCount = got;
                    });
}

ViStatus _VI_FUNC viWriteAsync(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViPJobId jobId) {
    TraceCall trace("viWriteAsync", vi);
    return startJob(trace, vi, buf, cnt, "viWriteAsync", jobId,
                    [buf, cnt](Session& session, const std::atomic<bool>&, EventData& e) {
                        ViUInt32 written = 0;
                        e.status = session.write(
                            std::string_view(reinterpret_cast<const char*>(buf), cnt), written);
                        e.returnCount = written;
                    });
}

ViStatus _VI_FUNC viTerminate(ViObject vi, ViUInt16 degree, ViJobId jobId) {
    TraceCall trace("viTerminate", vi);
    trace.number("degree", degree).number("job", jobId);
    return traced(trace, [&]() -> ViStatus {
        auto object = HandleTable::find(vi);
        if (!object) return VI_ERROR_INV_OBJECT;
        if (degree != VI_NULL) return VI_ERROR_INV_DEGREE;
        // Only instrument sessions run jobs.
        if (object->kind() != ObjectKind::Session) return VI_ERROR_INV_JOB_ID;
        return static_cast<Session&>(*object).jobs().terminate(jobId);
    });
}

}  // extern "C"
