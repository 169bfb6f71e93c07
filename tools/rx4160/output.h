// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Everything rx4160 prints on stdout goes through here: an aligned table, CSV or JSON.

#include <string>
#include <vector>

#include "cli.h"

namespace rx4160 {

enum class Format { Table, Csv, Json };

Format formatOf(const Invocation& invocation);

struct Cell {
    std::string text;
    bool number = false;  // a JSON number rather than a string
    static Cell of(const std::string& text) { return {text, false}; }
    static Cell of(long value) { return {std::to_string(value), true}; }
    static Cell ofReal(double value);
};

struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
};

// JSON: an array of objects keyed by column, or with `record` the one row as an object.
// Table: the header only when `header` is set (a bare list of values reads better without).
void printTable(const Table& table, Format format, bool record = false, bool header = true);

// Readings: one a line; CSV "reading,unit"; JSON {"function", "unit", "count", "readings"}.
void printReadings(const std::string& function, const std::string& unit,
                   const std::vector<double>& readings, Format format);

}  // namespace rx4160
