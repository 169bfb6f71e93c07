// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "rx4160/command_helpers.h"
#include "rx4160/commands.h"
#include "scpi/format.h"
#include "scpi/settings.h"

namespace sim::rx4160 {
namespace {

using scpi::Call;
using scpi::Error;
using scpi::NumericSpec;

// Refuses the command while calibration is secured.
std::function<void(Call&)> protect(Model& model, std::function<void(Call&)> handler) {
    // Security is tested at each call, not when the row is added, so securing or unsecuring counts
    // from the next command on. The model is held by reference and must outlive the handler.
    return [&model, handler = std::move(handler)](Call& call) {
        if (model.calibration.secured()) {
            call.fail(Error::CommandProtected, "calibration secured");
            return;
        }
        handler(call);
    };
}

// A DC voltage range parameter.
std::optional<std::size_t> dcVoltageRange(Call& call, std::size_t i) {
    // An empty result tells the caller to return without changing anything.
    const std::optional<double> range = call.number(i, rangeSpec(Function::VoltageDc));
    if (!range) return std::nullopt;
    // The number has already been taken up to one of the ranges, so this turns it into the index
    // that the constants and zero values share.
    return rangeIndexFor(Function::VoltageDc, *range);
}

// What the converter shows for the present DC voltage input on a range, before any zero value:
// the zero value a zero calibration keeps.
double zeroReading(Model& model, std::size_t range) {
    // Does not use Calibration::convert, which subtracts the zero value already kept. With an
    // input of 0.001, gain 1 and offset 0, a second zero calibration through convert would read 0
    // and wipe out the first; this way it gives 0.001 again.
    const ConversionConstants& c = model.calibration.constants(Function::VoltageDc, range);
    return model.inputs.of(model.settings.input, Function::VoltageDc) * c.gain + c.offset;
}

// A zero value larger than this share of its range is no zero: the input is not shorted.
constexpr double kLargestZero = 0.01;

// Refuses a zero calibration of `range` unless the input is shorted: a reading beyond the
// range's overload limit or far from zero would become the zero of every later reading.
bool checkZeroInput(Call& call, Model& model, std::size_t range) {
    const RangeInfo& info = functionInfo(Function::VoltageDc).ranges[range];
    const double reading = zeroReading(model, range);
    // Tested before the narrower limit below, so that an overload is reported as one.
    if (std::fabs(reading) > info.overloadLimit) {
        call.fail(Error::ExecutionError, "zero calibration: input overloaded, short the input");
        return false;
    }
    // On a 10 V range the limit is 0.1 V: a reading of 0.05 or -0.05 passes, 0.2 is refused.
    if (std::fabs(reading) > kLargestZero * info.range) {
        call.fail(Error::ExecutionError, "zero calibration: input not near zero, short the input");
        return false;
    }
    return true;
}

void addConstantCommands(scpi::Engine& engine, Model& model) {
    Calibration& calibration = model.calibration;
    // Replaces the whole working set, zero values included, but leaves the stored set alone, so
    // CAL:RES can still bring that back.
    engine.add({"CALibration:DEFault",
                protect(model, [&calibration](Call&) { calibration.loadDefaults(); })});
    // Drops what CAL:VAL, CAL:ZERO and CAL:DEF changed since the last store, as these touch only
    // the working set.
    engine.add({"CALibration:RESet",
                protect(model, [&calibration](Call&) { calibration.restoreStored(); })});
    // Writing the non-volatile memory takes its time; what follows waits for it.
    engine.add({"CALibration:STORe", protect(model, [&model](Call& call) {
                    // A held command runs through this handler again, and `step` tells the passes
                    // apart: only the first starts the busy time. Without it each pass that finds
                    // the device idle would start a new wait, and the store would not be reached.
                    if (call.step == 0) model.beginBusy(kCalibrationStoreTime);
                    call.step = 1;
                    if (model.busy()) {
                        call.hold();
                        return;
                    }
                    // Reached only when the device is no longer busy, so the stored constants and
                    // the count change at the end of the wait.
                    model.calibration.store();
                })});
    // Not wrapped in protect, so the count can be read while calibration is secured.
    engine.add({"CALibration:NUMBer?", [&calibration](Call& call) {
                    call.reply(scpi::formatInteger(calibration.count()));
                }});
    // CAL:VAL <value>: the present input is known to be <value>; zero adjusts the offset of the
    // present function and range, anything else its gain.
    engine.add({"CALibration:VALue",
                protect(model,
                        [&model](Call& call) {
                            const std::optional<double> value =
                                call.number(0, NumericSpec::between(-1e15, 1e15));
                            if (!value) return;
                            const Function function = model.settings.function;
                            // A reference into the working set: the assignments below act on the
                            // next conversion, and CAL:RES undoes them unless CAL:STOR comes
                            // first.
                            ConversionConstants& c =
                                model.calibration.constants(function, model.rangeInUse(function));
                            double signal = model.inputs.of(model.settings.input, function);
                            // An AC input counts by its size. With an input of -2, offset 0 and a
                            // value of 2, the gain becomes 1 and not -1.
                            if (functionInfo(function).ac) signal = std::fabs(signal);
                            // Only an exact zero adjusts the offset; a tiny value such as 1e-9
                            // goes on to the gain.
                            if (*value == 0) {
                                // Solves signal * gain + offset = 0 with the present gain: a
                                // signal of 0.002 at gain 1 gives an offset of -0.002.
                                c.offset = -signal * c.gain;
                            } else if (signal != 0) {
                                // Solves signal * gain + offset = value with the present offset:
                                // for signal 10, offset 0.5 and value 10.7 the gain is 10.2 / 10 =
                                // 1.02. The offset goes into the result, so it should be adjusted
                                // first.
                                c.gain = (*value - c.offset) / signal;
                            } else {
                                // A gain cannot be derived from a signal of 0, as it would mean
                                // dividing by zero; the constants stay as they were.
                                call.fail(Error::SettingsConflict, "no input signal");
                            }
                        }),
                1, 1});

    // Builds the handler for either constant. Function and range are looked up at each query, so
    // the answer follows the present settings and shows working constants, stored or not.
    const auto present = [&model](bool gain) {
        return [&model, gain](Call& call) {
            const Function function = model.settings.function;
            const ConversionConstants& c =
                model.calibration.constants(function, model.rangeInUse(function));
            call.reply(scpi::formatReal(gain ? c.gain : c.offset));
        };
    };
    engine.add({"CALibration:CONVersion:GAIN?", present(true)});
    engine.add({"CALibration:CONVersion:OFFSet?", present(false)});
    for (std::size_t f = 0; f < kFunctionCount; ++f) {
        const auto function = static_cast<Function>(f);
        // `function` and `gain` are copied into the handler, which is called long after this pass
        // of the loop has ended; references to them would dangle.
        const auto ofRange = [&model, function](bool gain) {
            return [&model, function, gain](Call& call) {
                const std::optional<double> range = call.number(0, rangeSpec(function));
                if (!range) return;
                const ConversionConstants& c =
                    model.calibration.constants(function, rangeIndexFor(function, *range));
                call.reply(scpi::formatReal(gain ? c.gain : c.offset));
            };
        };
        // For DC voltage the pattern ends in "GAIN:VOLTage[:DC]?", so the header matches with or
        // without the DC part.
        engine.add(
            {"CALibration:CONVersion:GAIN:" + functionPath(function) + "?", ofRange(true), 1, 1});
        engine.add({"CALibration:CONVersion:OFFSet:" + functionPath(function) + "?", ofRange(false),
                    1, 1});
    }
}

// These rows are not wrapped in protect, so they work while calibration is secured.
void addZeroCommands(scpi::Engine& engine, Model& model) {
    Calibration& calibration = model.calibration;
    engine.add({"CALibration:ZERO",
                [&model](Call& call) {
                    // The check must come before setZero, and it is skipped when the range
                    // parameter was refused.
                    const auto range = dcVoltageRange(call, 0);
                    if (range && checkZeroInput(call, model, *range))
                        model.calibration.setZero(*range, zeroReading(model, *range));
                },
                1, 1});
    engine.add({"CALibration:ZERO?",
                [&calibration](Call& call) {
                    if (const auto range = dcVoltageRange(call, 0))
                        call.reply(scpi::formatReal(calibration.zero(*range)));
                },
                1, 1});
    engine.add({"CALibration:ZERO:UPDate", [&model](Call& call) {
                    // Every range or none: a refused range leaves all zero values as they were.
                    const std::size_t ranges = functionInfo(Function::VoltageDc).ranges.size();
                    for (std::size_t r = 0; r < ranges; ++r) {
                        // The same input can pass on a high range and fail on a low one: at gain 1
                        // and offset 0, 0.05 V is within a hundredth of a 10 V range but not of a
                        // 1 V range.
                        if (!checkZeroInput(call, model, r)) return;
                    }
                    // zeroReading ignores the kept zero values, so writing one range does not
                    // alter the reading of the next.
                    for (std::size_t r = 0; r < ranges; ++r)
                        model.calibration.setZero(r, zeroReading(model, r));
                }});
    scpi::addNumericSetting(
        engine, {"CALibration:LFRequency", NumericSpec::between(50, 400).withDefault(60).whole(),
                 [&calibration](Call&) { return calibration.lineFrequency(); },
                 [&calibration](Call& call, double hertz) {
                     // The numeric specification only sets the bounds and the default; 55 lies
                     // within them and is refused here.
                     if (hertz != 50 && hertz != 60 && hertz != 400) {
                         call.fail(Error::IllegalParameterValue, "line frequency 50, 60 or 400");
                         return;
                     }
                     calibration.setLineFrequency(static_cast<int>(hertz));
                 }});
}

void addSecurityCommands(scpi::Engine& engine, Model& model) {
    Calibration& calibration = model.calibration;
    // Longer codes cannot be right; the bound keeps what is compared small.
    constexpr std::size_t kLongestAttempt = 64;
    // Left unprotected because it is the way out of the secured state; protect would refuse the
    // very command that lifts it.
    engine.add({"CALibration:SECure:STATe",
                [&calibration](Call& call) {
                    const std::optional<bool> secure = call.boolean(0);
                    if (!secure) return;
                    // Securing needs no code, which is why the row accepts a single parameter.
                    if (*secure) {
                        calibration.secure();
                        return;
                    }
                    const std::optional<std::string> code = call.data(1, kLongestAttempt);
                    if (!code) return;
                    // A wrong code leaves the state as it is, so an instrument that is already
                    // unsecured stays so.
                    if (!calibration.unsecure(*code))
                        call.fail(Error::IllegalParameterValue, "incorrect security code");
                },
                1, 2});
    engine.add({"CALibration:SECure:STATe?", [&calibration](Call& call) {
                    call.reply(scpi::formatBoolean(calibration.secured()));
                }});
    // Changing the code does not secure the instrument; the new code is what the next unsecuring
    // is compared with.
    engine.add({"CALibration:SECure:CODE",
                protect(model,
                        [&calibration](Call& call) {
                            const auto code = call.data(0, Calibration::kMaxCodeLength);
                            // The upper length is already given to call.data, so the refusal by
                            // setCode covers the empty code.
                            if (code && !calibration.setCode(*code)) {
                                call.fail(Error::DataOutOfRange, "code of 1 to 12 characters");
                            }
                        }),
                1, 1});
    // The bare code, for the calibration software of an unsecured instrument only.
    engine.add({"CALibration:SECure:CODE?",
                protect(model, [&calibration](Call& call) { call.reply(calibration.code()); })});
}

// MFGTEST: factory test and adjustment values, kept per test in non-volatile memory. Tests 10,
// 11 and 12 hold 16 entries each; test 20 is a switch that answers 251 while on; tests 30 and
// 31 are measured quantities answered as reals.
constexpr long long kMfgMin = -2147483648LL;
// The bounds are those of a signed 32-bit integer, and a double holds each such integer exactly,
// so whole values kept in `mfg` lose nothing.
constexpr long long kMfgMax = 2147483647LL;

// The row in mfgTables is the test number less 10, so widening this span needs more rows there.
bool isTable(long long test) { return test >= 10 && test <= 12; }
bool isReal(long long test) { return test == 30 || test == 31; }

// An entry of -1 means the test has no table; setMfg and answerMfg choose the storage by that sign
// and do not ask isTable again.
struct MfgAddress {
    long long test = 0;
    long long entry = -1;
    std::size_t next = 0;  // the parameter after the address
};

// Reads the test number and, for a table test, the entry. "11,3" gives test 11, entry 3 and next
// 2; "30" gives test 30, entry -1 and next 1.
std::optional<MfgAddress> mfgAddress(Call& call) {
    MfgAddress address;
    // The bounds here and on the entry below are what keep the later array accesses in range, as
    // those do no check of their own.
    const std::optional<long long> test = call.integer(0, 0, kMfgTests - 1);
    if (!test) return std::nullopt;
    address.test = *test;
    address.next = 1;
    if (isTable(*test)) {
        const std::optional<long long> entry = call.integer(1, 0, kMfgTableEntries - 1);
        if (!entry) return std::nullopt;
        address.entry = *entry;
        address.next = 2;
    }
    return address;
}

void setMfg(Model& model, Call& call, const MfgAddress& address) {
    // The MFGTEST row allows three parameters for the sake of the tables, so the surplus is caught
    // here: "5,1,2" has next 1 and a count of 3, which is more than 2.
    if (call.paramCount() > address.next + 1) {
        call.fail(Error::ParameterNotAllowed);
        return;
    }
    NonVolatile& memory = model.memory;
    // The real tests are split off first because their values may have a fraction, which the
    // integer path does not keep.
    if (isReal(address.test)) {
        const std::optional<double> value =
            call.number(address.next, NumericSpec::between(-1e15, 1e15));
        if (value) memory.mfg[static_cast<std::size_t>(address.test)] = *value;
        return;
    }
    const std::optional<long long> value = call.integer(address.next, kMfgMin, kMfgMax);
    if (!value) return;
    // Test 12, entry 3 is written to row 2, column 3.
    if (address.entry >= 0) {
        memory.mfgTables[static_cast<std::size_t>(address.test - 10)]
                        [static_cast<std::size_t>(address.entry)] = *value;
    } else {
        memory.mfg[static_cast<std::size_t>(address.test)] = static_cast<double>(*value);
    }
}

// Picks storage and format by the same tests as setMfg, so a change to one must be matched in the
// other.
void answerMfg(Model& model, Call& call, const MfgAddress& address) {
    const NonVolatile& memory = model.memory;
    const auto test = static_cast<std::size_t>(address.test);
    if (address.entry >= 0) {
        call.reply(scpi::formatInteger(
            memory.mfgTables[test - 10][static_cast<std::size_t>(address.entry)]));
    } else if (isReal(address.test)) {
        call.reply(scpi::formatReal(memory.mfg[test]));
    } else if (address.test == 20) {
        // Any value other than 0 counts as on: after "MFGTEST 20,1" the query answers 251, not 1.
        call.reply(memory.mfg[test] != 0 ? "251" : "0");
    } else {
        // setMfg puts only whole numbers in these slots, so the cast drops no fraction.
        call.reply(scpi::formatInteger(static_cast<long long>(memory.mfg[test])));
    }
}

void addManufacturingTests(scpi::Engine& engine, Model& model) {
    // The numbered forms take their numbers separated by blanks as well as by commas.
    engine.add({"MFGTEST",
                [&model](Call& call) {
                    if (const auto address = mfgAddress(call)) setMfg(model, call, *address);
                },
                2, 3, true});
    engine.add({"MFGTEST?",
                [&model](Call& call) {
                    const auto address = mfgAddress(call);
                    if (!address) return;
                    // The row allows two parameters for a table's entry; "MFGTEST? 5,1" has next 1
                    // and a count of 2 and is refused.
                    if (call.paramCount() > address->next) {
                        call.fail(Error::ParameterNotAllowed);
                        return;
                    }
                    answerMfg(model, call, *address);
                },
                1, 2, true});
    // The named forms of tests 4 to 6.
    for (const auto& [name, test] :
         {std::pair{"ACDAC", 4}, std::pair{"CAL_SCALE", 5}, std::pair{"CAL_OFFSET", 6}}) {
        // The name fixes the test, so the value is parameter 0: "MFGTEST:ACDAC 7" does the same as
        // "MFGTEST 4,7". The handlers copy the address, since it ends with this pass of the loop.
        const MfgAddress address{test, -1, 0};
        engine.add({std::string("MFGTEST:") + name,
                    [&model, address](Call& call) { setMfg(model, call, address); }, 1, 1});
        engine.add({std::string("MFGTEST:") + name + "?",
                    [&model, address](Call& call) { answerMfg(model, call, address); }});
    }
}

}  // namespace

// The model must outlive the engine's use of these rows, as their handlers refer to it and its
// calibration.
void addCalibrationCommands(scpi::Engine& engine, Model& model) {
    addConstantCommands(engine, model);
    addZeroCommands(engine, model);
    addSecurityCommands(engine, model);
    addManufacturingTests(engine, model);
}

}  // namespace sim::rx4160
