// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Asynchronous transfers and their completion events; service requests of the simulated
// instrument on VXI and GPIB-VXI.
#include "visa_test_support.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;
using visa_test::writeText;

// Checks asynchronous reads and writes against a scripted TestDevice, and service requests against
// the simulated instrument. The first fixture opens the session and enables completion events in
// queue mode before a test starts any transfer. Tests then start jobs, and next() takes one event
// at a time and copies its attributes into a Completion, to be matched with the job by its id.
// Service requests have a fixture of their own, which runs once for each bus.
class AsyncIoTest : public visa_test::VisaTest {
  protected:
    void SetUp() override {
        VisaTest::SetUp();
        vi = openTestDevice(dev);
        ASSERT_EQ(viEnableEvent(vi, VI_EVENT_IO_COMPLETION, VI_QUEUE, VI_NULL), VI_SUCCESS);
    }

    // The next completion: its status, job, count and buffer.
    struct Completion {
        // Starts as an error, so that a Completion nobody filled in cannot pass for a successful
        // wait.
        ViStatus waited = VI_ERROR_SYSTEM_ERROR;
        ViStatus status = 0;
        ViJobId job = 0;
        ViUInt64 count = 0;
        ViUInt64 buffer = 0;
        char operation[VI_FIND_BUFLEN] = {};
    };
    // Callers must look at waited first: after a failed wait the other fields still hold their
    // zeros. The time-out here is that of the wait, separate from the one of the transfer.
    Completion next(ViUInt32 timeout = 2000) {
        Completion c;
        ViEvent event = VI_NULL;
        ViEventType type = 0;
        c.waited = viWaitOnEvent(vi, VI_EVENT_IO_COMPLETION, timeout, &type, &event);
        // VISA errors are negative, and there is no event to read or close then. Warnings are
        // positive and go on.
        if (c.waited < 0) return c;
        EXPECT_EQ(type, VI_EVENT_IO_COMPLETION);
        EXPECT_EQ(viGetAttribute(event, VI_ATTR_STATUS, &c.status), VI_SUCCESS);
        EXPECT_EQ(viGetAttribute(event, VI_ATTR_JOB_ID, &c.job), VI_SUCCESS);
        EXPECT_EQ(viGetAttribute(event, VI_ATTR_RET_COUNT_64, &c.count), VI_SUCCESS);
        EXPECT_EQ(viGetAttribute(event, VI_ATTR_BUFFER, &c.buffer), VI_SUCCESS);
        EXPECT_EQ(viGetAttribute(event, VI_ATTR_OPER_NAME, c.operation), VI_SUCCESS);
        // What a service request has, a completion has not.
        ViUInt16 sigp = 0;
        EXPECT_EQ(viGetAttribute(event, VI_ATTR_SIGP_STATUS_ID, &sigp), VI_ERROR_NSUP_ATTR);
        // An event taken from the queue belongs to the caller, who has to close it.
        viClose(event);
        return c;
    }

    std::shared_ptr<rxvisa::TestDevice> dev;
    ViSession vi = VI_NULL;
};

TEST_F(AsyncIoTest, ReadAndWriteEndWithTheirCompletionEvents) {
    const char command[] = "MEAS?\n";
    ViJobId writeJob = 0;
    // Six bytes: MEAS? and the line feed, without the terminating null of the array.
    ASSERT_EQ(viWriteAsync(vi, reinterpret_cast<ViConstBuf>(command), 6, &writeJob), VI_SUCCESS);
    Completion w = next();
    ASSERT_EQ(w.waited, VI_SUCCESS);
    EXPECT_EQ(w.status, VI_SUCCESS);
    EXPECT_EQ(w.job, writeJob);
    EXPECT_EQ(w.count, 6u);
    EXPECT_STREQ(w.operation, "viWriteAsync");
    EXPECT_EQ(dev->messages(), std::vector<std::string>{"MEAS?\n"});

    // Queued before the read starts, so the read finds its reply waiting.
    dev->queueReply("+1.5E+00\n");
    ViByte buffer[64] = {};
    ViJobId readJob = 0;
    ASSERT_EQ(viReadAsync(vi, buffer, sizeof buffer, &readJob), VI_SUCCESS);
    EXPECT_NE(readJob, writeJob);
    Completion r = next();
    ASSERT_EQ(r.waited, VI_SUCCESS);
    EXPECT_EQ(r.status, VI_SUCCESS);
    EXPECT_EQ(r.job, readJob);
    // The reply is nine characters long with its line feed; the count does not depend on the 64
    // bytes offered.
    EXPECT_EQ(r.count, 9u);
    // The event gives back the caller's own address. The transfer fills that memory later, so it
    // has to live until the completion has come.
    EXPECT_EQ(r.buffer, reinterpret_cast<ViUInt64>(buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 9), "+1.5E+00\n");

    // A read that fails carries the synchronous status: here the time-out.
    ASSERT_EQ(viReadAsync(vi, buffer, sizeof buffer, nullptr), VI_SUCCESS);
    EXPECT_EQ(next().status, VI_ERROR_TMO);
}

