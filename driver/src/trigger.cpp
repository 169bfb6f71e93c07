// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The trigger and sample system, the TTL trigger outputs, the trace feed, and the commands that
// start, trigger and abort a measurement.
#include "operation.h"
#include "real_text.h"

extern "C" {
// A caller's source number is the index into this table, so the order is part of the interface.
// TTL line n stands at index 4 + n: 4 selects TTLT0 and 11 selects TTLT7. A new entry must keep
// the existing positions and agree with kprx4160_TRIG_SOUR_LAST.
const ViChar* const rx4160_trigSour_a[] = {"BUS",   "EXT",   "HOLD",  "IMM",   "TTLT0", "TTLT1",
                                           "TTLT2", "TTLT3", "TTLT4", "TTLT5", "TTLT6", "TTLT7"};
// Index 0 is the negative edge and 1 the positive; the polarity table below uses the same order.
const ViChar* const rx4160_trigSlop_a[] = {"NEG", "POS"};
const ViChar* const rx4160_sampSour_a[] = {"IMM", "TIM"};
const ViChar* const rx4160_outpPol_a[] = {"NEG", "POS"};
const ViChar* const rx4160_traceMode_a[] = {"OFF", "REG"};
}

namespace {

using kprx4160::AutoOrValue;
using kprx4160::Command;
using kprx4160::NamedSetting;
using kprx4160::Setting;
using kprx4160::validate;
constexpr auto kSessionFirst = kprx4160::SessionCheck::SessionFirst;
constexpr auto kArgumentsFirst = kprx4160::SessionCheck::ArgumentsFirst;

// Shared by the trigger count setting and kprx4160_trigger, so the single and the combined call
// accept the same upper limit.
constexpr ViInt32 kCountMax = kprx4160_TRIG_COUN_MAX;

// A setting keeps its command, query and limits together. kprx4160_trigBuff and
// kprx4160_trigBuff_Q use it through set and get, while kprx4160_trigger_Q borrows only the query
// text.
constexpr Setting<ViBoolean> kTriggerBuffer{"TRIG:BUFF %d\n", "TRIG:BUFF?\n", 0, 1,
                                            kSessionFirst,    kSessionFirst};
constexpr Setting<ViInt32> kTriggerCount{"TRIG:COUN %ld\n", "TRIG:COUN?\n", kprx4160_TRIG_COUN_MIN,
                                         kCountMax,         kSessionFirst,  kSessionFirst};
// Automatic and fixed delay have separate commands and separate queries. No text switches the
// automatic delay off: a fixed delay is selected by sending its value.
constexpr AutoOrValue kTriggerDelay{
    kSessionFirst,   kprx4160_TRIG_DEL_MIN, kprx4160_TRIG_DEL_MAX, "TRIG:DEL:AUTO ON\n",
    "TRIG:DEL %s\n", "TRIG:DEL?\n",         "TRIG:DEL:AUTO?\n"};
// A named setting carries its table and the last valid index. Both must change together, or a
// valid index could be refused or one past the table accepted.
constexpr NamedSetting kTriggerSlope{"TRIG:SLOP %s\n",        "TRIG:SLOP?\n", rx4160_trigSlop_a,
                                     kprx4160_TRIG_SLOP_LAST, kSessionFirst,  kSessionFirst};
constexpr NamedSetting kTriggerSource{"TRIG:SOUR %s\n",        "TRIG:SOUR?\n", rx4160_trigSour_a,
                                      kprx4160_TRIG_SOUR_LAST, kSessionFirst,  kSessionFirst};
// The only setting here written with two different check orders; the trigger settings above name
// kSessionFirst for both.
constexpr Setting<ViInt32> kSampleCount{"SAMP:COUN %ld\n",      "SAMP:COUN?\n",
                                        kprx4160_SAMP_COUN_MIN, kprx4160_SAMP_COUN_MAX,
                                        kSessionFirst,          kArgumentsFirst};
constexpr NamedSetting kSampleSource{"SAMP:SOUR %s\n", "SAMP:SOUR?\n", rx4160_sampSour_a,
                                     kprx4160_SAMP_SOUR_LAST};
// The value goes out through %s because reals are turned into text before they are formatted, as
// kprx4160_sample does with realText.
constexpr Setting<ViReal64> kSampleTime{"SAMP:TIM %s\n", "SAMP:TIM?\n", kprx4160_SAMP_TIM_MIN,
                                        kprx4160_SAMP_TIM_MAX};
constexpr NamedSetting kOutputPolarity{"OUTP:TTLT:POL %s\n", "OUTP:TTLT:POL?\n", rx4160_outpPol_a,
                                       kprx4160_OUTP_POL_LAST};
constexpr NamedSetting kTraceFeed{"TRAC:FEED %s\n", "TRAC:FEED?\n", rx4160_traceMode_a,
                                  kprx4160_TRAC_FEED_LAST};

// In the SCPI trigger model this takes the instrument out of idle, so that it starts to respond to
// the selected trigger source.
constexpr Command kInitiate{"INIT:IMM\n"};
// Triggers at once without waiting for the selected source; the trigger system must already have
// been initiated.
constexpr Command kTriggerNow{"TRIG:IMM\n", kSessionFirst};
// Returns the trigger system to idle, after which a new measurement has to be initiated again.
constexpr Command kAbort{"ABOR\n"};

// Reports a bad line as parameter 2, so it suits only functions that take the line right after the
// session.
ViStatus validateLine(ViInt16 line) {
    return validate(line, ViInt16{kprx4160_TTLT_LINE_MIN}, ViInt16{kprx4160_TTLT_LINE_MAX}, 2);
}

}  // namespace

