// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The continuous log: while it runs every reading that arrives is appended to its CSV file, which
// is flushed after every fetch, so a crash loses no reading the panel has shown. A file that can
// no longer be written ends the log with a message; the acquisition goes on.

#include <string>
#include <vector>

#include "reading_history.h"

struct UutRecord;

// Starts a log in a new file at `path` with the header block of `uut`; false with `error` set
// when the file cannot be made. A running log is ended first.
bool startReadingLog(const std::string& path, const UutRecord& uut, std::string& error);
void stopReadingLog();
bool readingLogRunning();

// Appends the readings of one fetch, when they came from the logged instrument.
void logNewReadings(const UutRecord& uut, const std::vector<HistoryReading>& readings);
