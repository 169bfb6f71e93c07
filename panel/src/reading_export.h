// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Readings written out with what they were taken with: the instrument's identity and every
// setting in force, then the readings, each with its number, its time and its overload flag.
// CSV has a header block of "# key: value" lines and then columns; JSON one object. Values keep
// the full scientific form, so that reading a file back gives the readings the instrument gave.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "reading_history.h"

struct UutRecord;

using SettingLines = std::vector<std::pair<std::string, std::string>>;

// Identity and settings of the record, in a fixed order.
SettingLines recordSettings(const UutRecord& uut);

// "2026-12-21T15:04:05.123456Z".
std::string isoTime(double secondsSinceEpoch);

// The column line of the CSV form, and one reading's line (both ending in a line feed).
const char* csvColumns();
std::string csvLine(const HistoryReading& reading);

// The whole file in each form.
std::string csvText(const SettingLines& settings, const std::deque<HistoryReading>& readings);
std::string jsonText(const SettingLines& settings, const std::deque<HistoryReading>& readings);
// Tab-separated, a line of column names first: for pasting into a spreadsheet.
std::string tabText(const std::deque<HistoryReading>& readings);

// Writes `text` to `path` as a whole; false with `error` set when it cannot.
bool writeTextFile(const std::string& path, const std::string& text, std::string& error);
