// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The panel's full settings refresh (queryDMM, headless: it draws nothing and, on a healthy
// instrument, shows no box), beside the same driver calls made straight, and beside the
// simulator's handling of the messages they send.
#include <kprx4160.h>

#include <cstdlib>

#include "error_channel.h"
#include "floor_work.h"
#include "function_family.h"
#include "settings_refresh.h"
#include "uut_record.h"

namespace rxbench {
namespace {

// Reports queryDMM's outcome through the globals status and driverFunctionCalled, so a refresh
// that stops early ends the bench with the name of the call it stopped at instead of being timed
// as a short run.
void panelRefresh(ViSession vi, UutRecord& record) {
    // Set on each call because queryDMM takes only the record, and refreshMessages hands in a
    // fresh, zeroed one.
    record.instrHndl = vi;
    queryDMM(&record);
    if (status != VI_SUCCESS) fail(std::string("queryDMM stopped at ") + driverFunctionCalled);
}

// The array bound in the parameter is not enforced by the language, so callers must pass a buffer
// of the full kprx4160_READ_BUFF_SIZE. The command doubles as the failure text.
void direct(ViSession vi, const char* command, ViChar reply[kprx4160_READ_BUFF_SIZE]) {
    check(kprx4160_directIO(vi, command, reply), command);
}

// The driver calls of queryDMM and the four refreshes it ends with, in its order and with its
// arguments, without the panel's own work: naming each call for the error channel, the direct-
// command buffers, the snapping of range, aperture and integration time.
void driverRefresh(ViSession vi, UutRecord& r) {
    // The name goes to a local buffer and is dropped; the call is here for its cost, and
    // r.rsrcName stays as it was.
    ViChar name[kRsrcNameSize];
    check(viGetAttribute(vi, VI_ATTR_RSRC_NAME, name), "viGetAttribute");
    check(viGetAttribute(vi, VI_ATTR_SLOT, &r.slot), "viGetAttribute");
    check(kprx4160_revision_query(vi, r.driverRev, r.instrRev), "kprx4160_revision_query");
    check(kprx4160_sample_Q(vi, &r.sampleCount, &r.sampleSource, &r.sampleTimer),
          "kprx4160_sample_Q");
    check(kprx4160_conf_Q(vi, &r.function, asBoolean(r.autoRange), &r.range, &r.resolution),
          "kprx4160_conf_Q");
    // Asks again for what conf_Q has just stored. Such repeats must stay, since checkSameMessages
    // compares the whole message sequence with that of queryDMM.
    check(kprx4160_func_Q(vi, &r.function), "kprx4160_func_Q");
    // The five queries go through the table entry for the function just read, so func_Q must come
    // first. A function without an entry skips them all.
    if (const FunctionFamily* family = functionFamily(r.function)) {
        check(family->apertureQuery.function(vi, &r.aperture), "aperture");
        check(family->nplcQuery.function(vi, &r.nplc), "nplc");
        check(family->rangeQuery.function(vi, asBoolean(r.autoRange), &r.range), "range");
        check(family->rangeDelayAutoQuery.function(vi, asBoolean(r.rangeDelayAuto)), "range delay");
        check(family->resolutionQuery.function(vi, &r.resolution), "resolution");
    }
    check(kprx4160_rangAuto_Q(vi, asBoolean(r.autoRange)), "kprx4160_rangAuto_Q");
    check(kprx4160_rangDel_Q(vi, asBoolean(r.rangeDelayAuto), &r.rangeDelay), "kprx4160_rangDel_Q");
    check(kprx4160_bandDet_Q(vi, &r.bandDet), "kprx4160_bandDet_Q");
    check(kprx4160_formatOverflow_Q(vi, &r.formatOverflow), "kprx4160_formatOverflow_Q");
    check(kprx4160_inputSour_Q(vi, &r.inputSource), "kprx4160_inputSour_Q");
    check(kprx4160_math_Q(vi, asBoolean(r.mathState)), "kprx4160_math_Q");
    check(kprx4160_mathFactorOffset_Q(vi, &r.mathFactor, &r.mathOffset),
          "kprx4160_mathFactorOffset_Q");
    check(kprx4160_sampCoun_Q(vi, &r.sampleCount), "kprx4160_sampCoun_Q");
    check(kprx4160_sampSour_Q(vi, &r.sampleSource), "kprx4160_sampSour_Q");
    check(kprx4160_sampTim_Q(vi, &r.sampleTimer), "kprx4160_sampTim_Q");
    check(kprx4160_traceMode_Q(vi, &r.traceFeed), "kprx4160_traceMode_Q");

    ViChar reply[kprx4160_READ_BUFF_SIZE];
    direct(vi, "CAL:SEC:STAT?", reply);
    // atoi accepts a leading sign, so "+1" gives 1; text that is not a number gives 0 and so leads
    // to the CAL:SEC:CODE? query below.
    r.calSecState = static_cast<ViInt16>(std::atoi(reply));
    if (r.calSecState == 0) direct(vi, "CAL:SEC:CODE?", reply);
    // Function and range are inputs here, taken from the answers above; moving this call before
    // them would send the record's old values.
    check(kprx4160_calGainOffset_Q(vi, 0, r.function, r.range, &r.calGain, &r.calOffset),
          "kprx4160_calGainOffset_Q");
    check(kprx4160_calNumb_Q(vi, &r.calNumber), "kprx4160_calNumb_Q");
    if (r.function == kprx4160_FUNC_VOLT_DC)
        check(kprx4160_calZero_Q(vi, r.range, &r.calZeroValue), "kprx4160_calZero_Q");
    check(kprx4160_calLfr_Q(vi, &r.calLfr), "kprx4160_calLfr_Q");
    // Each reply overwrites the one before and none is parsed; only a failing call matters here.
    for (const char* test :
         {"MFGTEST? 4", "MFGTEST? 5", "MFGTEST? 6", "MFGTEST? 7", "MFGTEST? 8", "MFGTEST? 30",
          "MFGTEST? 31", "MFGTEST? 33", "MFGTEST? 34", "MFGTEST? 35"})
        direct(vi, test, reply);

    check(kprx4160_calcFunc_Q(vi, &r.calcFunc), "kprx4160_calcFunc_Q");
    check(kprx4160_calcLowerLimit_Q(vi, &r.calcLowerLimit), "kprx4160_calcLowerLimit_Q");
    check(kprx4160_calcLowerLimitTtlt_Q(vi, &r.calcLowerLimitTtlt),
          "kprx4160_calcLowerLimitTtlt_Q");
    check(kprx4160_calcUpperLimit_Q(vi, &r.calcUpperLimit), "kprx4160_calcUpperLimit_Q");
    check(kprx4160_calcUpperLimitTtlt_Q(vi, &r.calcUpperLimitTtlt),
          "kprx4160_calcUpperLimitTtlt_Q");
    check(kprx4160_calcNullOffset_Q(vi, &r.calcNullOffset), "kprx4160_calcNullOffset_Q");
    check(kprx4160_calcState_Q(vi, asBoolean(r.calcState)), "kprx4160_calcState_Q");
    direct(vi, "CALC:NOR?", reply);

    // Fills six trigger fields in one call; the single queries after the output lines read the
    // same six again.
    check(kprx4160_trigger_Q(vi, &r.trigBuffer, &r.trigCount, &r.trigDelayAuto, &r.trigDelay,
                             &r.trigSlope, &r.trigSource),
          "kprx4160_trigger_Q");
    for (ViInt16 line = 0; line < kTtlLines; ++line)
        check(kprx4160_outpTtlt_M_Q(vi, line, asBoolean(r.ttltOutput[line])),
              "kprx4160_outpTtlt_M_Q");
    check(kprx4160_outpPol_Q(vi, &r.outpPolarity), "kprx4160_outpPol_Q");
    check(kprx4160_trigBuff_Q(vi, &r.trigBuffer), "kprx4160_trigBuff_Q");
    check(kprx4160_trigCoun_Q(vi, &r.trigCount), "kprx4160_trigCoun_Q");
    check(kprx4160_trigDel_Q(vi, &r.trigDelayAuto, &r.trigDelay), "kprx4160_trigDel_Q");
    check(kprx4160_trigSlop_Q(vi, &r.trigSlope), "kprx4160_trigSlop_Q");
    check(kprx4160_trigSour_Q(vi, &r.trigSource), "kprx4160_trigSour_Q");

    check(kprx4160_readStatusByte_Q(vi, &r.statusByte), "kprx4160_readStatusByte_Q");
    // The position in this array is the selector sent to the driver: 0 fills regStatusByte, 6
    // fills regQuesCondition. Reordering entries would store values in the wrong fields, and the
    // loop bound of 7 must match the number of entries.
    ViInt32* const registers[] = {&r.regStatusByte,   &r.regEvent,      &r.regSrEnable,
                                  &r.regEsEnable,     &r.regOperEnable, &r.regOperCondition,
                                  &r.regQuesCondition};
    for (ViInt16 selector = 0; selector < 7; ++selector)
        check(kprx4160_queryDeviceStatusReg(vi, selector, registers[selector]),
              "kprx4160_queryDeviceStatusReg");
}

// Times one refresh function, either the panel's or the straight calls, so both run in the same
// frame. The reset in the constructor gives both the same starting settings, which matters because
// the function and calibration state read back decide which queries are sent. The record lives
// across runs and is overwritten by each.
class RefreshWork final : public Work {
  public:
    using Refresh = void (*)(ViSession, UutRecord&);
    explicit RefreshWork(Refresh refresh) : vi_(driverSession()), refresh_(refresh) {
        check(kprx4160_reset(vi_), "kprx4160_reset");
    }
    void run() override { refresh_(vi_, record_); }

