// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Event handlers: their order, their thread, the suspended mechanism, and handlers that close
// their session or block.
#include "visa_test_support.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the handlers saw, shared with the test through the user handle.
struct Calls {
    // Guards the vectors below and the released flag; the handler thread fills the vectors while
    // the test thread waits on changed or counts.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> order;  // the tag of each handler called
    std::vector<std::thread::id> threads;
    std::vector<ViEventType> contextTypes;  // VI_ATTR_EVENT_TYPE read from the context
    std::vector<ViEvent> contexts;
    // Indexed by handler tag, 0 to 3. VI_SUCCESS passes the event on to the next handler,
    // VI_SUCCESS_NCHAIN stops it there.
    ViStatus answer[4] = {VI_SUCCESS, VI_SUCCESS, VI_SUCCESS, VI_SUCCESS};
    bool closeSession = false;
    bool block = false;
    bool released = false;

    // Counts calls from the start of the test, not from this wait, so a call that came before the
    // wait is not missed. Returns false if fewer than count arrived within 5 seconds.
    bool waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return order.size() >= count; });
    }
    std::size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return order.size();
    }
};

// Handler calls that have returned, kept outside the fixture that a late call might outlive.
std::atomic<int> returnedCalls{0};

// The user handle of one installed handler. The tests install the same function each time, so the
// address of its Tagged is what tells one installation from another, both here and in
// viUninstallHandler.
struct Tagged {
    Calls* calls;
    int tag;
};

// Records the call, then blocks, closes the session or ends the chain as the Calls flags say. The
// flags are set by the test before it enables the handlers.
ViStatus _VI_FUNCH recordCall(ViSession vi, ViEventType, ViEvent context, ViAddr user) {
    auto* t = static_cast<Tagged*>(user);
    Calls& c = *t->calls;
    ViEventType type = 0;
    // Read while the call is running, because the context is no longer valid after the handler
    // returns.
    viGetAttribute(context, VI_ATTR_EVENT_TYPE, &type);
    std::unique_lock<std::mutex> lock(c.mutex);
    c.order.push_back(t->tag);
    c.threads.push_back(std::this_thread::get_id());
    c.contextTypes.push_back(type);
    c.contexts.push_back(context);
    c.changed.notify_all();
    // The wait gives up the mutex, so the test can still see this call through waitFor and can set
    // released. After 10 seconds the handler goes on by itself.
    if (c.block) c.changed.wait_for(lock, 10s, [&] { return c.released; });
    // Both values are copied under the lock, so Calls is not touched again once the mutex is
    // unlocked.
    const bool close = c.closeSession;
    const ViStatus answer = c.answer[t->tag];
    lock.unlock();
    if (close) viClose(vi);
    // Comes after the optional viClose, so a test that sees the new value knows the handler has
    // only its return left.
    ++returnedCalls;
    return answer;
}

class EventHandlerTest : public visa_test::VisaTest {
  protected:
    void SetUp() override {
        VisaTest::SetUp();
        vi = openTestDevice(dev);
    }
    void install(int tag) {
        ASSERT_EQ(viInstallHandler(vi, VI_EVENT_SERVICE_REQ, recordCall, &tags[tag]), VI_SUCCESS);
    }
    std::shared_ptr<rxvisa::TestDevice> dev;
    ViSession vi = VI_NULL;
    Calls calls;
    // Index and tag agree: install(2) leads to a 2 in calls.order and to the answer in
    // calls.answer[2].
    Tagged tags[4] = {{&calls, 0}, {&calls, 1}, {&calls, 2}, {&calls, 3}};
};

// Handler 3 answers VI_SUCCESS, so 2 runs next; 2 answers VI_SUCCESS_NCHAIN, so 1 is not called
// and the order is {3, 2}.
TEST_F(EventHandlerTest, HandlersRunOnALibraryThreadLastInstalledFirstUntilOneEndsTheChain) {
    install(1);
    install(2);
    install(3);
    calls.answer[2] = VI_SUCCESS_NCHAIN;
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_HNDLR, VI_NULL), VI_SUCCESS);
    EXPECT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_HNDLR, VI_NULL), VI_SUCCESS_EVENT_EN);
    dev->raiseServiceRequest();
    ASSERT_TRUE(calls.waitFor(2));
    std::this_thread::sleep_for(50ms);  // a third call would come now
    std::lock_guard<std::mutex> lock(calls.mutex);
    EXPECT_EQ(calls.order, (std::vector<int>{3, 2}));
    EXPECT_NE(calls.threads[0], std::this_thread::get_id());
    EXPECT_EQ(calls.contextTypes,
              (std::vector<ViEventType>{VI_EVENT_SERVICE_REQ, VI_EVENT_SERVICE_REQ}));
    // The context was valid for the calls only.
    EXPECT_EQ(viClose(calls.contexts[0]), VI_ERROR_INV_OBJECT);
}

