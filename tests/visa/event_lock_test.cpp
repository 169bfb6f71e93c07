// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Service-request events through the session's queue, and resource locks between sessions.
#include "visa_test_support.h"

#include <thread>

namespace {

using visa_test::writeText;

class EventLockTest : public visa_test::TestDeviceTest {};

TEST_F(EventLockTest, ServiceRequestArrivesThroughTheQueue) {
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_SUCCESS);
    dev->raiseServiceRequest();
    ViEventType type = 0;
    ViEvent event = VI_NULL;
    // Passing a place for the event hands its context to the caller, who closes it below. Waits
    // that pass nullptr get only the status and type.
    ASSERT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 1000, &type, &event), VI_SUCCESS);
    EXPECT_EQ(type, VI_EVENT_SERVICE_REQ);
    ViEventType attr = 0;
    ASSERT_EQ(viGetAttribute(event, VI_ATTR_EVENT_TYPE, &attr), VI_SUCCESS);
    EXPECT_EQ(attr, VI_EVENT_SERVICE_REQ);
    EXPECT_EQ(viClose(event), VI_SUCCESS);
    // The serial poll that follows sees RQS.
    ViUInt16 stb = 0;
    ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    // Only bit 6 is compared, so other status bits may be set as well.
    EXPECT_EQ(stb & 0x40, 0x40);
    // Nothing more queued.
    EXPECT_EQ(viWaitOnEvent(vi, VI_ALL_ENABLED_EVENTS, VI_TMO_IMMEDIATE, &type, nullptr),
              VI_ERROR_TMO);
}

TEST_F(EventLockTest, WaitWakesWhenTheRequestComesLater) {
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_SUCCESS);
    // Starts as an error, so the check at the end passes only if the wait itself stored a success.
    ViStatus waited = VI_ERROR_SYSTEM_ERROR;
    std::thread waiter([&] {
        ViEventType type = 0;
        waited = viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 10000, &type, nullptr);
    });
    // The request may come before or after the thread starts to wait. The queue is already enabled
    // and keeps an early one, so both orders end in VI_SUCCESS.
    dev->raiseServiceRequest();
    // The join also makes the thread's write to waited visible here; reading it earlier would be a
    // data race.
    waiter.join();
    EXPECT_EQ(waited, VI_SUCCESS);
}

TEST_F(EventLockTest, QueueReportsMoreAndOverflow) {
    ViEventType type = 0;
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 0, &type, nullptr), VI_ERROR_NENABLED);
    // Has to come before the first enable: once the queue has been enabled the attribute is
    // read-only, as the attempt to set 5 shows.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_MAX_QUEUE_LENGTH, 2), VI_SUCCESS);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_SUCCESS);
    EXPECT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_SUCCESS_EVENT_EN);
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_MAX_QUEUE_LENGTH, 5), VI_ERROR_ATTR_READONLY);
    dev->raiseServiceRequest();
    dev->raiseServiceRequest();
    dev->raiseServiceRequest();  // does not fit
    // Of three requests two fit. The first wait returns an event and reports the loss instead of
    // VI_SUCCESS_QUEUE_NEMPTY; the second takes the last event with plain VI_SUCCESS, and the
    // third finds nothing.
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 0, &type, nullptr), VI_WARN_QUEUE_OVERFLOW);
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 0, &type, nullptr), VI_SUCCESS);
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 0, &type, nullptr), VI_ERROR_TMO);
    dev->raiseServiceRequest();
    dev->raiseServiceRequest();
    // Two are queued and one is taken, so one remains. The first discard removes it and the second
    // finds the queue empty.
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 0, &type, nullptr), VI_SUCCESS_QUEUE_NEMPTY);
    EXPECT_EQ(viDiscardEvents(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE), VI_SUCCESS);
    EXPECT_EQ(viDiscardEvents(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE), VI_SUCCESS_QUEUE_EMPTY);
    // Here the wildcards for event and mechanism are accepted; when enabling, both are refused.
    EXPECT_EQ(viDisableEvent(vi, VI_ALL_ENABLED_EVENTS, VI_ALL_MECH), VI_SUCCESS);
    EXPECT_EQ(viDisableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE), VI_SUCCESS_EVENT_DIS);
    dev->raiseServiceRequest();  // not enabled: not queued
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_SUCCESS);
    // Enabling again does not bring back the request raised while the event was disabled.
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 0, &type, nullptr), VI_ERROR_TMO);
}

