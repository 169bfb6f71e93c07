// Copyright the RX4160A project contributors; licensed under the MIT licence.
// A command log that stops being writable while it is on: every exchange still completes, and
// the operation that could not log its commands says so once it is done.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "log_file.h"
#include "simulated_instrument.h"

namespace driver_test {
namespace {

// Breaks an active command log in several ways and checks that exchanges with the instrument still
// complete while the calls report the failure. Each UnwritableLog row pairs a trace name with a
// function that switches logging on and leaves its target unwritable. The main test runs queries
// through each row, switches the log off and checks that the error goes with it; a second test has
// the log broken before the session is opened.
struct UnwritableLog {
    const char* name;
    // Switches the log on and makes it unwritable; `scratch` is a path the case may use.
    std::function<void(const std::string& scratch)> breakLog;
};

// /dev/full can be opened, but writes to it fail for lack of space. The other two rows depend on
// the path being opened again, since on Linux an unlinked file can still be written through a
// descriptor already open.
const UnwritableLog kUnwritableLogs[] = {
    {"a full device",
     [](const std::string&) { ASSERT_EQ(kprx4160_enableDisableSCPILog(0, "/dev/full"), 0); }},
    {"its directory removed",
     [](const std::string& scratch) {
         ASSERT_EQ(::mkdir(scratch.c_str(), 0700), 0);
         const std::string path = scratch + "/scpi.log";
         ASSERT_EQ(kprx4160_enableDisableSCPILog(0, path.c_str()), VI_SUCCESS);
         // The log file goes first because rmdir removes only an empty directory.
         ASSERT_EQ(std::remove(path.c_str()), 0);
         ASSERT_EQ(::rmdir(scratch.c_str()), 0);
     }},
    {"a directory in its place",
     [](const std::string& scratch) {
         ASSERT_EQ(kprx4160_enableDisableSCPILog(0, scratch.c_str()), VI_SUCCESS);
         ASSERT_EQ(std::remove(scratch.c_str()), 0);
         ASSERT_EQ(::mkdir(scratch.c_str(), 0700), 0);
     }},
};

// Buffered text may fail only when it is flushed, so a write failure can surface at the close; any
// of the three codes counts.
bool isLogFailure(ViStatus status) {
    return status == kprx4160_LOG_OPEN_ERROR || status == kprx4160_LOG_WRITE_ERROR ||
           status == kprx4160_LOG_CLOSE_ERROR;
}

using LogFailure = SimulatedInstrument;

TEST_F(LogFailure, TheExchangeCompletesAndTheOperationReportsTheLogAfterwards) {
    for (const UnwritableLog& c : kUnwritableLogs) {
        SCOPED_TRACE(c.name);
        const std::string scratch = "/tmp/kprx4160_unwritable_" + std::to_string(::getpid());
        // Set while the log is off, so the call itself succeeds; 17 differs from the 1 that a
        // reset leaves.
        ASSERT_EQ(kprx4160_trigCoun(vi, 17), VI_SUCCESS);
        c.breakLog(scratch);

        ViInt32 count = 0;
        EXPECT_PRED1(isLogFailure, kprx4160_trigCoun_Q(vi, &count));
        EXPECT_EQ(count, 17) << "the reply was read and stored";
        ViInt32 again = 0;
        EXPECT_PRED1(isLogFailure, kprx4160_trigCoun_Q(vi, &again)) << "the log is still on";
        EXPECT_EQ(again, 17) << "no reply was left behind for the next query";

        EXPECT_EQ(kprx4160_enableDisableSCPILog(1, nullptr), VI_SUCCESS);
        ::rmdir(scratch.c_str());
        EXPECT_EQ(kprx4160_trigCoun_Q(vi, &again), VI_SUCCESS);
        EXPECT_EQ(again, 17);
        const auto [code, text] = oldestError();
        EXPECT_EQ(code, 0) << "no interrupted query: " << text;
    }
}

TEST(LogFailureAtInit, TheSessionOpensAndItsFirstOperationReportsTheLog) {
    ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
    // Logging starts before init, which must still succeed. It is off again before the first
    // query, so the failure that query reports can only come from init.
    ASSERT_EQ(kprx4160_enableDisableSCPILog(0, "/dev/full"), VI_SUCCESS);
    ViSession vi = VI_NULL;
    EXPECT_EQ(kprx4160_init("VXI0::24::INSTR", VI_TRUE, VI_TRUE, &vi), VI_SUCCESS);
    ASSERT_NE(vi, VI_NULL);
    EXPECT_EQ(kprx4160_enableDisableSCPILog(1, nullptr), VI_SUCCESS);
    ViInt32 count = 0;
    EXPECT_PRED1(isLogFailure, kprx4160_trigCoun_Q(vi, &count)) << "the reset's log, once";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(kprx4160_trigCoun_Q(vi, &count), VI_SUCCESS);
    kprx4160_close(vi);
}

}  // namespace
}  // namespace driver_test