TEST_F(AsyncIoTest, TerminateEndsAPendingReadWithAbort) {
    // With 20 s allowed for a read, a completion within the 5 s checked below can only come from
    // viTerminate.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 20000), VI_SUCCESS);
    ViByte first[16], second[16];
    ViJobId running = 0, queued = 0;
    ASSERT_EQ(viReadAsync(vi, first, sizeof first, &running), VI_SUCCESS);
    ASSERT_EQ(viReadAsync(vi, second, sizeof second, &queued), VI_SUCCESS);
    // Gives the first read time to start, while the second waits behind it.
    std::this_thread::sleep_for(30ms);
    // The job not started ends at once; the running one as soon as its read notices.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(viTerminate(vi, VI_NULL, queued), VI_SUCCESS);
    ASSERT_EQ(viTerminate(vi, VI_NULL, running), VI_SUCCESS);
    // Declarators are initialised from left to right, so a is the event that came first: the
    // queued job, which was also terminated first.
    Completion a = next(), b = next();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(a.job, queued);
    EXPECT_EQ(b.job, running);
    EXPECT_EQ(a.status, VI_ERROR_ABORT);
    EXPECT_EQ(b.status, VI_ERROR_ABORT);
    // Nothing left to end.
    EXPECT_EQ(viTerminate(vi, VI_NULL, running), VI_ERROR_INV_JOB_ID);
    // No job is left, so a null job id finds nothing to end either.
    EXPECT_EQ(viTerminate(vi, VI_NULL, VI_NULL), VI_ERROR_INV_JOB_ID);
    // The job id is stale by now as well, so this also shows that the degree is checked before the
    // job.
    EXPECT_EQ(viTerminate(vi, 1, running), VI_ERROR_INV_DEGREE);
    // A job is looked up in the session it is given for; the resource manager has none.
    EXPECT_EQ(viTerminate(rm, VI_NULL, running), VI_ERROR_INV_JOB_ID);
}

TEST_F(AsyncIoTest, AWaitForACompletionTimesOutWhenNothingCompletes) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(next(200).waited, VI_ERROR_TMO);
    auto waited = std::chrono::steady_clock::now() - start;
    // The wait must not give up early; the immediate one that follows need not wait at all.
    EXPECT_GE(waited, 200ms);
    EXPECT_EQ(next(VI_TMO_IMMEDIATE).waited, VI_ERROR_TMO);
}

TEST_F(AsyncIoTest, ClosingTheSessionEndsItsJobs) {
    // Keeps the read from timing out by itself within the 5 s allowed for the close.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 20000), VI_SUCCESS);
    ViByte buffer[16];
    // No reply is queued, so the job is still pending at viClose. Its buffer is a local array, so
    // the job must be over before the test returns.
    ASSERT_EQ(viReadAsync(vi, buffer, sizeof buffer, nullptr), VI_SUCCESS);
    std::this_thread::sleep_for(20ms);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(viClose(vi), VI_SUCCESS);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// The simulated instrument requests service when its summary (STB & SRE) rises: here the
// message-available bit of a reply, on each bus that reaches it.
class ServiceRequestTest : public visa_test::VisaTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(ServiceRequestTest, TheSimulatedInstrumentRequestsServiceWhenItsSummaryRises) {
    // The system has to be in place before open() looks up the name. It describes the same
    // instrument on both buses, each with its controller in slot 0.
    useSystem(
        "VXI0::0::INSTR controller slot=0\nVXI0::24::INSTR rx4160 slot=2\n"
        "GPIB-VXI1::0::INSTR controller slot=0\nGPIB-VXI1::24::INSTR rx4160 slot=2\n");
    ViSession vi = open(GetParam());
    ASSERT_NE(vi, VI_NULL);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_SUCCESS);
    // 16 is bit 4 of the status byte, message available; it is the only bit enabled to raise the
    // summary. No reply is waiting yet, so the first wait must time out.
    ASSERT_EQ(writeText(vi, "*CLS;*SRE 16\n"), VI_SUCCESS);
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 100, nullptr, nullptr), VI_ERROR_TMO);
    ASSERT_EQ(writeText(vi, "*IDN?\n"), VI_SUCCESS);
    // The reply to *IDN? is left unread on purpose, which keeps the message-available bit set for
    // the checks that follow.
    ASSERT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 2000, nullptr, nullptr), VI_SUCCESS);
    ViUInt16 stb = 0;
    ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    // 0x50 is 0x40, the request for service, plus 0x10, the message waiting.
    EXPECT_EQ(stb & 0x50, 0x50);
    // Still set, so no new request until it falls and rises again.
    EXPECT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 100, nullptr, nullptr), VI_ERROR_TMO);
    viClose(vi);
}

// The parameter is the resource name itself, so both runs differ only in the bus they go through.
INSTANTIATE_TEST_SUITE_P(Buses, ServiceRequestTest,
                         ::testing::Values("VXI0::24::INSTR", "GPIB-VXI1::24::INSTR"));

}  // namespace
