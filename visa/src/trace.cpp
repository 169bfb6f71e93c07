// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "trace.h"

#include <rx/c_escape.h>
#include <rx/secret_mask.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace visa {
namespace {

// Bytes shown per argument; the rest is counted, not written, so a large transfer cannot blow
// up the trace.
constexpr std::size_t kMaxTracedBytes = 4096;

// The mutex guards both the file and the path, and is held for a whole line so that lines from
// several threads do not mix.
struct TraceFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
};

TraceFile& traceFile() {
    static TraceFile* f = new TraceFile;  // outlives sessions closed during static destruction
    return *f;
}

}  // namespace

// Relaxed access is enough, because the flag only saves work: Trace::write checks the file again
// under the mutex.
std::atomic<bool> Trace::enabled_{false};

void Trace::configureFromEnvironment() {
    const char* env = std::getenv("RXVISA_TRACE");
    std::string path = env ? env : "";
    TraceFile& t = traceFile();
    std::lock_guard<std::mutex> guard(t.mutex);
    // An unchanged path keeps its open file. If the file failed to open or was closed after a
    // write error, the same path is tried again.
    if (path == t.path && (t.file || path.empty())) return;
    if (t.file) std::fclose(t.file);
    t.file = nullptr;
    t.path = path;
    if (!path.empty()) {
        t.file = std::fopen(path.c_str(), "a");
        if (!t.file)
            std::fprintf(stderr, "rxvisa: cannot open the trace file %s; tracing is off\n",
                         path.c_str());
    }
    enabled_.store(t.file != nullptr, std::memory_order_relaxed);
}

void Trace::write(const std::string& line) {
    TraceFile& t = traceFile();
    std::lock_guard<std::mutex> guard(t.mutex);
    if (!t.file) return;
    // Flushing after each line hands it to the system at once, so a later crash of the process
    // does not lose it.
    if (std::fputs(line.c_str(), t.file) < 0 || std::fflush(t.file) != 0) {
        // A full disk or a vanished file ends the trace, never the I/O.
        std::fclose(t.file);
        t.file = nullptr;
        enabled_.store(false, std::memory_order_relaxed);
    }
}

// Takes two clocks: the steady one measures the duration, unaffected by changes of the system
// time, and the system one gives the UTC stamp.
void TraceCall::begin(const char* operation, ViObject object) {
    line_ = std::make_unique<Line>();
    line_->start = std::chrono::steady_clock::now();
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps the part below one second: 12345678 microseconds give 345678, printed
    // after the seconds as .345678.
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char head[96];
    std::snprintf(head, sizeof head, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ 0x%08x %s(",
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<long long>(micros), static_cast<unsigned>(object), operation);
    line_->text = head;
}

void TraceCall::separator() {
    if (!line_->firstArgument) line_->text += ", ";
    line_->firstArgument = false;
}

// The limit counts raw bytes, before escaping makes them longer. Of 5000 bytes, 4096 are shown,
// followed by "(904 more bytes)".
void TraceCall::quoted(std::string_view bytes) {
    std::string& text = line_->text;
    text += '"';
    rx::appendCEscaped(text, bytes.substr(0, kMaxTracedBytes));
    text += '"';
    if (bytes.size() > kMaxTracedBytes)
        text += " (" + std::to_string(bytes.size() - kMaxTracedBytes) + " more bytes)";
}

void TraceCall::appendNumber(const char* name, unsigned long long value, Base base) {
    separator();
    char buf[64];
    std::snprintf(buf, sizeof buf, base == Base::Hex ? "%s=0x%llx" : "%s=%llu", name, value);
    line_->text += buf;
}

// Masks the whole text before quoted() cuts it, so a code that straddles the limit is still
// recognised.
void TraceCall::appendWritten(std::string_view bytes) {
    separator();
    quoted(rx::maskSecurityCodes(bytes));
}

// A secret reply becomes one mask character per byte, so the trace still shows its length.
void TraceCall::appendRead(std::string_view bytes, bool secret) {
    separator();
    if (secret)
        quoted(std::string(bytes.size(), rx::kMaskChar));
    else
        quoted(bytes);
}

void TraceCall::appendText(const char* name, std::string_view value) {
    separator();
    line_->text += name;
    line_->text += '=';
    quoted(value);
}

void TraceCall::appendFormat(const char* name, const char* format) {
    appendText(name, rx::maskSecurityCodes(format ? format : ""));
}

// Needs the line that begin() made, which finish() checks. Call it once per traced call: line_ is
// kept, so a second call would write the line again with another tail.
ViStatus TraceCall::end(ViStatus status) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - line_->start)
                      .count();
    char tail[64];
    std::snprintf(tail, sizeof tail, ") -> 0x%08x %lldus\n", static_cast<unsigned>(status),
                  static_cast<long long>(micros));
    line_->text += tail;
    Trace::write(line_->text);
    return status;
}

}  // namespace visa
