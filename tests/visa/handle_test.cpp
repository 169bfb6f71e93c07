// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The life of handles: resource managers, sessions and find lists, what closing does, and what
// an operation on the wrong kind of handle gives.
#include "visa_test_support.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using visa_test::VisaTest;
using visa_test::writeText;

TEST_F(VisaTest, CloseHandlesNullUnknownAndClosedHandles) {
    EXPECT_EQ(viClose(VI_NULL), VI_WARN_NULL_OBJECT);
    EXPECT_EQ(viClose(0x7FFFFFF0), VI_ERROR_INV_OBJECT);
    ViSession vi = open("VXI0::24::INSTR");
    EXPECT_EQ(viClose(vi), VI_SUCCESS);
    EXPECT_EQ(viClose(vi), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(writeText(vi, "*CLS\n"), VI_ERROR_INV_OBJECT);
    // A closed handle is not given out again soon after.
    ViSession next = open("VXI0::24::INSTR");
    EXPECT_NE(next, vi);
}

TEST_F(VisaTest, AHandleStaysInvalidWhenItsSlotIsUsedAgain) {
    // Enough opens and closes that every freed place in the table is taken again at least once.
    ViSession first = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&first), VI_SUCCESS);
    ASSERT_EQ(viClose(first), VI_SUCCESS);
    std::set<ViSession> seen{first};
    for (int i = 0; i < 3000; ++i) {
        ViSession other = VI_NULL;
        ASSERT_EQ(viOpenDefaultRM(&other), VI_SUCCESS);
        EXPECT_TRUE(seen.insert(other).second) << "handle given out twice: " << other;
        ASSERT_EQ(viClose(other), VI_SUCCESS);
    }
    EXPECT_EQ(viClose(first), VI_ERROR_INV_OBJECT);
    ViUInt32 timeout = 0;
    EXPECT_EQ(viGetAttribute(first, VI_ATTR_TMO_VALUE, &timeout), VI_ERROR_INV_OBJECT);
}

// Calls of other threads racing a close find the session or VI_ERROR_INV_OBJECT, never freed
// memory (the threads label runs this under ThreadSanitizer, the sanitized build under
// AddressSanitizer); a call that starts after the close has returned finds nothing.
TEST_F(VisaTest, CallsRacingACloseFindTheSessionOrAnInvalidHandle) {
    using Call = ViStatus (*)(ViSession);
    const Call calls[] = {
        [](ViSession vi) {
            ViUInt16 value = 0;
            return viIn16(vi, VI_A16_SPACE, 0, &value);
        },
        [](ViSession vi) {
            ViUInt32 timeout = 0;
            return viGetAttribute(vi, VI_ATTR_TMO_VALUE, &timeout);
        },
        [](ViSession vi) {
            ViUInt16 status = 0;
            return viReadSTB(vi, &status);
        },
    };
    for (int round = 0; round < 20; ++round) {
        ViSession vi = open("VXI0::24::INSTR");
        std::atomic<bool> closed{false};
        std::atomic<int> running{0}, failed{0}, foundClosed{0};
        std::vector<std::thread> callers;
        for (Call call : calls)
            callers.emplace_back([&, call] {
                for (bool first = true;; first = false) {
                    const bool after = closed.load();
                    ViStatus s = call(vi);
                    if (first) ++running;
                    if (s == VI_ERROR_INV_OBJECT) break;
                    if (after) ++foundClosed;
                    if (s < 0) ++failed;
                    if (after) break;
                }
            });
        while (running < static_cast<int>(std::size(calls))) std::this_thread::yield();
        EXPECT_EQ(viClose(vi), VI_SUCCESS);
        closed = true;
        for (auto& caller : callers) caller.join();
        EXPECT_EQ(foundClosed, 0);
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(viClose(vi), VI_ERROR_INV_OBJECT);
    }
}

// Opens and closes of one thread while others call on the handles it closed: a stale handle
// stays VI_ERROR_INV_OBJECT while its slot is freed and taken again.
TEST_F(VisaTest, StaleHandlesStayInvalidWhileTheirSlotsAreReused) {
    std::vector<ViSession> stale;
    for (int i = 0; i < 64; ++i) {
        ViSession other = VI_NULL;
        ASSERT_EQ(viOpenDefaultRM(&other), VI_SUCCESS);
        ASSERT_EQ(viClose(other), VI_SUCCESS);
        stale.push_back(other);
    }
    std::atomic<bool> done{false};
    std::atomic<int> found{0};
    std::vector<std::thread> lookers;
    for (int t = 0; t < 3; ++t)
        lookers.emplace_back([&] {
            while (!done)
                for (ViSession vi : stale) {
                    ViAccessMode state = 0;
                    if (viGetAttribute(vi, VI_ATTR_RSRC_LOCK_STATE, &state) != VI_ERROR_INV_OBJECT)
                        ++found;
                }
        });
    for (int i = 0; i < 3000; ++i) {
        ViSession other = VI_NULL;
        ASSERT_EQ(viOpenDefaultRM(&other), VI_SUCCESS);
        ViAccessMode state = 0;
        EXPECT_EQ(viGetAttribute(other, VI_ATTR_RSRC_LOCK_STATE, &state), VI_SUCCESS);
        ASSERT_EQ(viClose(other), VI_SUCCESS);
    }
    done = true;
    for (auto& looker : lookers) looker.join();
    EXPECT_EQ(found, 0);
}

