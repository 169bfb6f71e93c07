// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "json.h"
#include "numbers.h"

namespace rx4160 {
namespace {

// Renders tables and readings as JSON, CSV or aligned text. formatOf picks the format; printTable
// builds the whole output in one string and writes it to stdout in one go, with csvField and
// jsonRow converting a single field or row. printReadings builds its own JSON object, but for the
// other formats it fills a Table of one or two columns and hands it to printTable.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    // Quotes inside are doubled: a"b comes out as "a""b".
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

JsonValue jsonRow(const Table& table, const std::vector<Cell>& row) {
    JsonValue object = JsonValue::object();
    // Stops at the shorter of the two, so a short row just lacks its last keys.
    for (std::size_t i = 0; i < table.columns.size() && i < row.size(); ++i) {
        const Cell& cell = row[i];
        object.add(table.columns[i], cell.number
                                         ? JsonValue::of(std::strtod(cell.text.c_str(), nullptr))
                                         : JsonValue::of(cell.text));
    }
    return object;
}

}  // namespace

Format formatOf(const Invocation& invocation) {
    // With both options given, JSON wins.
    if (invocation.has("--json")) return Format::Json;
    if (invocation.has("--csv")) return Format::Csv;
    return Format::Table;
}

Cell Cell::ofReal(double value) { return {formatReal(value), true}; }

void printTable(const Table& table, Format format, bool record, bool header) {
    std::string out;
    switch (format) {
        case Format::Json: {
            if (record) {
                out = writeJson(table.rows.empty() ? JsonValue::object()
                                                   : jsonRow(table, table.rows[0]));
                break;
            }
            JsonValue array = JsonValue::array();
            for (const auto& row : table.rows) array.items.push_back(jsonRow(table, row));
            out = writeJson(array);
            break;
        }
        case Format::Csv: {
            auto line = [&](const std::vector<std::string>& fields) {
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    out += (i ? "," : "") + csvField(fields[i]);
                }
                out += "\n";
            };
            // CSV gets its column line whatever header says, so printReadings, which passes false,
            // still starts with "reading,unit".
            line(table.columns);
            for (const auto& row : table.rows) {
                std::vector<std::string> fields;
                for (const Cell& cell : row) fields.push_back(cell.text);
                line(fields);
            }
            break;
        }
        case Format::Table: {
            // The widths take in each cell, and the column names only if they are printed, so the
            // subtraction below cannot wrap round.
            std::vector<std::size_t> width(table.columns.size(), 0);
            for (std::size_t i = 0; i < width.size(); ++i) {
                if (header) width[i] = table.columns[i].size();
                for (const auto& row : table.rows) {
                    if (i < row.size()) width[i] = std::max(width[i], row[i].text.size());
                }
            }
            auto line = [&](const std::vector<std::string>& fields) {
                std::string text;
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    text += fields[i];
                    // The last field is not padded, so lines gain no trailing blanks. In a column
                    // 6 wide, "abc" gets 3 + 2 blanks.
                    if (i + 1 < fields.size())
                        text += std::string(width[i] - fields[i].size() + 2, ' ');
                }
                out += text + "\n";
            };
            if (header) line(table.columns);
            for (const auto& row : table.rows) {
                std::vector<std::string> fields;
                for (const Cell& cell : row) fields.push_back(cell.text);
                line(fields);
            }
            break;
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

void printReadings(const std::string& function, const std::string& unit,
                   const std::vector<double>& readings, Format format) {
    if (format == Format::Json) {
        JsonValue object = JsonValue::object();
        object.add("function", JsonValue::of(function));
        object.add("unit", JsonValue::of(unit));
        object.add("count", JsonValue::of(static_cast<double>(readings.size())));
        JsonValue values = JsonValue::array();
        // The doubles go in unrounded and jsonNumber keeps them exact, whereas the other formats
        // pass through Cell::ofReal and its ten digits.
        for (double r : readings) values.items.push_back(JsonValue::of(r));
        object.add("readings", std::move(values));
        std::string out = writeJson(object);
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        return;
    }
    Table table{{"reading", "unit"}, {}};
    for (double r : readings) {
        table.rows.push_back({Cell::ofReal(r), Cell::of(unit)});
        // Aligned output shows bare values: the unit cell goes here and the unit column after the
        // loop, which keeps rows and columns matched.
        if (format == Format::Table) table.rows.back().pop_back();
    }
    if (format == Format::Table) table.columns.pop_back();
    printTable(table, format, false, false);
}

}  // namespace rx4160
