// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The bash completion script: it parses, it answers, and it knows every command and option
// that the tool's own help lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tool_run.h"

namespace tools_test {
namespace {

// Runs the completion script in a new bash through popen and compares what it prints. The
// completion function gets its input as bash would give it, through COMP_WORDS and COMP_CWORD, and
// its answer is read from COMPREPLY. One test checks the syntax, one checks fixed examples, and
// the last takes its expectations from the tool's help. The script is wrapped in single quotes, so
// it must not contain one.
std::string shell(const std::string& script) {
    std::string command = "bash -c '" + script + "' 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    return out;
}

// The words bash would offer for the command line `line` (the last word being completed).
std::string complete(const std::string& line) {
    // COMP_CWORD is the index of the last word: "rx4160 mea" has two words and gives 1. The line
    // is parsed as a bash array, so a pair of double quotes in it makes an empty word.
    return shell(std::string("source ") + RX4160_COMPLETION + "; COMP_WORDS=(" + line +
                 "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _rx4160; echo \"${COMPREPLY[*]}\"");
}

TEST(ToolCompletion, TheScriptParses) {
    EXPECT_EQ(shell(std::string("bash -n ") + RX4160_COMPLETION + " && echo ok"), "ok\n");
}

TEST(ToolCompletion, CompletesCommandsOptionsAndValues) {
    struct Case {
        const char* line;
        const char* offered;
    };
    const Case cases[] = {
        {"rx4160 mea", "measure\n"},
        {"rx4160 --timeout 100 st", "status\n"},
        {"rx4160 config \"\"", "save load\n"},
        {"rx4160 measure VXI0::24::INSTR --fu", "--function\n"},
        {"rx4160 measure VXI0::24::INSTR --function volt", "volt_dc volt_ac\n"},
        {"rx4160 measure VXI0::24::INSTR --trigger b", "bus\n"},
        {"rx4160 idn VXI0::24::INSTR --j", "--json\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(complete(c.line), c.offered);
    }
}

TEST(ToolCompletion, KnowsEveryCommandAndOptionOfTheHelp) {
    std::istringstream help(runTool({"--help"}).out);
    std::string line;
    bool inCommands = false;
    std::vector<std::string> commands;
    // Names are taken between the "Commands:" line and the next empty line. They start at column 2
    // and end at the next space, so "  idn ..." gives "idn".
    while (std::getline(help, line)) {
        if (line == "Commands:")
            inCommands = true;
        else if (line.empty())
            inCommands = false;
        else if (inCommands)
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    // Without this check, a changed help layout could leave the list empty and the loop would pass
    // untested.
    ASSERT_GE(commands.size(), 7u);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        EXPECT_NE(complete("rx4160 \"\"").find(command), std::string::npos);
        std::vector<std::string> args = {command};
        if (command == "config") args.push_back("save");
        args.push_back("--help");
        std::string usage = runTool(args).out;
        usage = usage.substr(0, usage.find('\n'));
        // config needs a subcommand before its options, and list takes no resource, so the word
        // RES is left out for it.
        std::string prefix = command == "config" ? "rx4160 config save RES" : "rx4160 " + command;
        std::string offered = complete(prefix + (command == "list" ? "" : " RES") + " --");
        for (std::size_t at = usage.find("[--"); at != std::string::npos;
             at = usage.find("[--", at + 1)) {
            // The position is that of the bracket, so "[--csv]" at 0 with its end at 6 gives 5
            // characters, "--csv".
            std::string option = usage.substr(at + 1, usage.find_first_of(" ]", at) - at - 1);
            EXPECT_NE(offered.find(option), std::string::npos) << option << " in " << offered;
        }
    }
}

}  // namespace
}  // namespace tools_test
