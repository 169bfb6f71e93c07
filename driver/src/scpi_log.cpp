// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The SCPI command log: one process-wide file that records every command written by any session.
// Calibration security codes are masked before anything reaches the file.
#include "scpi_log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include <visa.h>

#include "kprx4160_internal.h"
#include "rx/secret_mask.h"

namespace {

// Sessions may write from several threads; the lock keeps the path whole and the entries apart.
std::mutex logMutex;
char scpiLogPath[kprx4160_LOG_PATH_SIZE] = "";
// Each thread's operation reports its own failure, not another session's.
thread_local ViStatus pendingLogFailure = VI_SUCCESS;

ViStatus appendEntry(const char* path, std::string_view line) {
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr) return kprx4160_LOG_OPEN_ERROR;
    std::string entry;
    try {
        entry = rx::maskSecurityCodes(line);
        entry += '\n';
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return kprx4160_ALLOCATION_ERROR;
    }
    if (std::fwrite(entry.data(), 1, entry.size(), file) != entry.size()) {
        std::fclose(file);
        return kprx4160_LOG_WRITE_ERROR;
    }
    if (std::fclose(file) == EOF) return kprx4160_LOG_CLOSE_ERROR;
    return VI_SUCCESS;
}

}  // namespace

namespace kprx4160 {

void logCommand(const ViChar* command, ViUInt32 length) {
    std::lock_guard<std::mutex> lock(logMutex);
    if (scpiLogPath[0] == '\0') return;
    const ViStatus status = appendEntry(scpiLogPath, std::string_view(command, length));
    if (status < VI_SUCCESS && pendingLogFailure == VI_SUCCESS) pendingLogFailure = status;
}

ViStatus takeLogFailure() {
    const ViStatus status = pendingLogFailure;
    pendingLogFailure = VI_SUCCESS;
    return status;
}

bool isLogFailure(ViStatus status) {
    return status == kprx4160_LOG_OPEN_ERROR || status == kprx4160_LOG_WRITE_ERROR ||
           status == kprx4160_LOG_CLOSE_ERROR || status == kprx4160_ALLOCATION_ERROR;
}

void deferLogFailure(ViStatus status) {
    if (pendingLogFailure == VI_SUCCESS) pendingLogFailure = status;
}

}  // namespace kprx4160

extern "C" {

ViStatus _VI_FUNC kprx4160_enableDisableSCPILog(ViInt16 disable, const ViChar path[]) {
    const ViStatus invalid = kprx4160_invalidIntegerRange(disable, 0, 1, VI_ERROR_PARAMETER1);
    if (invalid < VI_SUCCESS) return invalid;
    std::lock_guard<std::mutex> lock(logMutex);
    if (disable == 1) {
        scpiLogPath[0] = '\0';
        return VI_SUCCESS;
    }
    if (path == nullptr) path = "";
    // A path that does not fit is refused whole: a cut path would name some other file.
    const std::size_t length = strnlen(path, sizeof scpiLogPath);
    if (length >= sizeof scpiLogPath) return VI_ERROR_PARAMETER2;
    // A file that cannot be created leaves the log as it was, on its old file or off.
    std::FILE* file = length == 0 ? nullptr : std::fopen(path, "w");
    if (file == nullptr) return kprx4160_LOG_OPEN_ERROR;
    if (std::fclose(file) == EOF) return kprx4160_LOG_CLOSE_ERROR;
    std::memcpy(scpiLogPath, path, length + 1);
    return VI_SUCCESS;
}

}  // extern "C"