  private:
    ViSession vi_;
    Refresh refresh_;
    UutRecord record_{};
};

// Returns the messages one refresh sends, in a form that can be compared. The lambda borrows the
// local record, so it has to run before this function returns.
std::vector<std::string> refreshMessages(RefreshWork::Refresh refresh) {
    UutRecord record{};
    return messagesOf(nullptr, [&record, refresh](ViSession vi) { refresh(vi, record); });
}

// The baseline is only a baseline if it sends what the panel sends.
void checkSameMessages() {
    // Being static, the comparison runs both refreshes once per process, on the first call; later
    // calls only test the stored result.
    static const bool same = refreshMessages(panelRefresh) == refreshMessages(driverRefresh);
    if (!same) fail("the straight driver calls send other messages than queryDMM");
}

WorkSpec refreshWork(std::string name, RefreshWork::Refresh refresh) {
    return {std::move(name), 1, [refresh] {
                // Checked when the work is built, not when its spec is listed, so rx_probe --list
                // triggers no comparison and the timed runs do not include it.
                checkSameMessages();
                return std::make_unique<RefreshWork>(refresh);
            }};
}

}  // namespace

std::vector<WorkSpec> refreshWorks() {
    return {
        refreshWork("panel/queryDMM", panelRefresh),
        refreshWork("driver/refresh_calls", driverRefresh),
        floorOf("sim/refresh", 1, nullptr,
                [](ViSession vi) {
                    // A zeroed record is enough: driverRefresh fills function and range before it
                    // uses them as inputs.
                    UutRecord record{};
                    driverRefresh(vi, record);
                }),
    };
}

}  // namespace rxbench
