// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "functions.h"
#include "kprx4160.h"
#include "names.h"
#include "numbers.h"
#include "output.h"
#include "progress.h"
#include "session.h"

namespace rx4160 {
namespace {

// The instrument keeps at most this many readings of one measurement.
constexpr long kReadingMemory = 20000;
// Operation condition bits while a measurement runs: measuring, waiting for trigger, for arm.
constexpr ViInt32 kMeasuring = 16;
constexpr ViInt32 kWaitingForTrigger = 32;
constexpr ViInt32 kWaitingForArm = 64;
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The member defaults are what an option left out stands for. function starts null and is set by
// parseRequest; configure and runMeasure dereference it, so a Request must pass through a
// successful parseRequest first.
struct Request {
    const Function* function = nullptr;
    bool autoRange = true;
    double range = 0.0;
    double nplc = 1.0;
    long count = 1;
    ViInt16 trigger = kprx4160_TRIG_SOUR_IMM;
};

// Needs no session, so a bad option is reported before the instrument is opened. Success is
// kExitOk, which is 0, so the caller's `if (int code = ...)` goes on.
int parseRequest(const Invocation& invocation, Request& request) {
    std::string name = invocation.has("--function") ? invocation.value("--function") : "volt_dc";
    request.function = findFunction(name);
    if (!request.function) {
        return fail(kExitUsage, "--function must be one of " + functionNames() + ", not " + name);
    }
    // "auto" is handled like a missing option: autoRange stays true and range stays 0.0.
    if (invocation.has("--range") && !sameName(invocation.value("--range"), "auto")) {
        request.autoRange = false;
        // The lower bound handed to parseReal is 0, so the separate test makes sure that zero
        // itself is refused.
        if (!parseReal(invocation.value("--range"), 0.0, 1e9, request.range) ||
            request.range <= 0) {
            return fail(kExitUsage, "--range must be a positive number or auto");
        }
    }
    if (invocation.has("--nplc") &&
        !parseReal(invocation.value("--nplc"), 0.03, 100.0, request.nplc)) {
        return fail(kExitUsage, "--nplc must be a number from 0.03 to 100");
    }
    if (invocation.has("--count") &&
        !parseInteger(invocation.value("--count"), 1, kReadingMemory, request.count)) {
        return fail(kExitUsage, "--count must be a whole number from 1 to 20000");
    }
    if (invocation.has("--trigger")) {
        // The position of the name in the driver's array is also the number the driver takes for
        // the source. LAST is an index, hence the + 1 for the array's length.
        int index = indexOfName(rx4160_trigSour_a, kprx4160_TRIG_SOUR_LAST + 1,
                                invocation.value("--trigger"));
        if (index < 0) {
            return fail(kExitUsage, "--trigger must be one of " +
                                        namesOf(rx4160_trigSour_a, kprx4160_TRIG_SOUR_LAST + 1));
        }
        request.trigger = static_cast<ViInt16>(index);
    }
    return kExitOk;
}

// The function is selected first, then its range and NPLC are set through the family's calls. The
// first failing step ends the work, and the settings made before it stay in the instrument.
int configure(ViSession session, const Request& request) {
    const Family& family = *request.function->family;
    ViStatus status = kprx4160_func(session, request.function->driverIndex);
    if (status < VI_SUCCESS) return failStatus(session, status, "setting the function");
    status = family.setRange(session, request.autoRange, request.range);
    // The range is the third argument of setRange, so this status means that the driver refused
    // its value; the message can then name the option and not just the failed call.
    if (status == VI_ERROR_PARAMETER3) {
        return fail(kExitUsage, "--range " + formatReal(request.range) +
                                    " is outside the ranges of " + request.function->name);
    }
    if (status < VI_SUCCESS) return failStatus(session, status, "setting the range");
    status = family.setNplc(session, request.nplc);
    if (status < VI_SUCCESS) return failStatus(session, status, "setting the NPLC");
    status = kprx4160_trigSour(session, request.trigger);
    if (status < VI_SUCCESS) return failStatus(session, status, "setting the trigger source");
    // With one trigger, the sample count alone decides how many readings come back: --count 50
    // gives 1 x 50.
    status = kprx4160_trigCoun(session, 1);
    if (status < VI_SUCCESS) return failStatus(session, status, "setting the trigger count");
    status = kprx4160_sampCoun(session, static_cast<ViInt32>(request.count));
    if (status < VI_SUCCESS) return failStatus(session, status, "setting the sample count");
    return kExitOk;
}

// Seconds the measurement takes once triggered: the trigger delay, then each sample one
// integration time long, or one sample timer apart when the timer paces them. Waits for the
// trigger are not counted.
double expectedSeconds(ViSession session, const Request& request) {
    // A failed query falls back to 60 Hz. The result is only an estimate, so no query in this
    // method makes the measurement fail.
    ViInt16 lineFrequency = 60;
    if (kprx4160_calLfr_Q(session, &lineFrequency) < VI_SUCCESS) lineFrequency = 60;
    double hertz = lineFrequency == 60 ? 60.0 : 50.0;  // 400 Hz integrates as 50 Hz
    // One power-line cycle lasts 1 / hertz seconds: NPLC 1 takes 0.02 s at 50 Hz, and NPLC 6 takes
    // 0.1 s at 60 Hz.
    double perSample = request.nplc / hertz;
    ViInt32 count = 0;
    ViInt16 source = kprx4160_SAMP_SOUR_IMM;
    ViReal64 timer = 0.0;
    if (kprx4160_sample_Q(session, &count, &source, &timer) >= VI_SUCCESS &&
        source == kprx4160_SAMP_SOUR_TIM) {
        // The slower of the two sets the pace: with 0.02 s of integration and a timer of 0.1 s,
        // 100 samples count as 10 s.
        perSample = std::max(perSample, timer);
    }
    ViBoolean autoDelay = VI_TRUE;
    ViReal64 delay = 0.0;
    if (kprx4160_trigDel_Q(session, &autoDelay, &delay) < VI_SUCCESS) delay = 0.0;
    return delay + static_cast<double>(request.count) * perSample;
}

// Polls the operation condition register until none of the three activity bits is set. It must run
// after the measurement is initiated, since an idle instrument shows none of them and would pass
// as finished at once. The estimate serves both the deadline and the progress bar.
int waitForReadings(ViSession session, const Request& request, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const double expected = expectedSeconds(session, request);
    // The clock starts after the queries of expectedSeconds, so their time is not taken from the
    // allowance. With 10 s expected and a time-out of 5000 ms, the deadline lies 10 x 1.5 + 5 = 20
    // s ahead.
    const auto start = Clock::now();
    // The samples' own time, then the time-out for everything else (arming, triggers, I/O).
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(expected * 1.5) +
                                      std::chrono::milliseconds(timeoutMs));
    Progress progress;
    auto measuringSince = Clock::now();
    bool measuring = false;
    while (true) {
        ViInt32 condition = 0;
        ViStatus status =
            kprx4160_queryDeviceStatusReg(session, kprx4160_OPERATION_CONDITION, &condition);
        if (status < VI_SUCCESS) {
            progress.finish();
            return failStatus(session, status, "waiting for the measurement");
        }
        // Tested before the deadline, so a measurement found complete at a late poll still counts
        // as a success.
        if ((condition & (kMeasuring | kWaitingForTrigger | kWaitingForArm)) == 0) break;
        auto now = Clock::now();
        if (now > deadline) {
            // The progress display is closed before anything else is written to stderr. The abort
            // then stops the measurement, which would otherwise go on running in the instrument
            // after the command has ended.
            progress.finish();
            kprx4160_abor(session);
            return fail(kExitIo, "the measurement did not complete in time (aborted)");
        }
        // A waiting bit outranks the measuring bit. Clearing the flag makes the elapsed time start
        // again from zero when measuring resumes, so time spent waiting for a trigger never moves
        // the bar.
        if (condition & (kWaitingForTrigger | kWaitingForArm)) {
            progress.update(0.0, "waiting for trigger");
            measuring = false;
        } else {
            if (!measuring) measuringSince = now;
            measuring = true;
            double elapsed = std::chrono::duration<double>(now - measuringSince).count();
            // The bar stops at 0.99 because the end is known only from the register: 3 s of 10
            // shows 0.3, and 12 s of 10 still shows 0.99. The test for a positive estimate avoids
            // a division by zero.
            progress.update(expected > 0 ? std::min(elapsed / expected, 0.99) : 0.0, "measuring");
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    progress.finish();
    return kExitOk;
}

}  // namespace

// The steps depend on each other: options are checked before the session opens, settings are made
// before the measurement starts, and the readings are fetched only once the instrument is idle
// again.
int runMeasure(const Invocation& invocation) {
    Request request;
    if (int code = parseRequest(invocation, request)) return code;
    Session session;
    if (int code = session.open(invocation.operands[0], invocation)) return code;
    ViSession handle = session.handle();
    if (int code = configure(handle, request)) return code;
    ViStatus status = kprx4160_initImm(handle);
    if (status < VI_SUCCESS) return failStatus(handle, status, "starting the measurement");
    // The bus trigger has to follow the initiate, since before that no measurement is waiting for
    // it. For the other sources nothing is sent here.
    if (request.trigger == kprx4160_TRIG_SOUR_BUS) {
        status = kprx4160_trg(handle);
        if (status < VI_SUCCESS) return failStatus(handle, status, "sending the bus trigger");
    }
    if (int code = waitForReadings(handle, request, timeoutMs(invocation))) return code;
    // fetc_Q stores every reading of the reply and cannot be told the capacity: the array holds
    // the instrument's whole reading memory, more than any measurement of it can answer.
    std::vector<ViReal64> readings(static_cast<std::size_t>(kReadingMemory) + 1, 0.0);
    ViInt32 count = 0;
    status = kprx4160_fetc_Q(handle, readings.data(), &count);
    if (status < VI_SUCCESS) return failStatus(handle, status, "fetching the readings");
    // Cuts the array down to the readings received: a count of 50 leaves 50 of the 20001 elements.
    // The clamp keeps a negative count from turning into a huge size.
    readings.resize(static_cast<std::size_t>(std::clamp<ViInt32>(count, 0, kReadingMemory)));
    printReadings(request.function->name, request.function->unit, readings, formatOf(invocation));
    return kExitOk;
}

}  // namespace rx4160
