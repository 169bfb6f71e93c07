// Copyright the RX4160A project contributors; licensed under the MIT licence.
// config save and load against rx4160-sim, whose instrument keeps its settings between runs.
#include <gtest/gtest.h>

#include "sim_server.h"
#include "tool_run.h"

namespace tools_test {
namespace {

// A setting of almost every group away from its value after *RST.
const char kChanges[] =
    "FUNC 'RES';:VOLT:RANG 10;:VOLT:NPLC 10;:RES:RANG 2000;:CURR:AC:RANG 0.1;"
    ":TRIG:SOUR BUS;:TRIG:COUN 3;:TRIG:DEL 0.25;:TRIG:SLOP POS;:TRIG:BUFF ON;"
    ":SAMP:COUN 7;:SAMP:SOUR TIM;:SAMP:TIM 0.5;:OUTP:TTLT3 ON;:OUTP:TTLT:POL POS;"
    ":CALC:FUNC LIM;:CALC:LIM:LOW -1.5;:CALC:LIM:UPP 2.25;:CALC:LIM:UPP:TTLT 5;:CALC:STAT ON;"
    ":MATH:FACT 2.5;:MATH:OFFS 0.125;:MATH ON;:BAND:DET 200;:INP:SOUR B;:FORM:OVER UNIP;"
    ":TRAC:FEED REG;:RANG:DEL 0.01;:CAL:LFR 50;*SRE 16;*ESE 60;:STAT:OPER:ENAB 32";

// Each test gets a new fixture and so its own server, which lives until the test ends. Settings
// sent by one tool run can therefore be read back by the next run in the same test, but do not
// reach other tests.
class ToolConfig : public ::testing::Test {
  protected:
    ToolResult run(const std::vector<std::string>& args) { return runTool(args); }
    std::string resource() const { return server_.socketResource(); }
    // Returns the text of a fresh save and removes the file. A failed save is recorded without
    // ending the test, so callers still get whatever text could be read.
    std::string save() {
        std::string file = tempPath("saved.json");
        ToolResult r = run({"config", "save", resource(), file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::string text = readText(file);
        std::remove(file.c_str());
        return text;
    }
    std::string query(const std::string& q) { return run({"scpi", resource(), q}).out; }
    // A configuration file of the given settings members.
    std::string file(const std::string& members) {
        std::string path = tempPath("load.json");
        writeText(path, "{\"format\": \"rx4160-config\", \"version\": 1, \"settings\": {" +
                            members + "}}");
        // The file must outlast the tool run that the caller starts, so its removal is left to
        // TearDown.
        files_.push_back(path);
        return path;
    }
    // Runs even when a failed ASSERT has ended the test early, so the listed files are removed in
    // that case too.
    void TearDown() override {
        for (const std::string& f : files_) std::remove(f.c_str());
    }

    net_test::SimServer server_;
    std::vector<std::string> files_;
};

TEST_F(ToolConfig, LoadRestoresEverySettingThatSaveWrote) {
    ASSERT_EQ(run({"scpi", resource(), kChanges}).exitCode, 0);
    std::string changed = save();
    // Some members are derived or left alone rather than set: the aperture of 0.2 s follows from
    // 10 power line cycles at 50 Hz (10 / 50), and the lower limit line is "off" because only the
    // upper one was given a line.
    for (const char* member :
         {"\"function\": \"res\"", "\"line_frequency\": 50", "\"volt_dc.range\": 10",
          "\"res.range\": 2000", "\"curr_ac.range\": 0.1", "\"volt_dc.nplc\": 10",
          "\"trigger.delay\": 0.25", "\"trigger.slope\": \"pos\"", "\"sample.timer\": 0.5",
          "\"output.ttlt3\": true", "\"calc.upper_limit_line\": 5",
          "\"calc.lower_limit_line\": \"off\"", "\"math.offset\": 0.125", "\"input\": \"b\"",
          "\"range_delay\": 0.01", "\"volt_dc.aperture\": 0.2",
          "\"status.event_status_enable\": 60"}) {
        EXPECT_NE(changed.find(member), std::string::npos) << member << "\n" << changed;
    }
    // *RST leaves the status enable registers as they are, so these are cleared by hand, and the
    // line frequency is set back explicitly.
    ASSERT_EQ(
        run({"scpi", resource(), "*RST;:CAL:LFR 60;*SRE 0;*ESE 0;:STAT:OPER:ENAB 0"}).exitCode, 0);
    std::string reset = save();
    // If the reset had changed nothing, the last comparison would hold even when load did nothing.
    EXPECT_NE(reset, changed);

    std::string path = tempPath("changed.json");
    writeText(path, changed);
    files_.push_back(path);
    ToolResult load = run({"config", "load", resource(), path});
    EXPECT_EQ(load.exitCode, 0) << load.err;
    EXPECT_EQ(load.err, "");
    // Comparing the whole text also covers the settings missing from the member list above.
    EXPECT_EQ(save(), changed);
}

TEST_F(ToolConfig, AValueTheInstrumentChangesIsReportedWithExitCodeOne) {
    // The instrument takes 5 V up to its next range, 10 V.
    ToolResult r =
        run({"config", "load", resource(), file("\"volt_dc.range\": 5, \"trigger.count\": 4")});
    // The setting was accepted but reads back as another value, which is told apart from a file
    // error (5). The count reads back as given and so must not be mentioned.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("volt_dc.range: set 5, reads back 10"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("trigger.count"), std::string::npos) << r.err;
    EXPECT_EQ(query("TRIG:COUN?"), "4\n");
}

TEST_F(ToolConfig, AValueBeyondTheDriversLimitsIsAFileErrorAndTheRestIsStillSet) {
    ToolResult r =
        run({"config", "load", resource(), file("\"volt_dc.range\": 500, \"sample.count\": 6")});
    // The range of 500 is refused, yet sample.count after it still reaches the instrument: one
    // refused value does not stop the load.
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_NE(r.err.find("setting volt_dc.range to 500"), std::string::npos) << r.err;
    EXPECT_EQ(query("SAMP:COUN?"), "6\n");
}

TEST_F(ToolConfig, ABadFileChangesNothing) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Leaves both the outer object and "settings" open, so a case that uses it ends with two
    // closing braces.
    const std::string head = "{\"format\": \"rx4160-config\", \"version\": 1, \"settings\": {";
    // Several cases put a valid count of 9 before the bad member, so applying settings while
    // parsing would show in the query after the loop. The text of the first case is 11 characters
    // long, so the missing value is at column 12. 4294967297 is 2^32 + 1 and would wrap to 1 in 32
    // bits, a plausible count that must not slip through.
    const Case cases[] = {
        {"not JSON", "{\"format\": ", "line 1, column 12: a value is missing"},
        {"text after the object", head + "}} x", "unexpected text"},
        {"another format", "{\"format\": \"other\", \"settings\": {}}",
         "not an rx4160 configuration"},
        {"a later version", "{\"format\": \"rx4160-config\", \"version\": 2, \"settings\": {}}",
         "unknown configuration version"},
        {"unknown key", head + "\"trigger.count\": 9, \"trigger.colour\": 1}}",
         "unknown setting \"trigger.colour\""},
        {"key twice", head + "\"trigger.count\": 9, \"trigger.count\": 8}}", "given twice"},
        {"number for a name", head + "\"trigger.count\": 9, \"trigger.source\": 3}}",
         "\"trigger.source\" must be one of bus, ext, hold, imm"},
        {"fraction for a count", head + "\"trigger.count\": 9.5}}", "must be a whole number"},
        {"count beyond 32 bits", head + "\"trigger.count\": 4294967297}}",
         "must be a whole number"},
        {"line out of range", head + "\"trigger.count\": 9, \"calc.lower_limit_line\": 8}}",
         "must be a line 0 to 7"},
        {"string for a switch", head + "\"trigger.count\": 9, \"math.state\": \"on\"}}",
         "must be true or false"},
        {"deep nesting", std::string(100, '['), "nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = tempPath("bad.json");
        writeText(path, c.text);
        ToolResult r = run({"config", "load", resource(), path});
        std::remove(path.c_str());
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Still 1 after every file, although several of them offered 9.
    EXPECT_EQ(query("TRIG:COUN?"), "1\n");
    ToolResult missing = run({"config", "load", resource(), tempPath("absent.json")});
    EXPECT_EQ(missing.exitCode, 5);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
    // /dev/zero never reaches an end of file, so load has to stop at a size limit instead of
    // reading to the end.
    ToolResult endless = run({"config", "load", resource(), "/dev/zero"});
    EXPECT_EQ(endless.exitCode, 5);
    EXPECT_NE(endless.err.find("too large"), std::string::npos) << endless.err;
}

TEST_F(ToolConfig, SaveWritesTheWholeFileOrNone) {
    ToolResult out = run({"config", "save", resource(), "-"});
    EXPECT_EQ(out.exitCode, 0) << out.err;
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the output. The file name "-" sends the configuration to standard output.
    EXPECT_EQ(out.out.rfind("{\n  \"format\": \"rx4160-config\",\n  \"version\": 1,", 0), 0u);
    ToolResult nowhere = run({"config", "save", resource(), "/nonexistent-dir/x.json"});
    EXPECT_EQ(nowhere.exitCode, 5);
    EXPECT_NE(nowhere.err.find("cannot write /nonexistent-dir/x.json"), std::string::npos);
    // A lost server leaves an earlier file as it was.
    std::string path = tempPath("kept.json");
    writeText(path, "earlier");
    files_.push_back(path);
    // The server goes away before the save starts, so no settings can be read. The target must not
    // be opened for truncation before that read succeeds, or "earlier" would be lost. Exit code 4
    // marks the lost connection, against 5 for a file that cannot be written.
    server_.kill();
    ToolResult lost = run({"--timeout", "1000", "config", "save", resource(), path});
    EXPECT_EQ(lost.exitCode, 4);
    EXPECT_EQ(readText(path), "earlier");
}

}  // namespace
}  // namespace tools_test
