// Copyright the RX4160A project contributors; licensed under the MIT licence.
// measure against the in-process simulated instrument with exact (noise-free) inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tool_run.h"

namespace tools_test {
namespace {

// Runs the measure command on instruments described in a SystemFile, whose path reaches the tool
// through the environment, and checks what it prints as plain lines, CSV, JSON and a progress bar.
// With the noise set to 0 the expected readings follow from the description itself. The SystemFile
// must outlive the runs that use it, because its destructor removes the file. Tests about refused
// or endless measurements describe no instrument of their own.
const char kExactInputs[] =
    "VXI0::24::INSTR rx4160 noise=0 volt_dc=1.234567 volt_ac=0.5 curr_dc=0.0125 res=4700 "
    "fres=99.5 time_scale=100\n";

// Readings are quantised to the resolution: they agree with the input to a few counts.
void expectReadings(const std::string& out, double value, int count) {
    // Each line has to begin with a number: std::stod throws on a header or an empty line, which
    // fails the test.
    std::istringstream lines(out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        // The tolerance is relative: 4700 may be off by 0.47 and 0.0125 by 0.00000125. An expected
        // value of 0 would allow no deviation at all.
        EXPECT_NEAR(std::stod(line), value, std::fabs(value) * 1e-4) << line;
    }
    EXPECT_EQ(n, count) << out;
}

TEST(ToolMeasure, TakesTheReadingsOfEachFunction) {
    SystemFile system(kExactInputs);
    struct Case {
        std::vector<std::string> options;
        double value;
        int count;
    };
    // The first row gives no options, so it pins the defaults: one reading of volt_dc. The others
    // also cover a function name in capitals, a range left to the instrument, a bus trigger, and a
    // value joined to its option with an equals sign.
    const Case cases[] = {
        {{}, 1.234567, 1},
        {{"--count", "3", "--range", "10"}, 1.234567, 3},
        {{"--function", "volt_ac", "--range", "1"}, 0.5, 1},
        {{"--function", "CURR_DC", "--nplc", "10"}, 0.0125, 1},
        {{"--function", "res", "--range", "auto", "--trigger", "bus"}, 4700, 1},
        {{"--function", "fres", "--count=2"}, 99.5, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"measure", "VXI0::24::INSTR"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Without this a failure inside the loop would not say which options were in use.
        SCOPED_TRACE(::testing::PrintToString(c.options));
        ToolResult r = runTool(args, {system.env()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        expectReadings(r.out, c.value, c.count);
        EXPECT_EQ(r.err, "");  // no progress bar when stderr is no terminal
    }
    // The range is given with an exponent here, so that form has to be accepted as well.
    ToolResult csv =
        runTool({"measure", "VXI0::24::INSTR", "--function", "res", "--range", "1e4", "--csv"},
                {system.env()});
    EXPECT_EQ(csv.out.rfind("reading,unit\n", 0), 0u) << csv.out;
    EXPECT_NE(csv.out.find(",ohm\n"), std::string::npos) << csv.out;
}

TEST(ToolMeasure, JsonHoldsFunctionUnitAndEveryReading) {
    SystemFile system("VXI0::24::INSTR rx4160 noise=0 volt_dc=0\n");
    ToolResult r =
        runTool({"measure", "VXI0::24::INSTR", "--count", "2", "--json"}, {system.env()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole text is compared, so key order, indentation and the final line feed are part of
    // the contract. An input of exactly 0 makes each reading print as a bare 0.
    EXPECT_EQ(r.out,
              "{\n  \"function\": \"volt_dc\",\n  \"unit\": \"V\",\n  \"count\": 2,\n"
              "  \"readings\": [\n    0,\n    0\n  ]\n}\n");
}

TEST(ToolMeasure, ARangeOutsideTheFunctionsRangesIsAUsageError) {
    // The limit depends on the function: 5 is refused for curr_dc, while the volt_dc case above
    // takes a range of 10.
    ToolResult r = runTool({"measure", "VXI0::24::INSTR", "--function", "curr_dc", "--range", "5"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--range 5 is outside the ranges of curr_dc"), std::string::npos) << r.err;
}

TEST(ToolMeasure, ATriggerThatNeverComesEndsWithinTheTimeout) {
    ToolResult r = runTool({"--timeout", "500", "measure", "VXI0::24::INSTR", "--trigger", "hold"});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.err.find("did not complete in time"), std::string::npos) << r.err;
    // The time-out is 0.5 s; the rest allows for starting the process and giving up.
    EXPECT_LT(r.seconds, 3.0);
}

TEST(ToolMeasure, TheWholeReadingMemoryComesBack) {
    SystemFile system("VXI0::24::INSTR rx4160 noise=0 volt_dc=2.5 time_scale=1000000\n");
    // 20000 is the largest count the command line takes; the usage test has 20001 refused. The
    // high time_scale keeps the run short.
    ToolResult r =
        runTool({"measure", "VXI0::24::INSTR", "--count", "20000", "--nplc", "0.03", "--csv"},
                {system.env()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 20000 readings and the CSV header.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 20001);
}

TEST(ToolMeasure, DrawsAProgressBarOnATerminalOnly) {
    // 120 samples of one power-line cycle: two seconds of instrument time, 0.4 s at this scale.
    SystemFile system("VXI0::24::INSTR rx4160 noise=0 volt_dc=1 time_scale=5\n");
    // script runs the command on a pseudo-terminal, so the tool finds a terminal where a pipe
    // would hide the bar. With -e it passes on the command's exit code, and /dev/null takes the
    // typescript. The NAME=VALUE text in front of the tool sets the variable for that command.
    std::string command = "script -qec '" + system.env() + " " + RX4160_TOOL +
                          " measure VXI0::24::INSTR --count 120' /dev/null";
    std::string terminal;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) terminal.append(buffer, n);
    // pclose returns the wait status of the shell, so 0 also means that the tool itself succeeded.
    EXPECT_EQ(::pclose(pipe), 0) << terminal;
    EXPECT_NE(terminal.find("] "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("% measuring"), std::string::npos) << terminal;
    // The bar is wiped before the readings, which are all there.
    std::size_t lastBar = terminal.rfind("measuring");
    // Output and bar arrive mixed in one stream. Counting line ends from the last bar on gives 120
    // only if no bar was drawn after the first reading; the carriage returns a terminal adds do
    // not disturb the count.
    EXPECT_EQ(
        std::count(terminal.begin() + static_cast<std::ptrdiff_t>(lastBar), terminal.end(), '\n'),
        120);
}

}  // namespace
}  // namespace tools_test
