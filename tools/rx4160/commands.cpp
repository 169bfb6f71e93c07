// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "commands.h"

#include <cstdio>

namespace rx4160 {

// Describes the command line as data and prints the help from it. commands() holds one entry per
// command with its operands, option names, texts and the function that runs it; options() holds
// what each option takes and means. The two are joined by the option's name, which findOption
// looks up while the help is printed. The options listed here belong to every command, so no
// command's own list repeats them.
const std::vector<const char*> kGlobalOptions = {"--trace", "--timeout", "--help"};

// Built at the first call and kept until the program ends, so pointers into it from findOption
// stay valid. A null second field marks an option that takes no value; otherwise it is the
// placeholder shown in the help.
const std::vector<OptionSpec>& options() {
    static const std::vector<OptionSpec> table = {
        {"--trace", "FILE", "append one line per VISA call to FILE (the project's VISA library)"},
        {"--timeout", "MS", "I/O time-out in milliseconds, 1 to 3600000 (default 5000)"},
        {"--help", nullptr, "show the help of the command"},
        {"--csv", nullptr, "comma-separated values with a header line"},
        {"--json", nullptr, "JSON"},
        {"--function", "F", "volt_dc (default), volt_ac, curr_dc, curr_ac, res or fres"},
        {"--range", "R", "range in V, A or ohm, or auto (default auto)"},
        {"--nplc", "N", "integration time in power-line cycles, 0.03 to 100 (default 1)"},
        {"--count", "N", "readings to take, 1 to 20000 (default 1)"},
        {"--trigger", "SRC", "imm (default), bus (sent by rx4160), ext, hold, ttlt0 ... ttlt7"},
    };
    return table;
}

// Compares the whole name, dashes included and case-sensitive: "--csv" is found, "csv" is not.
// Returns null for an unknown name.
const OptionSpec* findOption(const std::string& name) {
    for (const OptionSpec& o : options()) {
        if (name == o.name) return &o;
    }
    return nullptr;
}

// The fields are name, operands, options, summary, details and run function. The order of the
// operands is a contract with that function, which reads them by position: runScpi takes RES from
// operands[0] and CMD from operands[1]. The order of the entries is the order in the tool's help.
const std::vector<CommandSpec>& commands() {
    static const std::vector<CommandSpec> table = {
        {"list",
         {},
         {"--csv", "--json"},
         "list the RX4160A multimeters of the VXI system",
         "Columns: resource, slot, model, serial (from *IDN?). The instruments are not reset.",
         runList},
        {"idn",
         {"RES"},
         {"--csv", "--json"},
         "print the identification of the instrument",
         "Fields: manufacturer, model, serial, firmware.",
         runIdn},
        {"measure",
         {"RES"},
         {"--function", "--range", "--nplc", "--count", "--trigger", "--csv", "--json"},
         "configure, take readings and print them",
         "One reading a line on stdout; a progress bar on stderr when it is a terminal.\n"
         "With --trigger bus rx4160 sends the bus trigger itself; with ext, hold or ttltN it\n"
         "waits for the trigger up to the time-out.",
         runMeasure},
        {"scpi",
         {"RES", "CMD"},
         {},
         "send a command; print the reply when it is a query",
         "CMD is a query when a header of it ends in '?' outside strings and blocks; only\n"
         "then is a reply read. Prints at most one line of reply (1023 characters).",
         runScpi},
        {"status",
         {"RES"},
         {"--csv", "--json"},
         "print the status registers, decoded",
         "Reading the standard event status register clears it.",
         runStatus},
        {"errors",
         {"RES"},
         {"--csv", "--json"},
         "read and print the instrument's error queue",
         "Reads until the queue is empty; prints nothing when it was empty.",
         runErrors},
        {"config save",
         {"RES", "FILE"},
         {},
         "save every setting to FILE as JSON",
         "FILE is written whole or not at all; - is stdout. The keys are listed in\n"
         "tools/README.md and rx4160(1).",
         runConfigSave},
        {"config load",
         {"RES", "FILE"},
         {},
         "restore the settings of FILE and verify them",
         "Sets each setting in FILE, then reads every one back; a difference is reported and\n"
         "ends with exit code 1. Keys missing from FILE are left as they are.",
         runConfigLoad},
    };
    return table;
}

namespace {

// Repeats the values of the Exit enum as text for both kinds of help, so a change to the enum has
// to be made here too.
const char kExitCodes[] =
    "Exit codes:\n"
    "  0  success\n"
    "  1  config load: a setting read back differs from the file\n"
    "  2  usage error: bad command, option or value\n"
    "  3  instrument error: the instrument reported an error, or is not an RX4160A\n"
    "  4  I/O error: time-out, lost connection, resource not found\n"
    "  5  file error: a file cannot be read or written, or is not a valid configuration\n";

// Builds the usage line from the tables: idn gives "rx4160 idn RES [--csv] [--json]", and an
// option with a value appears as "[--range R]". The options of every command are left out.
std::string synopsis(const CommandSpec& command) {
    std::string text = std::string("rx4160 ") + command.name;
    for (const char* operand : command.operands) text += std::string(" ") + operand;
    for (const char* name : command.options) {
        // The result is used without a null test, so each name in a command's option list must
        // have an entry in options(); the same holds for printOption.
        const OptionSpec* option = findOption(name);
        text += std::string(" [") + name + (option->value ? std::string(" ") + option->value : "") +
                "]";
    }
    return text;
}

// Name and placeholder are joined first so that they are padded as one column of 18 characters. A
// longer text would not be cut but would push its help text to the right.
void printOption(const char* name) {
    const OptionSpec* option = findOption(name);
    std::string left = std::string(name) + (option->value ? std::string(" ") + option->value : "");
    std::printf("  %-18s %s\n", left.c_str(), option->help);
}

}  // namespace

void printToolHelp() {
    std::printf(
        "Usage: rx4160 [--trace FILE] [--timeout MS] COMMAND [ARGUMENTS]\n\n"
        "Operates an RX4160A multimeter through its driver. RES is a VISA resource name\n"
        "such as VXI0::24::INSTR, TCPIP0::host::inst0::INSTR or "
        "TCPIP0::host::5025::SOCKET.\n\nCommands:\n");
    // The commands come straight from the table, so a new entry there shows up here without
    // further work.
    for (const CommandSpec& command : commands()) {
        std::printf("  %-12s %s\n", command.name, command.summary);
    }
    std::printf("\nOptions of every command:\n");
    for (const char* name : kGlobalOptions) printOption(name);
    std::printf("\n%s\n'rx4160 COMMAND --help' describes a command.\n", kExitCodes);
}

// The format adds the full stop after the summary, so summaries in the table are written without
// one. The details bring their own punctuation and may be null, in which case they are skipped.
void printCommandHelp(const CommandSpec& command) {
    std::printf("Usage: %s\n\n%s.\n", synopsis(command).c_str(), command.summary);
    if (command.details) std::printf("%s\n", command.details);
    std::printf("\nOptions:\n");
    for (const char* name : command.options) printOption(name);
    // The heading is never left without entries: for scpi, which has no options of its own, these
    // still follow.
    for (const char* name : kGlobalOptions) printOption(name);
    std::printf("\n%s", kExitCodes);
}

}  // namespace rx4160
