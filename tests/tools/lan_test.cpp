// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The commands against rx4160-sim over a raw socket and over VXI-11, and a server that dies
// while a measurement runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "sim_server.h"
#include "tool_run.h"

namespace tools_test {
namespace {

// Runs the built tool against a simulator server that the fixture owns, once for each Link. The
// parameter only changes the resource name that resource() hands out, so both transports go
// through the same test bodies. gtest builds a new fixture for each test, so a test may stop or
// kill server_ or change settings. Within a test the order counts, since each run of the tool is a
// new process and finds the instrument as the run before left it.
struct Link {
    const char* name;
    bool vxi11;
};

// gtest finds this by argument-dependent lookup and prints the link's name as the parameter, not
// its raw bytes.
void PrintTo(const Link& link, std::ostream* out) { *out << link.name; }

class ToolLan : public ::testing::TestWithParam<Link> {
  protected:
    std::string resource() const {
        return GetParam().vxi11 ? server_.vxi11Resource() : server_.socketResource();
    }
    // The port travels in the environment because the tool runs in a process of its own and cannot
    // see server_.
    std::vector<std::string> env() const {
        return {"RXVISA_PORTMAPPER_PORT=" + std::to_string(server_.portmapperPort())};
    }
    ToolResult run(std::vector<std::string> args, int limitMs = 60000) {
        return runTool(args, env(), limitMs);
    }

    net_test::SimServer server_;
};

TEST_P(ToolLan, EveryInstrumentCommandWorks) {
    ASSERT_TRUE(server_.running());
    ToolResult idn = run({"idn", resource()});
    EXPECT_EQ(idn.exitCode, 0) << idn.err;
    EXPECT_EQ(idn.out, "RX Project,RX4160A,RX41600001,A.02.03\n");
    ToolResult set = run({"scpi", resource(), "SAMP:COUN 4"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    // The 4 was set by a process that has already ended, so it must have been kept on the server's
    // side.
    EXPECT_EQ(run({"scpi", resource(), "SAMP:COUN?"}).out, "4\n");
    ToolResult status = run({"status", resource(), "--json"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_NE(status.out.find("\"register\": \"questionable_condition\""), std::string::npos);
    ToolResult measure = run({"measure", resource(), "--count", "3", "--range", "10", "--csv"});
    EXPECT_EQ(measure.exitCode, 0) << measure.err;
    // One header line and three readings make four line ends.
    EXPECT_EQ(std::count(measure.out.begin(), measure.out.end(), '\n'), 4) << measure.out;
    std::string file = tempPath("lan.json");
    ToolResult save = run({"config", "save", resource(), file});
    EXPECT_EQ(save.exitCode, 0) << save.err;
    // 3, not the 4 set above: the measure run with --count 3 came in between and changed the
    // sample count.
    EXPECT_NE(readText(file).find("\"sample.count\": 3"), std::string::npos);
    std::remove(file.c_str());
}

TEST_P(ToolLan, ErrorsDrainTheQueueAfterTheFirstIsReported) {
    // Two execution errors in one message: the failing command reports the first.
    ToolResult bad = run({"scpi", resource(), "VOLT:RANG 1000;:TRIG:COUN 0"});
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_NE(bad.err.find("instrument error -222"), std::string::npos) << bad.err;
    ToolResult errors = run({"errors", resource(), "--csv"});
    EXPECT_EQ(errors.exitCode, 0) << errors.err;
    // rfind with position 0 can match only at the very start, so the result is 0 for a prefix and
    // npos otherwise.
    EXPECT_EQ(errors.out.rfind("code,message\n-222,", 0), 0u) << errors.out;
    // Header plus one error: the message caused two, and the failing scpi run took the first from
    // the queue.
    EXPECT_EQ(std::count(errors.out.begin(), errors.out.end(), '\n'), 2) << errors.out;
    // The run before emptied the queue, which leaves the bare header.
    EXPECT_EQ(run({"errors", resource(), "--csv"}).out, "code,message\n");
}

TEST_P(ToolLan, AServerLostMidAcquisitionIsAnIoErrorWithinTheTimeout) {
    // 2000 samples of 10 power-line cycles: minutes, unless the server goes.
    ToolResult r = runTool(
        {"--timeout", "2000", "measure", resource(), "--count", "2000", "--nplc", "10"}, env(),
        20000, [&] { server_.kill(); }, 800);
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.err.find("waiting for the measurement"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // The server goes after 0.8 s, the tool may then wait out its 2.0 s time-out, and 1.0 s is
    // slack: 3.8 s in all, well under the runner's limit of 20 s.
    EXPECT_LT(r.seconds, 0.8 + 2.0 + 1.0);
}

TEST_P(ToolLan, TheWaitAllowsForTheTriggerDelayAndTheSampleTimer) {
    // 1.2 s of trigger delay, then three samples 0.2 s apart: far beyond the 300 ms time-out.
    ASSERT_EQ(run({"scpi", resource(), "TRIG:DEL 1.2;:SAMP:SOUR TIM;TIM 0.2"}).exitCode, 0);
    ToolResult r = run({"--timeout", "300", "measure", resource(), "--count", "3"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
    // Three samples have two gaps: 1.2 + 2 * 0.2 = 1.6 s is the least a complete measurement can
    // take.
    EXPECT_GT(r.seconds, 1.6);
}

TEST_P(ToolLan, NoServerIsAnIoError) {
    server_.stop();
    ToolResult r = run({"--timeout", "1000", "idn", resource()}, 20000);
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.err.find("cannot open"), std::string::npos) << r.err;
}

// The lambda turns the link's name into the test's suffix, so names must be unique and hold only
// characters gtest allows there.
INSTANTIATE_TEST_SUITE_P(Links, ToolLan,
                         ::testing::Values(Link{"socket", false}, Link{"vxi11", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tools_test
