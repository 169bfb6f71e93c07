// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A session to a scripted test device, for the tests that need an exact reply or a fault: every
// message the driver writes is recorded, and queries are answered from a table the test sets.

#include <gtest/gtest.h>
#include <visa.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kprx4160_internal.h"
#include "rxvisa/testdevice.h"

namespace driver_test {

using Messages = std::vector<std::string>;
using Replies = std::map<std::string, std::string>;

// One exchange with the instrument: what the test calls, how the instrument answers, what must
// have been written and returned. Checks of the results stand inside `call`.
struct Exchange {
    const char* name;
    std::function<ViStatus(ViSession)> call;
    Replies replies;
    Messages written;
    ViStatus status = VI_SUCCESS;
};

class ScriptedInstrument : public ::testing::Test {
  protected:
    static constexpr const char* kResource = "VXI0::40::INSTR";
    // Long enough for any in-process reply, short enough for a test that waits for a time-out.
    static constexpr ViUInt32 kTimeoutMs = 300;

    void SetUp() override;
    void TearDown() override;

    // Opens a session of its own to the scripted device (the fixture's session is `vi`).
    ViSession openSession();

    // Runs `exchange` from a clean record and checks its status and the messages written.
    void run(const Exchange& exchange);

    Messages written() const { return device->messages(); }

    std::shared_ptr<rxvisa::TestDevice> device;
    ViSession rm = VI_NULL;
    ViSession vi = VI_NULL;
    // The answers to queries, by the exact message; "*ESR?" answers `eventStatus` unless listed.
    Replies replies;
    std::string eventStatus = "+0\n";
};

// What a call with a null session and a bad argument returns: the session error when the
// function checks the session first, else the argument's parameter error.
inline ViStatus nullSessionStatus(bool sessionFirst, ViStatus parameterError) {
    return sessionFirst ? static_cast<ViStatus>(VI_ERROR_INV_OBJECT) : parameterError;
}

// Runs every row of `exchanges` through the fixture.
#define RUN_EXCHANGES(exchanges) \
    for (const auto& exchange : exchanges) run(exchange)

}  // namespace driver_test
