// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Formatted and buffered I/O: the printf, scanf and queryf families, viFlush, viSetBuf,
// viBufWrite and viBufRead.
#include "api.h"
#include "format.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace visa;

namespace {

// A va_list of a V form copied for the engine and released whatever happens. The variadic forms
// start theirs in a VaArgs of their own and need no copy.
class ArgsCopy {
  public:
    // Holding the list in a VaArgs lets the helpers below take it by reference, just as they take
    // the list of a variadic form. The caller's own list is not read, only copied.
    explicit ArgsCopy(va_list list) { va_copy(args.list, list); }
    ~ArgsCopy() { va_end(args.list); }
    // Every va_copy needs exactly one va_end; a copied object would end the same list twice.
    ArgsCopy(const ArgsCopy&) = delete;
    ArgsCopy& operator=(const ArgsCopy&) = delete;
    VaArgs args;
};

// Shared by viPrintf and viVPrintf. The bytes sent are collected in `tap` only while a trace is
// active; otherwise the session gets a null pointer and the trace an empty string. They are traced
// before the status is returned, so a failed call shows them too.
ViStatus printTo(const char* operation, ViSession vi, const char* format, VaArgs& args) {
    TraceCall trace(operation, vi);
    trace.format("format", format);
    return withSession(trace, vi, [&](Session& session) {
        std::string tap;
        ViStatus s = session.printf(format, args, trace.active() ? &tap : nullptr);
        trace.written(tap);
        return s;
    });
}

ViStatus scanFrom(const char* operation, ViSession vi, const char* format, VaArgs& args) {
    TraceCall trace(operation, vi);
    trace.format("format", format);
    return withSession(trace, vi, [&](Session& session) {
        // Set by the session during the scan and handed to the trace along with the bytes, so it
        // must be passed on after the call, not before.
        bool secret = false;
        // The bytes read are gathered only for a trace: a reading list makes this call per reading.
        ViStatus s = session.scanf(format, args, trace.tap(), secret);
        trace.readTapped(secret);
        return s;
    });
}

// One argument list serves both formats, so `args` goes to the session once, by reference, and is
// not restarted between the writing and the reading.
ViStatus queryWith(const char* operation, ViSession vi, const char* writeFormat,
                   const char* readFormat, VaArgs& args) {
    TraceCall trace(operation, vi);
    trace.format("write", writeFormat).format("read", readFormat);
    return withSession(trace, vi, [&](Session& session) {
        std::string written, read;
        bool secret = false;
        const bool tracing = trace.active();
        ViStatus s = session.queryf(writeFormat, readFormat, args, tracing ? &written : nullptr,
                                    tracing ? &read : nullptr, secret);
        trace.written(written).read(read, secret);
        return s;
    });
}

// viSPrintf's target: the caller's buffer, which by the standard has no size argument.
class StringOutput final : public PrintOutput {
  public:
    ViStatus put(std::string_view bytes) override {
        text.append(bytes);
        return VI_SUCCESS;
    }
    // A string has no message end to signal, so nothing is added to the text.
    ViStatus endOfMessage() override { return VI_SUCCESS; }
    std::string text;
};

// viSScanf's source: a NUL-terminated string that is one whole message, plain up to its last
// byte.
class StringInput final : public ScanInput {
  public:
    // The length is taken with strlen, so the text must not be null; scanString checks that first.
    // The text is not copied and must outlive this object.
    explicit StringInput(const char* text) : text_(text), size_(std::strlen(text)) { offerPlain(); }
    ViStatus peek(char& c) override {
        settle();
        if (pos_ >= size_) return kInputExhausted;
        c = text_[pos_];
        return VI_SUCCESS;
    }
    // Returns true when the byte just taken was the last one, which is how the end of the message
    // is reported.
    bool advance() override {
        settle();
        ++pos_;
        offerPlain();
        return pos_ == size_;
    }

  private:
    // Bytes in the plain range can be taken without a call to advance, so pos_ may lag behind. It
    // is brought up to date from plainNext() before each use.
    void settle() { pos_ = static_cast<std::size_t>(plainNext() - text_); }
    // The last byte is left out of the plain range so that it has to go through advance, which
    // reports the end. For "1.5" the range covers "1." and the "5" is taken singly. The max keeps
    // the range from running backwards once pos_ has passed the last byte.
    void offerPlain() {
        const std::size_t last = size_ > 0 ? size_ - 1 : 0;
        setPlain(text_ + pos_, text_ + std::max(pos_, last));
    }

