// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "reading_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <Rxpanel.h>
#include <userint.h>

#include "main_panel_display.h"
#include "reading_export.h"
#include "uut_record.h"

namespace {

// Holds the state of the one log that can run at a time; an open file means that it is running.
// startReadingLog() writes the settings header and then fills this state, logNewReadings() appends
// and flushes each fetch, and stopReadingLog() closes the file, clears the state and unchecks the
// menu item. A write failure takes the same path through stopReadingLog().
struct ReadingLog {
    std::FILE* file = nullptr;
    std::string path;
    std::string instrument;
};

ReadingLog log;

bool writeAll(std::FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

void showLogging(bool on) { SetMenuBarAttribute(menuBarHandle, MENUBAR_LOG, ATTR_CHECKED, on); }

}  // namespace

bool startReadingLog(const std::string& path, const UutRecord& uut, std::string& error) {
    // The earlier log is over even if the new file cannot be opened.
    stopReadingLog();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    std::string header;
    for (const auto& [key, value] : recordSettings(uut)) header += "# " + key + ": " + value + "\n";
    header += csvColumns();
    // Flushed with the first readings: until then a crash loses no reading.
    if (!writeAll(file, header)) {
        error = std::strerror(errno);
        std::fclose(file);
        return false;
    }
    log = {file, path, uut.rsrcName};
    showLogging(true);
    return true;
}

void stopReadingLog() {
    if (log.file != nullptr) std::fclose(log.file);
    log = {};
    showLogging(false);
}

bool readingLogRunning() { return log.file != nullptr; }

void logNewReadings(const UutRecord& uut, const std::vector<HistoryReading>& readings) {
    // Readings of another open instrument are passed over, so the file matches its header.
    if (log.file == nullptr || log.instrument != uut.rsrcName) return;
    std::string lines;
    for (const HistoryReading& reading : readings) lines += csvLine(reading);
    if (writeAll(log.file, lines) && std::fflush(log.file) == 0) return;
    // Taken before stopReadingLog(), whose fclose() may change errno.
    const std::string reason = std::strerror(errno);
    const std::string message = "The log file " + log.path + " cannot be written (" + reason +
                                "). Logging has stopped; the acquisition goes on.";
    stopReadingLog();
    MessagePopup("Logging stopped", message.c_str());
}
