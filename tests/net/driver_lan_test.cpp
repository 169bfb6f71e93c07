// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The driver on LAN resources: against rx4160-sim over both transports, and against scripted
// devices for the identification by "*IDN?".
#include "sim_server.h"

#include <kprx4160.h>
#include <rxvisa/testdevice.h>
#include <visa.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using net_test::SimServer;

// Runs each TEST_P once per transport against a simulator of its own: true takes the raw socket,
// false VXI-11. gtest builds a new fixture for every test, so server_ exists before SetUp runs and
// until TearDown is over, and no state of the instrument passes from one test to the next.
class DriverOverLan : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but gtest still runs TearDown, which may unset
        // a variable that was not set.
        ASSERT_TRUE(server_.running());
        ::setenv("RXVISA_PORTMAPPER_PORT", std::to_string(server_.portmapperPort()).c_str(), 1);
    }
    // The environment belongs to the whole process, so a later test would otherwise look for a
    // portmapper at the port of a server that is gone.
    void TearDown() override { ::unsetenv("RXVISA_PORTMAPPER_PORT"); }
    std::string resource() const {
        return GetParam() ? server_.socketResource() : server_.vxi11Resource();
    }
    SimServer server_;
};

// The parameter becomes the end of the test name, for example
// Transports/DriverOverLan.InitRefusesAnotherInstrument/Socket for true.
INSTANTIATE_TEST_SUITE_P(Transports, DriverOverLan, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Socket" : "Vxi11"; });

TEST_P(DriverOverLan, InitIdentifiesConfiguresMeasuresAndReadsStatus) {
    ViSession vi = VI_NULL;
    ASSERT_EQ(kprx4160_init(resource().c_str(), VI_TRUE, VI_TRUE, &vi), VI_SUCCESS);
    if (GetParam()) {
        ViBoolean termChar = VI_FALSE;
        ASSERT_EQ(viGetAttribute(vi, VI_ATTR_TERMCHAR_EN, &termChar), VI_SUCCESS);
        EXPECT_EQ(termChar, VI_TRUE) << "a socket has no message end";
    }
    EXPECT_EQ(kprx4160_confVoltDc(vi), VI_SUCCESS);
    // The outputs checked below start at values a right answer cannot have, here and for stb and
    // code, so that a call which succeeds without storing anything still fails the test.
    ViInt16 function = -1;
    ViBoolean autoRange = VI_FALSE;
    ViReal64 range = 0, resolution = 0;
    ASSERT_EQ(kprx4160_conf_Q(vi, &function, &autoRange, &range, &resolution), VI_SUCCESS);
    EXPECT_EQ(function, kprx4160_FUNC_VOLT_DC);
    ViReal64 reading = 0;
    ASSERT_EQ(kprx4160_measVoltDc_Q(vi, &reading), VI_SUCCESS);
    EXPECT_NEAR(reading, 5.0, 0.01) << "the simulated input";
    ViReal64 readings[4] = {};
    ViInt32 count = 0;
    // The call takes no capacity, so the array has to be large enough beforehand; the single
    // measurement above is to give one reading, which leaves three elements spare.
    ASSERT_EQ(kprx4160_fetc_Q(vi, readings, &count), VI_SUCCESS);
    EXPECT_EQ(count, 1);
    ViInt16 stb = -1;
    EXPECT_EQ(kprx4160_readStatusByte_Q(vi, &stb), VI_SUCCESS);
    EXPECT_GE(stb, 0);
    ViInt32 code = -1;
    ViChar message[256] = "";
    // Asked last, so that an error an earlier step left in the queue shows here with its text.
    EXPECT_EQ(kprx4160_error_query(vi, &code, message), VI_SUCCESS);
    EXPECT_EQ(code, 0) << message;
    EXPECT_EQ(kprx4160_close(vi), VI_SUCCESS);
}

// A socket has no END, so each command goes with its line feed, in one write: one send, one
// segment. A VXI-11 session ends its messages with END and sends the command as it is.
TEST_P(DriverOverLan, EachCommandIsOneWriteWithALineFeedOnlyOverASocket) {
    // The process id keeps test processes running side by side apart; the two transports in one
    // process still share the name.
    const std::string tracePath =
        ::testing::TempDir() + "driver_lan_trace_" + std::to_string(::getpid()) + ".log";
    // Writes left from the other transport or an earlier run must not be taken for this one's.
    std::remove(tracePath.c_str());
    ::setenv("RXVISA_TRACE", tracePath.c_str(), 1);
    ViSession vi = VI_NULL;
    ASSERT_EQ(kprx4160_init(resource().c_str(), VI_FALSE, VI_FALSE, &vi),
              VI_SUCCESS);  // reads RXVISA_TRACE
    EXPECT_EQ(kprx4160_confVoltDc(vi), VI_SUCCESS);
    EXPECT_EQ(kprx4160_close(vi), VI_SUCCESS);
    ::unsetenv("RXVISA_TRACE");
    // RXVISA_TRACE is unset by now, so opening a new session makes the library let go of the file
    // before it is read below.
    ViSession rm = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);  // the trace closes
    viClose(rm);

    std::ifstream in(tracePath);
    std::vector<std::string> writes;
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(" viWrite(\"");
        if (at == std::string::npos) continue;
        // The bytes written, quoted; the driver's commands hold no quote of their own.
        const std::size_t open = at + 9;
        // The searched text is ten characters long and ends in the opening quote, hence at + 9.
        // The entry keeps both quotes, and a line feed stands in the trace as a backslash and an
        // n, so a socket write of *ESR? is compared as "*ESR?\n".
        writes.push_back(line.substr(open, line.find('"', open + 1) + 1 - open));
    }
    std::remove(tracePath.c_str());
    const std::string check = GetParam() ? "\"*ESR?\\n\"" : "\"*ESR?\"";
    EXPECT_NE(std::find(writes.begin(), writes.end(), check), writes.end())
        << ::testing::PrintToString(writes);
    EXPECT_EQ(std::find(writes.begin(), writes.end(), "\"\\n\""), writes.end())
        << "no line feed written on its own";
}