TEST_F(EventHandlerTest, SuspendedEventsWaitForTheHandlersAndCanBeDiscarded) {
    install(1);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_SUSPEND_HNDLR, VI_NULL), VI_SUCCESS);
    dev->raiseServiceRequest();
    dev->raiseServiceRequest();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls.count(), 0u);
    // Disabling keeps them; enabling the handlers delivers both.
    EXPECT_EQ(viDisableEvent(vi, VI_EVENT_SERVICE_REQ, VI_SUSPEND_HNDLR), VI_SUCCESS);
    EXPECT_EQ(viDisableEvent(vi, VI_EVENT_SERVICE_REQ, VI_ALL_MECH), VI_SUCCESS_EVENT_DIS);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_HNDLR, VI_NULL), VI_SUCCESS);
    EXPECT_TRUE(calls.waitFor(2));

    // Discarded per mechanism: the queue's events stay when the suspended ones go.
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE | VI_SUSPEND_HNDLR, VI_NULL),
              VI_SUCCESS);
    dev->raiseServiceRequest();
    // The one request went to both mechanisms. This drops the suspended copy, a second discard
    // finds nothing, and the queued copy still answers the wait.
    EXPECT_EQ(viDiscardEvents(vi, VI_EVENT_SERVICE_REQ, VI_SUSPEND_HNDLR), VI_SUCCESS);
    EXPECT_EQ(viDiscardEvents(vi, VI_EVENT_SERVICE_REQ, VI_SUSPEND_HNDLR), VI_SUCCESS_QUEUE_EMPTY);
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_HNDLR, VI_NULL), VI_SUCCESS);
    std::this_thread::sleep_for(50ms);
    // Still the two calls from the first half; a third would mean the discarded event was
    // delivered after all.
    EXPECT_EQ(calls.count(), 2u);
}

TEST_F(EventHandlerTest, QueueAndHandlerTogetherEachGetTheEvent) {
    install(1);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE | VI_HNDLR, VI_NULL), VI_SUCCESS);
    dev->raiseServiceRequest();
    EXPECT_TRUE(calls.waitFor(1));
    ViEventType type = 0;
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 1000, &type, nullptr), VI_SUCCESS);
    EXPECT_EQ(type, VI_EVENT_SERVICE_REQ);
}

TEST_F(EventHandlerTest, UninstallTakesTheMatchingHandlerOrAll) {
    install(1);
    install(2);
    // Same function but a handle that was not installed, which is a wrong reference. The next call
    // names an event type with no handler, which gets a different error.
    EXPECT_EQ(viUninstallHandler(vi, VI_EVENT_SERVICE_REQ, recordCall, &tags[3]),
              VI_ERROR_INV_HNDLR_REF);
    EXPECT_EQ(viUninstallHandler(vi, VI_EVENT_IO_COMPLETION, recordCall, &tags[1]),
              VI_ERROR_HNDLR_NINSTALLED);
    EXPECT_EQ(viUninstallHandler(vi, VI_EVENT_SERVICE_REQ, recordCall, &tags[2]), VI_SUCCESS);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_HNDLR, VI_NULL), VI_SUCCESS);
    dev->raiseServiceRequest();
    ASSERT_TRUE(calls.waitFor(1));
    EXPECT_EQ(calls.order, std::vector<int>{1});
    EXPECT_EQ(viUninstallHandler(vi, VI_EVENT_SERVICE_REQ, VI_ANY_HNDLR, nullptr), VI_SUCCESS);
    EXPECT_EQ(viUninstallHandler(vi, VI_EVENT_SERVICE_REQ, VI_ANY_HNDLR, nullptr),
              VI_ERROR_HNDLR_NINSTALLED);
    EXPECT_EQ(viInstallHandler(vi, VI_EVENT_TRIG, recordCall, nullptr), VI_ERROR_INV_EVENT);
}

TEST_F(EventHandlerTest, AHandlerMayCloseItsOwnSession) {
    install(1);
    calls.closeSession = true;
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_HNDLR, VI_NULL), VI_SUCCESS);
    dev->raiseServiceRequest();
    ASSERT_TRUE(calls.waitFor(1));
    // The close has happened once the handle is gone; the library goes on.
    for (int i = 0; i < 200 && viClose(vi) != VI_ERROR_INV_OBJECT; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(viClose(vi), VI_ERROR_INV_OBJECT);
    ViSession again = open("VXI0::7::INSTR");
    EXPECT_EQ(viClose(again), VI_SUCCESS);
}

TEST_F(EventHandlerTest, AHandlerThatBlocksHoldsUpNeitherCallsNorClose) {
    // The counter is shared by the tests of the process, so only its increase counts.
    const int before = returnedCalls;
    install(1);
    calls.block = true;
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE | VI_HNDLR, VI_NULL), VI_SUCCESS);
    dev->raiseServiceRequest();
    ASSERT_TRUE(calls.waitFor(1));
    // While the handler waits, the session still works and the queue still fills.
    dev->raiseServiceRequest();
    // Two requests are queued, and taking one leaves the other, hence VI_SUCCESS_QUEUE_NEMPTY.
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 1000, nullptr, nullptr),
              VI_SUCCESS_QUEUE_NEMPTY);
    ViUInt32 timeout = 0;
    EXPECT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &timeout), VI_SUCCESS);
    // Must return while the handler is still blocked, as released is set only afterwards.
    EXPECT_EQ(viClose(vi), VI_SUCCESS);
    {
        std::lock_guard<std::mutex> lock(calls.mutex);
        // Set under the mutex so that the handler cannot check the flag, miss the change and then
        // sleep through the notification.
        calls.released = true;
    }
    calls.changed.notify_all();
    // Polls for up to 5 seconds. The handler uses calls, a member of the fixture, so the test must
    // not end before it returns.
    for (int i = 0; i < 500 && returnedCalls == before; ++i) std::this_thread::sleep_for(10ms);
    // Exactly one call: the second request was still undelivered to the handler when the session
    // closed.
    EXPECT_EQ(returnedCalls, before + 1);
    std::this_thread::sleep_for(20ms);  // the handler thread's last steps after the call
}

}  // namespace