TEST_F(VisaTest, ClosingAResourceManagerClosesWhatItOpened) {
    ViSession other = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&other), VI_SUCCESS);
    EXPECT_NE(other, rm);
    ViSession mine = open("VXI0::24::INSTR");
    ViSession theirs = VI_NULL;
    ASSERT_EQ(viOpen(other, "VXI0::24::INSTR", VI_NULL, VI_NULL, &theirs), VI_SUCCESS);
    ViFindList list = VI_NULL;
    ASSERT_EQ(viFindRsrc(rm, "?*INSTR", &list, nullptr, nullptr), VI_SUCCESS);

    ASSERT_EQ(viClose(rm), VI_SUCCESS);
    EXPECT_EQ(writeText(mine, "*CLS\n"), VI_ERROR_INV_OBJECT);
    char desc[VI_FIND_BUFLEN];
    EXPECT_EQ(viFindNext(list, desc), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClose(mine), VI_ERROR_INV_OBJECT);
    // The other resource manager's session is untouched.
    EXPECT_EQ(writeText(theirs, "*CLS\n"), VI_SUCCESS);
    EXPECT_EQ(viClose(other), VI_SUCCESS);
    EXPECT_EQ(viClose(theirs), VI_ERROR_INV_OBJECT);
    rm = VI_NULL;
}

TEST_F(VisaTest, OperationsOnTheWrongKindOfHandle) {
    ViSession vi = open("VXI0::24::INSTR");
    ViSession nested = VI_NULL;
    EXPECT_EQ(viOpen(vi, "VXI0::24::INSTR", VI_NULL, VI_NULL, &nested), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viOpen(0x7FFFFFF0, "VXI0::24::INSTR", VI_NULL, VI_NULL, &nested),
              VI_ERROR_INV_OBJECT);
    EXPECT_EQ(writeText(rm, "*CLS\n"), VI_ERROR_NSUP_OPER);
    ViUInt16 stb;
    EXPECT_EQ(viReadSTB(rm, &stb), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viFindRsrc(vi, "?*", nullptr, nullptr, nullptr), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viOpen(rm, "VXI0::24::INSTR", VI_NULL, VI_NULL, nullptr), VI_ERROR_USER_BUF);
}

TEST_F(VisaTest, OpenReportsWhyAResourceCannotBeOpened) {
    ViSession vi = 5;
    EXPECT_EQ(viOpen(rm, "VXI0::99::INSTR", VI_NULL, VI_NULL, &vi), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(vi, VI_NULL);
    // Network resources are opened by the network transports (their tests are under net);
    // HiSLIP is a protocol the library does not speak.
    EXPECT_EQ(viParseRsrc(rm, "TCPIP0::127.0.0.1::hislip0::INSTR", nullptr, nullptr), VI_SUCCESS);
    EXPECT_EQ(viOpen(rm, "TCPIP0::127.0.0.1::hislip0::INSTR", VI_NULL, VI_NULL, &vi),
              VI_ERROR_NIMPL_OPER);
    EXPECT_EQ(viOpen(rm, "VXI0::24::INSTR", VI_SHARED_LOCK, VI_NULL, &vi), VI_ERROR_INV_ACC_MODE);
    EXPECT_EQ(viOpen(rm, "VXI0::24::INSTR", VI_LOAD_CONFIG, VI_NULL, &vi), VI_WARN_CONFIG_NLOADED);
    EXPECT_NE(vi, VI_NULL);
}

TEST_F(VisaTest, TestDeviceReplacesASimulatedOneWhileRegistered) {
    auto dev = addDevice("VXI0::24::INSTR");
    dev->queueReply("scripted\n");
    ViSession scripted = open("vxi0::24::instr");
    EXPECT_EQ(visa_test::readAll(scripted), "scripted\n");
    rxvisa::unregisterTestDevice("VXI0::24::INSTR");
    ViSession simulated = open("VXI0::24::INSTR");
    EXPECT_EQ(writeText(simulated, "*IDN?\n"), VI_SUCCESS);
    EXPECT_NE(visa_test::readAll(simulated).find("RX4160A"), std::string::npos);
    // The session opened before keeps its device.
    dev->queueReply("still scripted\n");
    EXPECT_EQ(visa_test::readAll(scripted), "still scripted\n");
    EXPECT_EQ(rxvisa::registerTestDevice("not a name", dev), VI_ERROR_INV_RSRC_NAME);
    EXPECT_EQ(rxvisa::registerTestDevice("VXI0::3::INSTR", nullptr), VI_ERROR_INV_PARAMETER);
}

}  // namespace
