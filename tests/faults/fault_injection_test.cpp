// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Every function of the driver's API under every fault the instrument and the bus can produce, at
// each of its writes and reads: it returns an error status, keeps to the caller's buffers, and
// comes back within the session's time-out.
#include <gtest/gtest.h>
#include <visa.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver_api.h"
#include "faulty_instrument.h"

namespace faults {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr ViUInt32 kSessionTimeoutMs = 500;

struct Outcome {
    ViStatus status = VI_SUCCESS;
    milliseconds elapsed{0};
    std::vector<std::string> damaged;
    Traffic traffic;
};

// Calls the row on a session of its own to an instrument with `fault`, and closes what it opened.
Outcome callUnder(const ApiRow& row, FaultAt fault) {
    FaultyInstrument instrument(kInstrumentResource, row.setUp, fault);
    ViSession rm = VI_NULL;
    ViSession vi = VI_NULL;
    EXPECT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    EXPECT_EQ(viOpen(rm, kInstrumentResource, VI_NULL, VI_NULL, &vi), VI_SUCCESS);
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, kSessionTimeoutMs), VI_SUCCESS);

    Outcome outcome;
    {
        GuardedOutputs out;
        ApiCall call{vi, out};
        call.timeoutMs = static_cast<ViInt32>(kSessionTimeoutMs);
        const auto start = Clock::now();
        outcome.status = row.call(call);
        outcome.elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        call.closeOpened();
        outcome.damaged = out.damaged();
    }
    outcome.traffic = instrument.traffic();
    viClose(rm);
    return outcome;
}

// One fault at each operation of the call that it can hit.
std::vector<FaultAt> faultsOf(const ApiRow& row, const Traffic& traffic) {
    std::vector<FaultAt> faults;
    for (unsigned n = 1; n <= traffic.writes; ++n) {
        faults.push_back({Fault::ShortWrite, n});
        faults.push_back({Fault::WriteError, n});
    }
    for (unsigned n = 1; n <= traffic.reads; ++n) faults.push_back({Fault::ReadTimeout, n});
    for (unsigned n = 1; n <= traffic.queries.size(); ++n) {
        faults.push_back({Fault::GarbageReply, n});
        faults.push_back({Fault::ConnectionLost, n});
    }
    for (unsigned n = 1; n <= traffic.polls; ++n) faults.push_back({Fault::PollError, n});
    for (unsigned n = 1; n <= traffic.clears; ++n) faults.push_back({Fault::ClearError, n});
    if (row.readsFifo) {
        for (unsigned n = 1; n <= kFifoRegisterReads; ++n)
            faults.push_back({Fault::RegisterError, n});
    }
    return faults;
}

// The status a fault must come back as, where only one is right.
std::optional<ViStatus> statusOf(Fault fault) {
    switch (fault) {
        case Fault::ShortWrite: return kprx4160_WRITE_ERROR;
        case Fault::WriteError:
        case Fault::PollError:
        case Fault::ClearError: return VI_ERROR_IO;
        case Fault::ReadTimeout: return VI_ERROR_TMO;
        case Fault::ConnectionLost: return VI_ERROR_CONN_LOST;
        case Fault::RegisterError: return VI_ERROR_BERR;
        default: return std::nullopt;
    }
}

// The identification is text the instrument words as it likes: no reply to it is garbage.
bool repliesFreeText(const std::string& query) { return query == "*IDN?\n"; }

std::string rowName(const ::testing::TestParamInfo<ApiRow>& info) { return info.param.name; }

class DriverApiUnderFaults : public ::testing::TestWithParam<ApiRow> {};

TEST_P(DriverApiUnderFaults, FailsWithinTheTimeOutAndKeepsToTheCallersBuffers) {
    const ApiRow& row = GetParam();
    const Outcome sound = callUnder(row, {});
    ASSERT_EQ(sound.status, VI_SUCCESS) << "the call must succeed on a sound instrument";
    EXPECT_TRUE(sound.damaged.empty()) << ::testing::PrintToString(sound.damaged);

    // kprx4160_init gives the sessions it opens a time-out of its own.
    const milliseconds timeout(row.opensSessions ? kprx4160_INIT_TIMEOUT_MS : kSessionTimeoutMs);
    const std::vector<FaultAt> faults = faultsOf(row, sound.traffic);
    for (const FaultAt& fault : faults) {
        std::ostringstream where;
        where << describe(fault.fault) << " at operation " << fault.at;
        SCOPED_TRACE(where.str());
        const Outcome outcome = callUnder(row, fault);
        EXPECT_TRUE(outcome.damaged.empty()) << ::testing::PrintToString(outcome.damaged);
        // A time-out costs one wait for the instrument, and nothing else may cost another.
        const milliseconds limit = fault.fault == Fault::ReadTimeout ? 2 * timeout : timeout;
        EXPECT_LT(outcome.elapsed, limit) << outcome.elapsed.count() << " ms";
        if (fault.fault == Fault::GarbageReply &&
            repliesFreeText(sound.traffic.queries[fault.at - 1])) {
            EXPECT_LE(outcome.status, VI_SUCCESS);
        } else if (const auto status = statusOf(fault.fault)) {
            EXPECT_EQ(outcome.status, *status);
        } else {
            EXPECT_LT(outcome.status, VI_SUCCESS);
        }
    }
    RecordProperty("faults", static_cast<int>(faults.size()));
}

INSTANTIATE_TEST_SUITE_P(Api, DriverApiUnderFaults, ::testing::ValuesIn(driverApi()), rowName);

TEST(DriverApiTable, HasARowForEveryExportedFunction) {
    std::ifstream header(KPRX4160_HEADER_PATH);
    ASSERT_TRUE(header) << KPRX4160_HEADER_PATH;
    const std::string text((std::istreambuf_iterator<char>(header)), {});
    std::set<std::string> rows;
    for (const ApiRow& row : driverApi())
        EXPECT_TRUE(rows.insert(row.name).second) << "twice: " << row.name;

    const std::regex exported(R"(_VI_FUNC\s+(kprx4160_\w+)\s*\()");
    unsigned functions = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), exported);
         it != std::sregex_iterator(); ++it) {
        ++functions;
        EXPECT_EQ(rows.count((*it)[1]), 1u) << "no row for " << (*it)[1];
    }
    EXPECT_GT(functions, 100u) << "the header's declarations were not recognised";
}

}  // namespace
}  // namespace faults
