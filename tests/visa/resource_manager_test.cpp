// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The default resource manager as a resource: its locks and template attributes, as every
// resource-manager session of the process sees them.
#include "visa_test_support.h"

#include <chrono>

namespace {

class ResourceManagerTest : public visa_test::VisaTest {
  protected:
    void SetUp() override {
        VisaTest::SetUp();
        ASSERT_EQ(viOpenDefaultRM(&second), VI_SUCCESS);
    }
    void TearDown() override {
        viClose(second);
        VisaTest::TearDown();
    }
    ViAccessMode lockState(ViSession session) {
        ViAccessMode state = 99;
        EXPECT_EQ(viGetAttribute(session, VI_ATTR_RSRC_LOCK_STATE, &state), VI_SUCCESS);
        return state;
    }
    ViSession second = VI_NULL;
};

TEST_F(ResourceManagerTest, LocksAreSharedByEveryResourceManagerSession) {
    EXPECT_EQ(viUnlock(rm), VI_ERROR_SESN_NLOCKED);
    EXPECT_EQ(lockState(rm), VI_NO_LOCK);
    ASSERT_EQ(viLock(rm, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_SUCCESS);
    EXPECT_EQ(viLock(rm, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_SUCCESS_NESTED_EXCLUSIVE);
    EXPECT_EQ(lockState(second), VI_EXCLUSIVE_LOCK);
    EXPECT_EQ(viLock(second, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_ERROR_RSRC_LOCKED);
    EXPECT_EQ(viLock(second, VI_SHARED_LOCK, 20, nullptr, nullptr), VI_ERROR_TMO);
    EXPECT_EQ(viUnlock(second), VI_ERROR_SESN_NLOCKED);
    // The resource manager's operations are the holder's alone; attributes stay readable.
    ViSession vi = VI_NULL;
    EXPECT_EQ(viOpen(second, "VXI0::24::INSTR", VI_NULL, VI_NULL, &vi), VI_ERROR_RSRC_LOCKED);
    EXPECT_EQ(viFindRsrc(second, "?*", nullptr, nullptr, nullptr), VI_ERROR_RSRC_LOCKED);
    ViUInt32 length = 0;
    EXPECT_EQ(viGetAttribute(second, VI_ATTR_MAX_QUEUE_LENGTH, &length), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, "VXI0::24::INSTR", VI_NULL, VI_NULL, &vi), VI_SUCCESS);
    EXPECT_EQ(viClose(vi), VI_SUCCESS);
    EXPECT_EQ(viUnlock(rm), VI_SUCCESS_NESTED_EXCLUSIVE);
    EXPECT_EQ(viUnlock(rm), VI_SUCCESS);
    EXPECT_EQ(lockState(second), VI_NO_LOCK);

    char key[VI_FIND_BUFLEN] = "";
    char key2[VI_FIND_BUFLEN] = "";
    ASSERT_EQ(viLock(rm, VI_SHARED_LOCK, 0, "rm-key", key), VI_SUCCESS);
    EXPECT_STREQ(key, "rm-key");
    EXPECT_EQ(viLock(rm, VI_SHARED_LOCK, 0, nullptr, key2), VI_SUCCESS_NESTED_SHARED);
    EXPECT_EQ(viLock(second, VI_SHARED_LOCK, 0, "wrong", key2), VI_ERROR_INV_ACCESS_KEY);
    ASSERT_EQ(viLock(second, VI_SHARED_LOCK, 0, key, key2), VI_SUCCESS);
    EXPECT_EQ(lockState(rm), VI_SHARED_LOCK);
    EXPECT_EQ(viFindRsrc(second, "?*", nullptr, nullptr, nullptr), VI_SUCCESS);
    EXPECT_EQ(viLock(rm, 5, 0, nullptr, nullptr), VI_ERROR_INV_LOCK_TYPE);

    // A closed session's locks go with it.
    ASSERT_EQ(viClose(second), VI_SUCCESS);
    second = VI_NULL;
    EXPECT_EQ(viUnlock(rm), VI_SUCCESS_NESTED_SHARED);
    EXPECT_EQ(viUnlock(rm), VI_SUCCESS);
    EXPECT_EQ(lockState(rm), VI_NO_LOCK);

    // The resource manager's lock is its own: an instrument stays free.
    ASSERT_EQ(viLock(rm, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_SUCCESS);
    vi = open("VXI0::24::INSTR");
    EXPECT_EQ(lockState(vi), VI_NO_LOCK);
    EXPECT_EQ(viLock(vi, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_SUCCESS);
}

TEST_F(ResourceManagerTest, TemplateAttributes) {
    char name[VI_FIND_BUFLEN] = "x";
    ASSERT_EQ(viGetAttribute(rm, VI_ATTR_RSRC_NAME, name), VI_SUCCESS);
    EXPECT_STREQ(name, "");
    ViSession self = VI_NULL;
    ASSERT_EQ(viGetAttribute(second, VI_ATTR_RM_SESSION, &self), VI_SUCCESS);
    EXPECT_EQ(self, second);

    ViUInt32 length = 0;
    ASSERT_EQ(viGetAttribute(rm, VI_ATTR_MAX_QUEUE_LENGTH, &length), VI_SUCCESS);
    EXPECT_EQ(length, 50u);
    ASSERT_EQ(viSetAttribute(rm, VI_ATTR_MAX_QUEUE_LENGTH, 10), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(rm, VI_ATTR_MAX_QUEUE_LENGTH, &length), VI_SUCCESS);
    EXPECT_EQ(length, 10u);
    // A local attribute: the other session keeps its own.
    ASSERT_EQ(viGetAttribute(second, VI_ATTR_MAX_QUEUE_LENGTH, &length), VI_SUCCESS);
    EXPECT_EQ(length, 50u);
    EXPECT_EQ(viSetAttribute(rm, VI_ATTR_MAX_QUEUE_LENGTH, 0), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(viSetAttribute(rm, VI_ATTR_RSRC_LOCK_STATE, VI_NO_LOCK), VI_ERROR_ATTR_READONLY);

    // An instrument session still names its resource and its resource manager.
    ViSession vi = open("VXI0::24::INSTR");
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_RSRC_NAME, name), VI_SUCCESS);
    EXPECT_STREQ(name, "VXI0::24::INSTR");
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_RM_SESSION, &self), VI_SUCCESS);
    EXPECT_EQ(self, rm);
}

// A resource manager has no jobs of its own, so a wait for a completion on it runs out its time.
TEST_F(ResourceManagerTest, AWaitForACompletionTimesOutWhenNothingCompletes) {
    ASSERT_EQ(viEnableEvent(rm, VI_EVENT_IO_COMPLETION, VI_QUEUE, VI_NULL), VI_SUCCESS);
    ViEventType type = 0;
    ViEvent event = VI_NULL;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(viWaitOnEvent(rm, VI_EVENT_IO_COMPLETION, 200, &type, &event), VI_ERROR_TMO);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(viWaitOnEvent(rm, VI_EVENT_IO_COMPLETION, VI_TMO_IMMEDIATE, &type, &event),
              VI_ERROR_TMO);
    EXPECT_EQ(viDisableEvent(rm, VI_EVENT_IO_COMPLETION, VI_QUEUE), VI_SUCCESS);
}

}  // namespace
