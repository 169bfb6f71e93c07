// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The command line itself: help, and every kind of bad argument refused with exit code 2 before
// any instrument is reached.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace tools_test {
namespace {

// Starts the tool with good and bad command lines and checks the exit code and which stream
// carries the text: help goes to stdout with code 0, a refusal to stderr with code 2. Messages are
// matched by a telling part, so their wording may change around it. The refusals are one table,
// where a new kind of bad argument is one more row. No run here sets up a simulated system.
TEST(ToolUsage, HelpListsEveryCommandAndTheExitCodes) {
    ToolResult r = runTool({"--help"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* word : {"list", "idn", "measure", "scpi", "status", "errors", "config save",
                             "config load", "--trace", "--timeout"}) {
        // The word may stand anywhere in the help text.
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
    // Number, two blanks and the first word are matched together, so this also fixes how the list
    // is laid out.
    for (const char* code : {"0  success", "2  usage", "3  instrument", "4  I/O", "5  file"}) {
        EXPECT_NE(r.out.find(code), std::string::npos) << code;
    }
}

TEST(ToolUsage, EachCommandHasItsOwnHelp) {
    // Help is asked for in two ways: with --help after the command, or with the word help in front
    // of it.
    const std::vector<std::vector<std::string>> forms = {
        {"list", "--help"},           {"idn", "--help"},         {"measure", "--help"},
        {"scpi", "--help"},           {"status", "--help"},      {"errors", "--help"},
        {"config", "save", "--help"}, {"help", "config", "load"}};
    for (const auto& args : forms) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        ToolResult r = runTool(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The line must open the output. For the help form the command is the second word, so
        // {"help", "config", "load"} expects a text starting with "Usage: rx4160 config". The
        // sub-command after config is not compared.
        EXPECT_EQ(r.out.rfind("Usage: rx4160 " + (args[0] == "help" ? args[1] : args[0]), 0), 0u)
            << r.out;
        EXPECT_NE(r.out.find("Exit codes"), std::string::npos);
    }
    // Shows that the text belongs to the command: --nplc is an option of measure.
    EXPECT_NE(runTool({"measure", "--help"}).out.find("--nplc N"), std::string::npos);
}

TEST(ToolUsage, BadArgumentsAreUsageErrorsThatSayWhatIsWrong) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    // Several rows sit just outside a limit: a count of 0 and one of 20001, one more than the full
    // reading memory takes. In 5x the leading digit must not pass for the number, and 1100 letters
    // exceed the longest scpi command. The two rows about other commands' options and flags show
    // that an option is judged by the command it is given to. A malformed name says "cannot open",
    // as a failed connection does, but ends with code 2, where the connection ends with 4.
    const Case cases[] = {
        {"no command", {}, "no command given"},
        {"unknown command", {"frobnicate"}, "unknown command frobnicate"},
        {"unknown option before the command", {"--fast", "list"}, "unknown option --fast"},
        {"unknown option", {"idn", "VXI0::24::INSTR", "--fast"}, "unknown option --fast"},
        {"option of another command",
         {"idn", "VXI0::24::INSTR", "--count", "3"},
         "unknown option --count"},
        {"missing operand", {"idn"}, "idn takes RES"},
        {"extra operand", {"status", "VXI0::24::INSTR", "more"}, "status takes RES"},
        {"config without file",
         {"config", "save", "VXI0::24::INSTR"},
         "config save takes RES FILE"},
        {"config without sub-command", {"config"}, "config takes save or load"},
        {"config with another word",
         {"config", "show", "VXI0::24::INSTR"},
         "unknown command config show"},
        {"value missing", {"measure", "VXI0::24::INSTR", "--count"}, "--count needs a value N"},
        {"value on a flag", {"list", "--csv=yes"}, "--csv takes no value"},
        {"two formats", {"list", "--csv", "--json"}, "exclude each other"},
        {"count zero", {"measure", "VXI0::24::INSTR", "--count", "0"}, "--count must be"},
        {"count beyond the reading memory",
         {"measure", "VXI0::24::INSTR", "--count=20001"},
         "--count must be"},
        {"count not a number", {"measure", "VXI0::24::INSTR", "--count", "5x"}, "--count must be"},
        {"nplc out of range", {"measure", "VXI0::24::INSTR", "--nplc", "1000"}, "--nplc must be"},
        {"range negative", {"measure", "VXI0::24::INSTR", "--range", "-1"}, "--range must be"},
        {"unknown function",
         {"measure", "VXI0::24::INSTR", "--function", "ohms"},
         "--function must be one of"},
        {"unknown trigger",
         {"measure", "VXI0::24::INSTR", "--trigger", "now"},
         "--trigger must be one of"},
        {"time-out zero", {"--timeout", "0", "idn", "VXI0::24::INSTR"}, "--timeout must be"},
        {"time-out not a number",
         {"idn", "VXI0::24::INSTR", "--timeout", "soon"},
         "--timeout must be"},
        {"empty trace path", {"idn", "VXI0::24::INSTR", "--trace="}, "--trace needs a file name"},
        {"empty scpi command", {"scpi", "VXI0::24::INSTR", ""}, "the command is empty"},
        {"scpi command too long",
         {"scpi", "VXI0::24::INSTR", std::string(1100, 'A')},
         "longer than"},
        {"malformed resource name", {"idn", "no such thing"}, "cannot open no such thing"},
    };
    for (const Case& c : cases) {
        // Names the row in any failure below, since the checks themselves are the same for each.
        SCOPED_TRACE(c.name);
        ToolResult r = runTool(c.args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // A part of the message is enough: "longer than" leaves the limit itself out of the test.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The complaint belongs on stderr alone, so that a script which captures stdout does not
        // take it for data.
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace tools_test