    const char* text_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

ViStatus printToString(const char* operation, ViSession vi, ViPBuf buf, const char* format,
                       VaArgs& args) {
    TraceCall trace(operation, vi);
    trace.format("format", format);
    return withSession(trace, vi, [&](Session&) -> ViStatus {
        if (!buf) return VI_ERROR_USER_BUF;
        // The text is built in full before the caller's buffer is touched, so a format that fails
        // leaves the buffer as it was.
        StringOutput out;
        ViStatus s = printFormatted(out, format, args);
        if (s < 0) return s;
        // The extra byte is the terminating NUL: a text of four characters fills five bytes of the
        // buffer. Copying by size also keeps a NUL inside the text.
        std::memcpy(buf, out.text.c_str(), out.text.size() + 1);
        return VI_SUCCESS;
    });
}

ViStatus scanString(const char* operation, ViSession vi, ViConstBuf buf, const char* format,
                    VaArgs& args) {
    TraceCall trace(operation, vi);
    trace.format("format", format);
    return withSession(trace, vi, [&](Session&) -> ViStatus {
        // Must come before StringInput, whose constructor measures the text.
        if (!buf) return VI_ERROR_USER_BUF;
        StringInput in(reinterpret_cast<const char*>(buf));
        bool mismatch = false;
        return scanFormatted(in, format, args, mismatch);
    });
}

}  // namespace

extern "C" {

// The variadic forms use _VI_FUNCC, the C calling convention, because only the caller knows how
// many arguments it passed. An exception inside the operation comes back as a status, so va_end is
// still reached.
ViStatus _VI_FUNCC viPrintf(ViSession vi, ViConstString writeFmt, ...) {
    VaArgs args;
    va_start(args.list, writeFmt);
    ViStatus s = printTo("viPrintf", vi, writeFmt, args);
    va_end(args.list);
    return s;
}

ViStatus _VI_FUNC viVPrintf(ViSession vi, ViConstString writeFmt, ViVAList params) {
    ArgsCopy copy(params);
    return printTo("viVPrintf", vi, writeFmt, copy.args);
}

ViStatus _VI_FUNCC viSPrintf(ViSession vi, ViPBuf buf, ViConstString writeFmt, ...) {
    VaArgs args;
    va_start(args.list, writeFmt);
    ViStatus s = printToString("viSPrintf", vi, buf, writeFmt, args);
    va_end(args.list);
    return s;
}

ViStatus _VI_FUNC viVSPrintf(ViSession vi, ViPBuf buf, ViConstString writeFmt, ViVAList parms) {
    ArgsCopy copy(parms);
    return printToString("viVSPrintf", vi, buf, writeFmt, copy.args);
}

ViStatus _VI_FUNCC viScanf(ViSession vi, ViConstString readFmt, ...) {
    VaArgs args;
    va_start(args.list, readFmt);
    ViStatus s = scanFrom("viScanf", vi, readFmt, args);
    va_end(args.list);
    return s;
}

ViStatus _VI_FUNC viVScanf(ViSession vi, ViConstString readFmt, ViVAList arglist) {
    ArgsCopy copy(arglist);
    return scanFrom("viVScanf", vi, readFmt, copy.args);
}

ViStatus _VI_FUNCC viSScanf(ViSession vi, ViConstBuf buf, ViConstString readFmt, ...) {
    VaArgs args;
    va_start(args.list, readFmt);
    ViStatus s = scanString("viSScanf", vi, buf, readFmt, args);
    va_end(args.list);
    return s;
}

ViStatus _VI_FUNC viVSScanf(ViSession vi, ViConstBuf buf, ViConstString readFmt, ViVAList arglist) {
    ArgsCopy copy(arglist);
    return scanString("viVSScanf", vi, buf, readFmt, copy.args);
}

ViStatus _VI_FUNCC viQueryf(ViSession vi, ViConstString writeFmt, ViConstString readFmt, ...) {
    VaArgs args;
    // va_start must name the last fixed parameter, here readFmt; the arguments of writeFmt follow
    // it too.
    va_start(args.list, readFmt);
    ViStatus s = queryWith("viQueryf", vi, writeFmt, readFmt, args);
    va_end(args.list);
    return s;
}

ViStatus _VI_FUNC viVQueryf(ViSession vi, ViConstString writeFmt, ViConstString readFmt,
                            ViVAList params) {
    ArgsCopy copy(params);
    return queryWith("viVQueryf", vi, writeFmt, readFmt, copy.args);
}

ViStatus _VI_FUNC viFlush(ViSession vi, ViUInt16 mask) {
    TraceCall trace("viFlush", vi);
    trace.number("mask", mask, TraceCall::Base::Hex);
    return withSession(trace, vi, [&](Session& session) { return session.flush(mask); });
}

ViStatus _VI_FUNC viSetBuf(ViSession vi, ViUInt16 mask, ViUInt32 size) {
    TraceCall trace("viSetBuf", vi);
    trace.number("mask", mask, TraceCall::Base::Hex).number("size", size);
    return withSession(trace, vi, [&](Session& session) { return session.setBuffer(mask, size); });
}

ViStatus _VI_FUNC viBufWrite(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViPUInt32 retCnt) {
    TraceCall trace("viBufWrite", vi);
    // Cleared before the session is looked up, so the count is 0 even when the handle is wrong.
    if (retCnt) *retCnt = 0;
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        // A null buffer is accepted when the count is 0.
        if (!buf && cnt > 0) return VI_ERROR_USER_BUF;
        std::string_view bytes(reinterpret_cast<const char*>(buf), buf ? cnt : 0);
        trace.written(bytes);
        ViUInt32 written = 0;
        ViStatus s = session.bufferedWrite(bytes, written);
        // Stored whatever the status, so after a failure the caller still learns how many bytes
        // were taken.
        if (retCnt) *retCnt = written;
        return s;
    });
}

ViStatus _VI_FUNC viBufRead(ViSession vi, ViPBuf buf, ViUInt32 cnt, ViPUInt32 retCnt) {
    TraceCall trace("viBufRead", vi);
    trace.number("count", cnt);
    if (retCnt) *retCnt = 0;
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        if (!buf && cnt > 0) return VI_ERROR_USER_BUF;
        // The formatted read buffer is the one viRead drains, so both read alike.
        ViUInt32 got = 0;
        // Filled by the read and passed to the trace with the bytes.
        bool secret = false;
        ViStatus s = session.read(buf, cnt, got, secret);
        if (retCnt) *retCnt = got;
        // Only the `got` bytes are traced, not the whole `cnt`, since the rest of the buffer was
        // not filled by this call.
        trace.read(std::string_view(reinterpret_cast<const char*>(buf), got), secret);
        return s;
    });
}

}  // extern "C"
