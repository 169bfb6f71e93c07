// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "core/fault_plan.h"

#include <algorithm>

#include "scpi/errors.h"

namespace sim {
namespace {

// One fault key; `extra` names the parameter the kind takes besides its trigger.
struct FaultKey {
    const char* key;
    FaultKind kind;
    // Null for a kind without a parameter of its own; min and max are then not looked at.
    const char* extra;
    double min;
    double max;
};
constexpr FaultKey kFaultKeys[] = {
    {"fault_delay", FaultKind::ReplyDelay, "seconds", 0, 3600},
    {"fault_no_reply", FaultKind::ReplyLost, nullptr, 0, 0},
    {"fault_short_reply", FaultKind::ReplyShort, nullptr, 0, 0},
    {"fault_garbage", FaultKind::ReplyGarbage, nullptr, 0, 0},
    {"fault_error", FaultKind::QueuedError, "code", -32768, 32767},
    {"fault_drop", FaultKind::ConnectionDrop, nullptr, 0, 0},
    {"fault_selftest", FaultKind::SelfTestFailure, "result", 1, 65535},
    {"fault_fifo_overflow", FaultKind::FifoOverflow, nullptr, 0, 0},
};

// The macro expands to one comparison per entry of the SCPI error list, so the accepted codes
// follow that list without a second table here.
bool knownError(long long code) {
#define RXSIM_FAULT_ERROR_CODE(name, number, text) \
    if (code == (number)) return true;
    RXSIM_SCPI_ERRORS(RXSIM_FAULT_ERROR_CODE)
#undef RXSIM_FAULT_ERROR_CODE
    return false;
}

// False means either that the key is absent or that its value is bad; only the latter rejects on
// reader, which is how FaultPlan::read tells them apart.
bool readFault(OptionReader& reader, const FaultKey& row, Fault& fault) {
    std::string text;
    if (!reader.text(row.key, text)) return false;
    std::map<std::string, std::string> parameters;
    if (!splitParameters(text, parameters)) {
        reader.reject(std::string("bad value \"") + text.substr(0, 40) + "\" for " + row.key +
                      ": expected name=value,name=value...");
        return false;
    }
    // Counted before the map is moved into sub, after which it can no longer be asked.
    const std::size_t triggers =
        parameters.count("after") + parameters.count("at") + parameters.count("prob");
    OptionReader sub(row.key, std::move(parameters));
    // -1 lies outside the ranges accepted below, so it marks a parameter that was not given.
    long long after = -1;
    double at = -1;
    double probability = -1;
    long long times = -1;
    sub.integer("after", 0, 0x7FFFFFFFFFFFFFFF, after);
    sub.real("at", 0, 1e9, at);
    sub.real("prob", 0, 1, probability);
    sub.integer("times", 0, 0x7FFFFFFFFFFFFFFF, times);
    fault.kind = row.kind;
    if (row.extra) {
        double extra = row.kind == FaultKind::SelfTestFailure ? 1 : 0;
        if (row.kind == FaultKind::QueuedError) extra = -310;
        sub.real(row.extra, row.min, row.max, extra);
        if (row.kind == FaultKind::QueuedError && sub.ok() &&
            (extra != static_cast<long long>(extra) || !knownError(static_cast<long long>(extra))))
            sub.reject("code " + std::to_string(extra) + " is not an error number it knows");
        // One number fills all three fields, whatever the kind; code and result lose the fraction,
        // so a delay of 0.5 leaves 0 in both.
        fault.seconds = extra;
        fault.code = static_cast<int>(extra);
        fault.result = static_cast<int>(extra);
    }
    // Exactly one trigger must be present: "after=3,at=2" counts 2 and "times=5" alone counts 0,
    // and both are rejected.
    if (sub.ok() && triggers != 1) sub.reject("give one of after=N, at=SECONDS or prob=P");
    if (!sub.finish()) {
        reader.reject(sub.error());
        return false;
    }
    // With a single trigger guaranteed, the one that is not negative is the one given.
    if (after >= 0) {
        fault.trigger = Fault::Trigger::After;
        fault.afterMessages = static_cast<std::uint64_t>(after);
    } else if (at >= 0) {
        fault.trigger = Fault::Trigger::At;
        fault.at =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(at));
    } else {
        fault.trigger = Fault::Trigger::Probability;
        fault.probability = probability;
    }
    // Counted triggers strike once unless told otherwise; a probability strikes on and on.
    fault.times = times >= 0 ? static_cast<std::uint64_t>(times)
                             : (fault.trigger == Fault::Trigger::Probability ? 0 : 1);
    return true;
}

}  // namespace

// The same seed and the same sequence of calls repeat the same random strikes and garbage. Faults
// read before a bad key stay in the plan when this returns false.
bool FaultPlan::read(OptionReader& reader, std::uint64_t seed) {
    random_.seed(seed ^ 0xFA17u);
    for (const FaultKey& row : kFaultKeys) {
        Fault fault;
        if (readFault(reader, row, fault)) faults_.push_back(fault);
        if (!reader.ok()) return false;
    }
    return true;
}

const Fault* FaultPlan::strike(FaultKind kind, std::chrono::nanoseconds now,
                               std::uint64_t messages) {
    for (Fault& fault : faults_) {
        // A limit of 0 means no limit, so an explicit times=0 also lets a counted trigger strike
        // on and on.
        if (fault.kind != kind || (fault.times != 0 && fault.struck >= fault.times)) continue;
        bool strikes = false;
        switch (fault.trigger) {
            // With after=3 the first strike comes at a message count of 4. The condition then
            // stays true, as it does for At, so only times ends the strikes.
            case Fault::Trigger::After: strikes = messages > fault.afterMessages; break;
            case Fault::Trigger::At: strikes = now >= fault.at; break;
            case Fault::Trigger::Probability:
                // The draw lies in [0, 1), so prob=0 never strikes and prob=1 does on each call
                // until times is used up.
                strikes =
                    std::uniform_real_distribution<double>(0.0, 1.0)(random_) < fault.probability;
                break;
        }
        if (!strikes) continue;
        ++fault.struck;
        return &fault;
    }
    return nullptr;
}

std::string FaultPlan::garbage(std::size_t size) {
    static constexpr char kGarbage[] = "#@!?%&*~^$xqzwk";
    std::string bytes(size, '#');
    // Both bounds are inclusive and sizeof counts the terminating null: 15 characters give 16, so
    // the last index is 14. Picks come from the generator strike uses, so they shift its later
    // draws.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kGarbage - 2);
    for (char& c : bytes) c = kGarbage[pick(random_)];
    return bytes;
}

}  // namespace sim