TEST_F(EventLockTest, WrongMechanismsAndEventsAreRefused) {
    // Handlers need one installed first; the two handler mechanisms exclude each other.
    EXPECT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_HNDLR, VI_NULL),
              VI_ERROR_HNDLR_NINSTALLED);
    // One unusable mechanism refuses the whole request, although VI_QUEUE alone would be accepted.
    EXPECT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE | VI_SUSPEND_HNDLR, VI_NULL),
              VI_ERROR_HNDLR_NINSTALLED);
    EXPECT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_HNDLR | VI_SUSPEND_HNDLR, VI_NULL),
              VI_ERROR_INV_MECH);
    // A bit that names no mechanism is refused, as is a mask of zero when discarding.
    EXPECT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, 0x40, VI_NULL), VI_ERROR_INV_MECH);
    EXPECT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_ALL_MECH, VI_NULL), VI_ERROR_INV_MECH);
    EXPECT_EQ(viDisableEvent(vi, VI_EVENT_SERVICE_REQ, 0x40), VI_ERROR_INV_MECH);
    EXPECT_EQ(viDiscardEvents(vi, VI_EVENT_SERVICE_REQ, 0), VI_ERROR_INV_MECH);
    EXPECT_EQ(viEnableEvent(vi, VI_EVENT_TRIG, VI_QUEUE, VI_NULL), VI_ERROR_INV_EVENT);
    EXPECT_EQ(viEnableEvent(vi, VI_ALL_ENABLED_EVENTS, VI_QUEUE, VI_NULL), VI_ERROR_INV_EVENT);
    // The context argument has to be VI_NULL when enabling.
    EXPECT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE, 1), VI_ERROR_INV_CONTEXT);
    EXPECT_EQ(viInstallHandler(vi, VI_EVENT_SERVICE_REQ, nullptr, nullptr), VI_ERROR_INV_HNDLR_REF);
    EXPECT_EQ(viUninstallHandler(vi, VI_EVENT_SERVICE_REQ, VI_ANY_HNDLR, nullptr),
              VI_ERROR_HNDLR_NINSTALLED);
    // A resource manager has the template's events only: no service requests.
    EXPECT_EQ(viEnableEvent(rm, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_ERROR_INV_EVENT);
}

TEST_F(EventLockTest, ClosingTheSessionEndsAWait) {
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_SUCCESS);
    ViEvent event = VI_NULL;
    dev->raiseServiceRequest();
    // The event context is kept open on purpose, so that the close of its session has something to
    // invalidate.
    ASSERT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 0, nullptr, &event), VI_SUCCESS);
    ASSERT_EQ(viClose(vi), VI_SUCCESS);
    // Events go with their session.
    EXPECT_EQ(viClose(event), VI_ERROR_INV_OBJECT);
}

