// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "data_menu.h"

#include <string>

#include <userint.h>

#include "instrument_table.h"
#include "reading_export.h"
#include "reading_history.h"
#include "reading_log.h"

namespace {

constexpr const char* kFileTypes = "CSV files (*.csv);;JSON files (*.json)";
// Logging offers CSV alone because logToFile, unlike saveReadings, does not choose a format from
// the path's ending.
constexpr const char* kLogTypes = "CSV files (*.csv)";

// The size test must come first: for a text shorter than the ending the subtraction would wrap
// round and compare would throw std::out_of_range.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The path the operator chose; empty when cancelled or refused (told).
std::string chosenPath(const char* title, const char* defaultName, const char* types) {
    char path[4096] = "";
    const int result = FileSelectPopup(title, defaultName, types, path);
    // A path that does not fit is reported here, so callers treat the empty result like a cancel
    // and stop without a second popup.
    if (result == UIETextTruncated) MessagePopup(title, "The path is too long.");
    return result == 0 ? std::string(path) : std::string();
}

}  // namespace

void saveReadings(int, int, void*, int) {
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) {
        MessagePopup("Save readings", "No instrument is open.");
        return;
    }
    const std::string path = chosenPath("Save readings", "readings.csv", kFileTypes);
    if (path.empty()) return;
    const ReadingHistory& history = historyOf(uut->rsrcName);
    const SettingLines settings = recordSettings(*uut);
    // The path's ending alone decides the format, and case counts: "run.json" gets JSON, while
    // "run.JSON" or "run.txt" gets CSV.
    const std::string text = endsWith(path, ".json") ? jsonText(settings, history.readings())
                                                     : csvText(settings, history.readings());
    std::string error;
    if (!writeTextFile(path, text, error)) {
        MessagePopup("Save readings", (path + " cannot be written: " + error).c_str());
    }
}

void copyReadings(int, int, void*, int) {
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    // The temporary text lives until the end of this statement, so the pointer is valid only
    // during the call.
    ClipboardPutText(tabText(historyOf(uut->rsrcName).readings()).c_str());
}

void logToFile(int, int, void*, int) {
    // Tested before the instrument, so that a running log can be ended even when there is no
    // current record.
    if (readingLogRunning()) {
        stopReadingLog();
        return;
    }
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) {
        MessagePopup("Log to file", "No instrument is open.");
        return;
    }
    const std::string path = chosenPath("Log to file", "log.csv", kLogTypes);
    if (path.empty()) return;
    std::string error;
    if (!startReadingLog(path, *uut, error)) {
        MessagePopup("Log to file", (path + " cannot be written: " + error).c_str());
    }
}

// The names are plain strings, so the compiler does not notice when a renamed function and its
// text differ.
void registerDataMenuCallbacks() {
    RegisterCallback("saveReadings", saveReadings);
    RegisterCallback("copyReadings", copyReadings);
    RegisterCallback("logToFile", logToFile);
}
