// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The command line: a table of commands and a table of options, and one parser over them.

#include <map>
#include <string>
#include <vector>

namespace rx4160 {

struct Invocation;

struct OptionSpec {
    const char* name;   // with its dashes: "--count"
    const char* value;  // placeholder of its value ("N"), or nullptr for a flag
    const char* help;
};

struct CommandSpec {
    const char* name;                   // "measure", or two words: "config save"
    std::vector<const char*> operands;  // placeholders, all required: {"RES", "FILE"}
    std::vector<const char*> options;   // names of the options it takes besides the global ones
    const char* summary;
    const char* details;  // more lines for its --help, or nullptr
    int (*run)(const Invocation&);
};

// Options every command takes.
extern const std::vector<const char*> kGlobalOptions;
const OptionSpec* findOption(const std::string& name);
const std::vector<CommandSpec>& commands();
const std::vector<OptionSpec>& options();

struct Invocation {
    const CommandSpec* command = nullptr;
    std::vector<std::string> operands;
    std::map<std::string, std::string> values;  // option name -> value ("" for a flag)

    bool has(const std::string& option) const { return values.count(option) != 0; }
    std::string value(const std::string& option) const {
        auto found = values.find(option);
        return found == values.end() ? std::string() : found->second;
    }
};

struct Parsed {
    int exitCode = 0;   // non-zero: a usage error, already reported
    bool help = false;  // --help: for `command`, or the whole tool when it is null
    Invocation invocation;
};

Parsed parseCommandLine(int argc, char** argv);

void printToolHelp();
void printCommandHelp(const CommandSpec& command);

}  // namespace rx4160