TEST_P(DriverOverLan, InitRefusesAnotherInstrument) {
    // Any value but VI_NULL will do: the check after the refusal then shows that init itself
    // cleared the handle.
    ViSession vi = 77;
    std::string controller =
        GetParam() ? server_.socketResource(1) : server_.vxi11Resource("inst1");
    EXPECT_EQ(kprx4160_init(controller.c_str(), VI_TRUE, VI_FALSE, &vi), kprx4160_MODEL_CODE_ERROR);
    EXPECT_EQ(vi, static_cast<ViSession>(VI_NULL));
    ASSERT_EQ(kprx4160_init(controller.c_str(), VI_FALSE, VI_FALSE, &vi), VI_SUCCESS)
        << "without the identification query any instrument opens";
    kprx4160_close(vi);
}

// One scripted answer and the status init must return for it; a reply of nullopt means the device
// stays silent.
struct IdentityCase {
    const char* what;
    std::optional<std::string> reply;
    ViStatus status;
};

// The second comma-separated field must equal the model name in full: RX4160AX fails although it
// begins with RX4160A. A reply without commas has no such field and gets the response error, not
// the model error.
TEST(DriverLanIdentity, TheModelFieldOfIdnDecides) {
    const IdentityCase kCases[] = {
        {"the multimeter", "RX Project,RX4160A,RX41600077,A.02.03\n", VI_SUCCESS},
        {"another maker's name does not matter", "Someone,RX4160A,1,2\n", VI_SUCCESS},
        {"another model", "RX Project,RX4160B,1,2\n", kprx4160_MODEL_CODE_ERROR},
        {"a longer model name", "RX Project,RX4160AX,1,2\n", kprx4160_MODEL_CODE_ERROR},
        {"no fields at all", "RX4160A\n", kprx4160_IDN_RESPONSE_ERROR},
        {"no answer", std::nullopt, VI_ERROR_TMO},
    };
    const std::string name = "TCPIP0::192.0.2.1::inst0::INSTR";  // never dialled: a test device
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        auto device = std::make_shared<rxvisa::TestDevice>();
        auto reply = c.reply;
        // Only the exact query with its line feed is answered. The lambda holds its own copy of
        // the reply, so it does not depend on the loop's variables.
        device->setReplyFunction([reply](const std::string& m) -> std::optional<std::string> {
            if (m == "*IDN?\n") return reply;
            return std::nullopt;
        });
        ASSERT_EQ(rxvisa::registerTestDevice(name, device), VI_SUCCESS);
        ViSession vi = 77;
        EXPECT_EQ(kprx4160_init(name.c_str(), VI_TRUE, VI_FALSE, &vi), c.status);
        // The session is closed before the name is unregistered, and the next case registers the
        // same name with a new device.
        if (vi != VI_NULL) kprx4160_close(vi);
        rxvisa::unregisterTestDevice(name);
    }
}

}  // namespace