using kprx4160::get;
using kprx4160::set;

extern "C" {

// Sends the whole trigger setup as one message, after every argument in use has passed its check.
// With automatic delay on, `delay` is neither checked nor sent, so its value does not matter then.
ViStatus _VI_FUNC kprx4160_trigger(ViSession instrHndl, ViBoolean buffer, ViInt32 count,
                                   ViBoolean autoDelay, ViReal64 delay, ViInt16 slope,
                                   ViInt16 source) {
    KPRX4160_TRY(validate(buffer, ViBoolean{0}, ViBoolean{1}, 2));
    KPRX4160_TRY(validate(count, ViInt32{kprx4160_TRIG_COUN_MIN}, kCountMax, 3));
    KPRX4160_TRY(validate(autoDelay, ViBoolean{0}, ViBoolean{1}, 4));
    // The slope and source checks also protect the table lookups below, which index with these
    // values directly.
    KPRX4160_TRY(validate(slope, ViInt16{0}, ViInt16{kprx4160_TRIG_SLOP_LAST}, 6));
    KPRX4160_TRY(validate(source, ViInt16{0}, ViInt16{kprx4160_TRIG_SOUR_LAST}, 7));
    if (autoDelay == 1) {
        // After a ';' SCPI continues at the level of the previous header, so COUN here means
        // TRIG:COUN. DEL:AUTO has to stay last, as it goes one level deeper and a following SLOP
        // would be looked up under TRIG:DEL. Buffer 1, count 5, slope 1 and source 0 give
        // "TRIG:BUFF 1;COUN 5;SLOP POS;SOUR BUS;DEL:AUTO ON".
        return kprx4160::sendAndCheck(
            instrHndl, "TRIG:BUFF %d;COUN %ld;SLOP %s;SOUR %s;DEL:AUTO ON\n", buffer,
            static_cast<long>(count), rx4160_trigSlop_a[slope], rx4160_trigSour_a[source]);
    }
    // Checked after slope and source, so when several arguments are bad, parameter 5 is reported
    // last.
    KPRX4160_TRY(validate(delay, kprx4160_TRIG_DEL_MIN, kprx4160_TRIG_DEL_MAX, 5));
    // The object realText returns lives until this whole call has finished, so its text can be
    // passed on without a copy.
    return kprx4160::sendAndCheck(instrHndl, "TRIG:BUFF %d;COUN %ld;SLOP %s;SOUR %s;DEL %s\n",
                                  buffer, static_cast<long>(count), rx4160_trigSlop_a[slope],
                                  rx4160_trigSour_a[source], kprx4160::realText(delay).text);
}

// The values come from six separate exchanges and are not one snapshot. If one fails, the outputs
// before it are already written and the rest are untouched. All pointers are checked first, so a
// null one costs no exchange.
ViStatus _VI_FUNC kprx4160_trigger_Q(ViSession instrHndl, ViPBoolean buffer, ViPInt32 count,
                                     ViPBoolean autoDelay, ViPReal64 delay, ViPInt16 slope,
                                     ViPInt16 source) {
    if (buffer == nullptr) return VI_ERROR_PARAMETER2;
    if (count == nullptr) return VI_ERROR_PARAMETER3;
    if (autoDelay == nullptr) return VI_ERROR_PARAMETER4;
    if (delay == nullptr) return VI_ERROR_PARAMETER5;
    if (slope == nullptr) return VI_ERROR_PARAMETER6;
    if (source == nullptr) return VI_ERROR_PARAMETER7;
    KPRX4160_TRY(kprx4160::queryInteger(instrHndl, kTriggerBuffer.query, buffer));
    KPRX4160_TRY(kprx4160::queryCount(instrHndl, kTriggerCount.query, count));
    // Both delay queries are sent whatever the first one answers, so `delay` is also filled when
    // the automatic delay is on.
    KPRX4160_TRY(kprx4160::queryInteger(instrHndl, kTriggerDelay.autoQuery, autoDelay));
    KPRX4160_TRY(kprx4160::queryReal(instrHndl, kTriggerDelay.valueQuery, delay));
    // The query gets the same table and last index as the setting, so the number returned can be
    // passed back to kprx4160_trigSlop.
    KPRX4160_TRY(kprx4160::queryName(instrHndl, kTriggerSlope.query, kTriggerSlope.table,
                                     kTriggerSlope.last, slope));
    KPRX4160_TRY(kprx4160::queryName(instrHndl, kTriggerSource.query, kTriggerSource.table,
                                     kTriggerSource.last, source));
    // One error check serves all six queries; when it fails, the outputs have already been
    // written.
    return kprx4160_checkInstrError(instrHndl);
}

// Unlike the delay in kprx4160_trigger, sampleTime is checked and sent for either source, so it
// must be in range even with IMM.
ViStatus _VI_FUNC kprx4160_sample(ViSession instrHndl, ViInt32 count, ViInt16 source,
                                  ViReal64 sampleTime) {
    // The limits come from the settings themselves, so a changed range applies here and in the
    // single setters alike.
    KPRX4160_TRY(validate(count, kSampleCount.min, kSampleCount.max, 2));
    KPRX4160_TRY(validate(source, ViInt16{0}, kSampleSource.last, 3));
    KPRX4160_TRY(validate(sampleTime, kSampleTime.min, kSampleTime.max, 4));
    // SOUR and TIM continue under SAMP. With count 10 and source 1 the message starts "SAMP:COUN
    // 10;SOUR TIM;TIM ", where the first TIM is the source name and the second the header of the
    // sample time.
    return kprx4160::sendAndCheck(instrHndl, "SAMP:COUN %ld;SOUR %s;TIM %s\n",
                                  static_cast<long>(count), rx4160_sampSour_a[source],
                                  kprx4160::realText(sampleTime).text);
}

// The time is read before the source, against the parameter order: if the source query fails,
// count and sampleTime are already written.
ViStatus _VI_FUNC kprx4160_sample_Q(ViSession instrHndl, ViPInt32 count, ViPInt16 source,
                                    ViPReal64 sampleTime) {
    if (count == nullptr) return VI_ERROR_PARAMETER2;
    if (source == nullptr) return VI_ERROR_PARAMETER3;
    if (sampleTime == nullptr) return VI_ERROR_PARAMETER4;
    KPRX4160_TRY(kprx4160::queryCount(instrHndl, kSampleCount.query, count));
    KPRX4160_TRY(kprx4160::queryReal(instrHndl, kSampleTime.query, sampleTime));
    KPRX4160_TRY(kprx4160::queryName(instrHndl, kSampleSource.query, kSampleSource.table,
                                     kSampleSource.last, source));
    return kprx4160_checkInstrError(instrHndl);
}

ViStatus _VI_FUNC kprx4160_trigBuff(ViSession instrHndl, ViBoolean buffer) {
    // The type of the setting selects the overload of set, and likewise of get, so the
    // single-value functions below differ only in the setting they name.
    return set(instrHndl, kTriggerBuffer, buffer);
}
ViStatus _VI_FUNC kprx4160_trigBuff_Q(ViSession instrHndl, ViPBoolean buffer) {
    return get(instrHndl, kTriggerBuffer, buffer);
}
ViStatus _VI_FUNC kprx4160_trigCoun(ViSession instrHndl, ViInt32 count) {
    return set(instrHndl, kTriggerCount, count);
}
ViStatus _VI_FUNC kprx4160_trigCoun_Q(ViSession instrHndl, ViPInt32 count) {
    return get(instrHndl, kTriggerCount, count);
}
ViStatus _VI_FUNC kprx4160_trigDel(ViSession instrHndl, ViBoolean autoDelay, ViReal64 delay) {
    // The flag and the value travel together, because the flag decides which of the two delay
    // commands applies.
    return set(instrHndl, kTriggerDelay, autoDelay, delay);
}
ViStatus _VI_FUNC kprx4160_trigDel_Q(ViSession instrHndl, ViPBoolean autoDelay, ViPReal64 delay) {
    return get(instrHndl, kTriggerDelay, autoDelay, delay);
}
ViStatus _VI_FUNC kprx4160_trigSlop(ViSession instrHndl, ViInt16 slope) {
    return set(instrHndl, kTriggerSlope, slope);
}
ViStatus _VI_FUNC kprx4160_trigSlop_Q(ViSession instrHndl, ViPInt16 slope) {
    return get(instrHndl, kTriggerSlope, slope);
}
ViStatus _VI_FUNC kprx4160_trigSour(ViSession instrHndl, ViInt16 source) {
    // `source` is an index into rx4160_trigSour_a: 0 is BUS, 3 is IMM and 6 is TTLT2.
    return set(instrHndl, kTriggerSource, source);
}
ViStatus _VI_FUNC kprx4160_trigSour_Q(ViSession instrHndl, ViPInt16 source) {
    return get(instrHndl, kTriggerSource, source);
}
ViStatus _VI_FUNC kprx4160_sampCoun(ViSession instrHndl, ViInt32 count) {
    return set(instrHndl, kSampleCount, count);
}
ViStatus _VI_FUNC kprx4160_sampCoun_Q(ViSession instrHndl, ViPInt32 count) {
    return get(instrHndl, kSampleCount, count);
}
ViStatus _VI_FUNC kprx4160_sampSour(ViSession instrHndl, ViInt16 source) {
    return set(instrHndl, kSampleSource, source);
}
ViStatus _VI_FUNC kprx4160_sampSour_Q(ViSession instrHndl, ViPInt16 source) {
    return get(instrHndl, kSampleSource, source);
}
ViStatus _VI_FUNC kprx4160_sampTim(ViSession instrHndl, ViReal64 sampleTime) {
    return set(instrHndl, kSampleTime, sampleTime);
}
ViStatus _VI_FUNC kprx4160_sampTim_Q(ViSession instrHndl, ViPReal64 sampleTime) {
    return get(instrHndl, kSampleTime, sampleTime);
}
ViStatus _VI_FUNC kprx4160_outpPol(ViSession instrHndl, ViInt16 polarity) {
    // 0 selects NEG and 1 selects POS. The command carries no line number, unlike the one in
    // kprx4160_outpTtlt_M.
    return set(instrHndl, kOutputPolarity, polarity);
}
ViStatus _VI_FUNC kprx4160_outpPol_Q(ViSession instrHndl, ViPInt16 polarity) {
    return get(instrHndl, kOutputPolarity, polarity);
}
ViStatus _VI_FUNC kprx4160_traceMode(ViSession instrHndl, ViInt16 mode) {
    // 0 sends OFF and 1 sends REG, following rx4160_traceMode_a.
    return set(instrHndl, kTraceFeed, mode);
}
ViStatus _VI_FUNC kprx4160_traceMode_Q(ViSession instrHndl, ViPInt16 mode) {
    return get(instrHndl, kTraceFeed, mode);
}

ViStatus _VI_FUNC kprx4160_outpTtlt_M(ViSession instrHndl, ViInt16 line, ViBoolean state) {
    KPRX4160_TRY(validateLine(line));
    KPRX4160_TRY(validate(state, ViBoolean{0}, ViBoolean{1}, 3));
    return kprx4160::sendAndCheck(instrHndl, "OUTP:TTLT%d %d\n", line, state);
}

ViStatus _VI_FUNC kprx4160_outpTtlt_M_Q(ViSession instrHndl, ViInt16 line, ViPBoolean state) {
    KPRX4160_TRY(validateLine(line));
    if (state == nullptr) return VI_ERROR_PARAMETER3;
    // The query is formatted and its reply read in separate steps, since the line number has to be
    // put into the header first.
    KPRX4160_TRY(kprx4160::sendf(instrHndl, "OUTP:TTLT%d?\n", line));
    ViChar readBuf[kprx4160_READ_BUFF_SIZE];
    KPRX4160_TRY(kprx4160_readInstrBuff(instrHndl, readBuf, sizeof readBuf));
    long long value = 0;
    KPRX4160_TRY(kprx4160::toInteger(readBuf, &value));
    *state = static_cast<ViBoolean>(value);
    // `state` is written before this check, so a caller should use it only when the call succeeds.
    return kprx4160_checkInstrError(instrHndl);
}

// Initiating comes after the trigger and sample setup and before kprx4160_trigImm, which acts on a
// trigger system that is already waiting.
ViStatus _VI_FUNC kprx4160_initImm(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kInitiate);
}
ViStatus _VI_FUNC kprx4160_trigImm(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kTriggerNow);
}
ViStatus _VI_FUNC kprx4160_abor(ViSession instrHndl) { return kprx4160::send(instrHndl, kAbort); }

}  // extern "C"