// Follows one lock through nesting, refusal of the other session, release by unlock, release by
// close, and a lock taken while opening.
TEST_F(EventLockTest, ExclusiveLockKeepsOtherSessionsOut) {
    ViSession other = open("VXI0::7::INSTR");
    ASSERT_EQ(viLock(vi, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_SUCCESS);
    // The holder may lock again, and each lock needs its own unlock: after two locks the first
    // viUnlock still reports nesting, the second frees the resource, and a third has nothing to
    // release.
    EXPECT_EQ(viLock(vi, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_SUCCESS_NESTED_EXCLUSIVE);
    EXPECT_EQ(writeText(other, "*CLS"), VI_ERROR_RSRC_LOCKED);
    ViUInt16 stb;
    EXPECT_EQ(viReadSTB(other, &stb), VI_ERROR_RSRC_LOCKED);
    EXPECT_EQ(viLock(other, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_ERROR_RSRC_LOCKED);
    // With a time-out of 0 the refusal is immediate and reads VI_ERROR_RSRC_LOCKED; with 20 ms the
    // call waits and reports VI_ERROR_TMO.
    EXPECT_EQ(viLock(other, VI_EXCLUSIVE_LOCK, 20, nullptr, nullptr), VI_ERROR_TMO);
    ViAccessMode state = 0;
    // The lock state can be read by a session that is locked out, unlike a write or a status read.
    ASSERT_EQ(viGetAttribute(other, VI_ATTR_RSRC_LOCK_STATE, &state), VI_SUCCESS);
    EXPECT_EQ(state, VI_EXCLUSIVE_LOCK);
    EXPECT_EQ(writeText(vi, "*CLS"), VI_SUCCESS);
    EXPECT_EQ(viUnlock(vi), VI_SUCCESS_NESTED_EXCLUSIVE);
    EXPECT_EQ(viUnlock(vi), VI_SUCCESS);
    EXPECT_EQ(viUnlock(vi), VI_ERROR_SESN_NLOCKED);
    EXPECT_EQ(writeText(other, "*CLS"), VI_SUCCESS);
    // Closing the holder releases its lock.
    ASSERT_EQ(viLock(vi, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(viClose(vi), VI_SUCCESS);
    EXPECT_EQ(writeText(other, "*CLS"), VI_SUCCESS);
    // An exclusive lock taken by viOpen.
    ViSession locked = VI_NULL;
    ASSERT_EQ(viOpen(rm, "VXI0::7::INSTR", VI_EXCLUSIVE_LOCK, 0, &locked), VI_SUCCESS);
    EXPECT_EQ(writeText(other, "*CLS"), VI_ERROR_RSRC_LOCKED);
    ViSession third = VI_NULL;
    // The open waits 10 ms for the lock and fails as a whole, so no session is handed out and
    // third stays VI_NULL.
    EXPECT_EQ(viOpen(rm, "VXI0::7::INSTR", VI_EXCLUSIVE_LOCK, 10, &third), VI_ERROR_TMO);
    EXPECT_EQ(third, VI_NULL);
}

TEST_F(EventLockTest, SharedLockAdmitsTheHoldersOfItsKey) {
    ViSession second = open("VXI0::7::INSTR");
    ViSession outsider = open("VXI0::7::INSTR");
    char key[VI_FIND_BUFLEN] = "";
    ASSERT_EQ(viLock(vi, VI_SHARED_LOCK, 0, "bench", key), VI_SUCCESS);
    EXPECT_STREQ(key, "bench");
    char key2[VI_FIND_BUFLEN] = "";
    // The key returned to the first holder admits the second session, which can then write while
    // the outsider cannot.
    ASSERT_EQ(viLock(second, VI_SHARED_LOCK, 0, key, key2), VI_SUCCESS);
    EXPECT_EQ(writeText(second, "*CLS"), VI_SUCCESS);
    EXPECT_EQ(writeText(outsider, "*CLS"), VI_ERROR_RSRC_LOCKED);
    // A different key does not start a second shared lock beside the first; it is refused as the
    // wrong key.
    EXPECT_EQ(viLock(outsider, VI_SHARED_LOCK, 0, "guess", key2), VI_ERROR_INV_ACCESS_KEY);
    // An exclusive lock cannot be had while others share the resource.
    EXPECT_EQ(viLock(outsider, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_ERROR_RSRC_LOCKED);
    EXPECT_EQ(viLock(vi, 7, 0, nullptr, nullptr), VI_ERROR_INV_LOCK_TYPE);
    EXPECT_EQ(viUnlock(vi), VI_SUCCESS);
    EXPECT_EQ(viUnlock(second), VI_SUCCESS);
    // Both holders have unlocked by now, so the outsider gets through without a key.
    EXPECT_EQ(writeText(outsider, "*CLS"), VI_SUCCESS);
    // Without a key of its own a session gets a generated one.
    ASSERT_EQ(viLock(outsider, VI_SHARED_LOCK, 0, nullptr, key), VI_SUCCESS);
    EXPECT_STRNE(key, "");
}

}  // namespace
