// Copyright the RX4160A project contributors; licensed under the MIT licence.
/* kprx4160: instrument driver of the RX4160A 6.5-digit VXI multimeter, in the VXIplug&play style.
 *
 * Every function takes the session returned by kprx4160_init (or kprx4160_autoConnectToFirst)
 * as `instrHndl`, returns VI_SUCCESS or the first negative status it met, and asks the
 * instrument's standard event status register after each command whether it failed (a command,
 * execution or query error gives kprx4160_INSTRUMENT_ERROR; kprx4160_error_query then reads the
 * instrument's own text). Arguments are checked before anything is written; an argument out of
 * range gives VI_ERROR_PARAMETERn, counting `instrHndl` as parameter 1. A reply that does not hold
 * what its query asks for (no number, or a name outside the setting's table) gives
 * VI_ERROR_INV_RESPONSE (kprx4160_NOT_IN_LIST_ERROR for a name) and leaves that result as it
 * was. The driver keeps no per-session state: every query asks the instrument afresh. */
#ifndef KPRX4160_HEADER
#define KPRX4160_HEADER

#include <vpptype.h>

#if defined(__cplusplus)
extern "C" {
#endif

/* Driver status codes: name, offset from _VI_ERROR, text of kprx4160_error_message. The driver
 * reserves _VI_ERROR + 0x3FFC0800 to _VI_ERROR + 0x3FFC0FFE. */
#define kprx4160_STATUS_TABLE(X)                                                      \
    X(kprx4160_MANUFACTURER_ID_ERROR, 0x3FFC0800L, "Invalid Manufacturer ID")         \
    X(kprx4160_MODEL_CODE_ERROR, 0x3FFC0801L, "Invalid Model Code")                   \
    X(kprx4160_IDN_RESPONSE_ERROR, 0x3FFC0802L, "Invalid *IDN? Query Response")       \
    X(kprx4160_DEVICE_NOT_READY_ERROR, 0x3FFC0803L, "Device Not Ready")               \
    X(kprx4160_INSTRUMENT_ERROR, 0x3FFC0804L, "Instrument error")                     \
    X(kprx4160_LOG_OPEN_ERROR, 0x3FFC0805L, "Error opening Log file")                 \
    X(kprx4160_LOG_CLOSE_ERROR, 0x3FFC0806L, "Error closing Log file")                \
    X(kprx4160_WRITE_ERROR, 0x3FFC0807L, "Unsuccessful Write to the instrument")      \
    X(kprx4160_ALLOCATION_ERROR, 0x3FFC0808L,                                         \
      "Dynamic Allocation Failed. Running low on System Resources")                   \
    X(kprx4160_LOG_WRITE_ERROR, 0x3FFC0809L, "End of Log File encountered")           \
    X(kprx4160_CAL_STORE_ERROR, 0x3FFC080AL,                                          \
      "Error storing the Calibration data to Non-Volatile Memory")                    \
    X(kprx4160_NOT_IN_LIST_ERROR, 0x3FFC080BL, "Error finding search string in list") \
    X(kprx4160_FIFO_EMPTY_ERROR, 0x3FFC080CL,                                         \
      "FIFO was empty when measurement data was requested")                           \
    X(kprx4160_FEWER_READINGS_ERROR, 0x3FFC080DL,                                     \
      "There were fewer measurements available than requested")                       \
    X(kprx4160_FIFO_NOT_EMPTY_ERROR, 0x3FFC080EL,                                     \
      "FIFO still has data after measurement data request is complete")

// Turns one row of the status table into an enumerator; the text column is dropped here. _VI_ERROR
// has just the sign bit set, so the codes come out negative and a caller can tell failure from
// success by comparing with VI_SUCCESS.
#define kprx4160_STATUS_ENUMERATOR(name, code, text) name = _VI_ERROR + code,
// The fifteen rows run without a gap from offset 0x3FFC0800 to 0x3FFC080E. With the base
// 0x80000000 added, kprx4160_INSTRUMENT_ERROR is 0xBFFC0804, the form in which the demo prints a
// status. A new row needs an offset not yet in use.
enum kprx4160_StatusCode { kprx4160_STATUS_TABLE(kprx4160_STATUS_ENUMERATOR) };
#undef kprx4160_STATUS_ENUMERATOR

#define kprx4160_STATUS_RESERVED_FIRST (_VI_ERROR + 0x3FFC0800L)
// Both ends belong to the range: 0xFFE - 0x800 + 1 gives 2047 codes, of which the table above
// takes fifteen.
#define kprx4160_STATUS_RESERVED_LAST (_VI_ERROR + 0x3FFC0FFEL)

/* Buffer sizes, in characters with the terminator. */
#define kprx4160_SEND_BUFF_SIZE 1024
// The functions that fill a caller's text have no size parameter, so the caller's array must have
// the full size given here even when a short text is expected.
#define kprx4160_READ_BUFF_SIZE 1024
#define kprx4160_MESSAGE_BUFF_SIZE 256       /* error_message, error_query, self_test texts */
#define kprx4160_REVISION_BUFF_SIZE 200      /* each text of kprx4160_revision_query */
#define kprx4160_LOG_PATH_SIZE 128           /* a log path has at most 127 characters */
#define kprx4160_SCAN_MAX_ENTRIES 256        /* entries kprx4160_scanChassis fills at most */
// With maxReadings 0 both arrays of kprx4160_reg_read must have room for this many entries: 160000
// bytes of ViReal64 readings and 40000 bytes of ViInt16 flags.
#define kprx4160_FIFO_DEFAULT_READINGS 20000 /* kprx4160_reg_read limit for maxReadings 0 */

#define kprx4160_DRIVER_REVISION "1.14.05"
#define kprx4160_INIT_TIMEOUT_MS 5000
// A code of full length needs an array of 13 characters once its terminator is counted.
#define kprx4160_SECURITY_CODE_MAX 12

/* Measurement function (rx4160_func_a; replies are decoded with rx4160_funcReply_a). */
#define kprx4160_FUNC_FRES 0
#define kprx4160_FUNC_RES 1
#define kprx4160_FUNC_VOLT_AC 2
#define kprx4160_FUNC_VOLT_DC 3
#define kprx4160_FUNC_CURR_AC 4
#define kprx4160_FUNC_CURR_DC 5
#define kprx4160_FUNC_MIN 0
#define kprx4160_FUNC_MAX 5
// MIN and MAX bound the argument of a setter, while LAST is the highest index of the text table.
// It is an index, not a count: 5 here means six entries. A setting added to a table has to move
// these constants with it.
#define kprx4160_FUNC_LAST 5
// This and the next value lie above kprx4160_FUNC_MAX: they can be found in a reply but are out of
// range as a function argument. A search through the reply names therefore has to run to
// kprx4160_FUNC_REPLY_LAST, not to kprx4160_FUNC_LAST.
#define kprx4160_FUNC_REPLY_VOLT 6
#define kprx4160_FUNC_REPLY_CURR 7
#define kprx4160_FUNC_REPLY_LAST 7

/* Input channel (rx4160_inputSour_a). */
#define kprx4160_INP_SOUR_A 0
#define kprx4160_INP_SOUR_B 1
#define kprx4160_INP_SOUR_MIN 0
#define kprx4160_INP_SOUR_MAX 1
#define kprx4160_INP_SOUR_LAST 1

/* Status register selector of kprx4160_queryDeviceStatusReg. */
#define kprx4160_STATUS_BYTE 0
#define kprx4160_EVENT_REG 1
#define kprx4160_SERVICE_REQUEST_ENABLE 2
#define kprx4160_EVENT_STATUS_ENABLE 3
#define kprx4160_OPERATION_ENABLE 4
// The register the demo polls after starting a measurement. It waits until none of the bits 16, 32
// and 64 (together 112) is set before it fetches.
#define kprx4160_OPERATION_CONDITION 5
#define kprx4160_QUESTIONABLE_CONDITION 6
#define kprx4160_STATUS_REG_MIN 0
#define kprx4160_STATUS_REG_MAX 6

/* Trigger source (rx4160_trigSour_a). */
#define kprx4160_TRIG_SOUR_BUS 0
#define kprx4160_TRIG_SOUR_EXT 1
#define kprx4160_TRIG_SOUR_HOLD 2
#define kprx4160_TRIG_SOUR_IMM 3
#define kprx4160_TRIG_SOUR_TTLT0 4
#define kprx4160_TRIG_SOUR_TTLT1 5
#define kprx4160_TRIG_SOUR_TTLT2 6
#define kprx4160_TRIG_SOUR_TTLT3 7
#define kprx4160_TRIG_SOUR_TTLT4 8
#define kprx4160_TRIG_SOUR_TTLT5 9
#define kprx4160_TRIG_SOUR_TTLT6 10
#define kprx4160_TRIG_SOUR_TTLT7 11
#define kprx4160_TRIG_SOUR_MIN 0
#define kprx4160_TRIG_SOUR_MAX 11
#define kprx4160_TRIG_SOUR_LAST 11

/* Trigger slope (rx4160_trigSlop_a). */
#define kprx4160_TRIG_SLOP_NEG 0
#define kprx4160_TRIG_SLOP_POS 1
#define kprx4160_TRIG_SLOP_MIN 0
#define kprx4160_TRIG_SLOP_MAX 1
#define kprx4160_TRIG_SLOP_LAST 1

#define kprx4160_TRIG_COUN_MIN 1L
// 2^24 - 1, which is beyond ViInt16; counts are therefore passed and returned as ViInt32.
#define kprx4160_TRIG_COUN_MAX 16777215L
// The lowest explicit delay is 1e-06 and not 0, so 0.0 is out of range here, whereas the sample
// time further down may be 0.0.
#define kprx4160_TRIG_DEL_MIN 1e-06
#define kprx4160_TRIG_DEL_MAX 2100.0
#define kprx4160_SAMP_COUN_MIN 1L
#define kprx4160_SAMP_COUN_MAX 16777215L
#define kprx4160_SAMP_TIM_MIN 0.0
#define kprx4160_SAMP_TIM_MAX 2100.0
#define kprx4160_TTLT_LINE_MIN 0
#define kprx4160_TTLT_LINE_MAX 7

/* Sample source (rx4160_sampSour_a). */
#define kprx4160_SAMP_SOUR_IMM 0
#define kprx4160_SAMP_SOUR_TIM 1
#define kprx4160_SAMP_SOUR_MIN 0
#define kprx4160_SAMP_SOUR_MAX 1
#define kprx4160_SAMP_SOUR_LAST 1

/* TTL output polarity (rx4160_outpPol_a). */
#define kprx4160_OUTP_POL_NEG 0
#define kprx4160_OUTP_POL_POS 1
#define kprx4160_OUTP_POL_MIN 0
#define kprx4160_OUTP_POL_MAX 1
#define kprx4160_OUTP_POL_LAST 1

/* Trace feed (rx4160_traceMode_a); REG feeds the reading FIFO read by kprx4160_reg_read. */
#define kprx4160_TRAC_FEED_OFF 0
#define kprx4160_TRAC_FEED_REG 1
#define kprx4160_TRAC_FEED_MIN 0
#define kprx4160_TRAC_FEED_MAX 1
#define kprx4160_TRAC_FEED_LAST 1

/* Calculate function (rx4160_calcFunc_a). */
#define kprx4160_CALC_FUNC_AVER 0
#define kprx4160_CALC_FUNC_LIM 1
#define kprx4160_CALC_FUNC_NULL 2
#define kprx4160_CALC_FUNC_MIN 0
#define kprx4160_CALC_FUNC_MAX 2
#define kprx4160_CALC_FUNC_LAST 2
#define kprx4160_CALC_LIMIT_LINE_OFF (-1) /* no TTL line assigned to a limit */

/* Overflow format (rx4160_formatOverflow_a). */
#define kprx4160_FORM_OVER_NONE 0
#define kprx4160_FORM_OVER_BIP 1
#define kprx4160_FORM_OVER_UNIP 2
#define kprx4160_FORM_OVER_MIN 0
#define kprx4160_FORM_OVER_MAX 2
#define kprx4160_FORM_OVER_LAST 2

/* Texts of the named settings, indexed by the constants above. */
extern const ViChar* const rx4160_func_a[];
// These arrays are declared without a length, so sizeof does not work on them here; loops need the
// LAST constant of the setting. For this table that is kprx4160_FUNC_REPLY_LAST, index 7.
extern const ViChar* const rx4160_funcReply_a[];
extern const ViChar* const rx4160_inputSour_a[];
extern const ViChar* const rx4160_trigSour_a[];
extern const ViChar* const rx4160_trigSlop_a[];
extern const ViChar* const rx4160_sampSour_a[];
extern const ViChar* const rx4160_outpPol_a[];
extern const ViChar* const rx4160_traceMode_a[];
extern const ViChar* const rx4160_calcFunc_a[];
extern const ViChar* const rx4160_formatOverflow_a[];

/* Status and messages. */
ViStatus _VI_FUNC kprx4160_error_message(ViSession instrHndl, ViStatus statusCode,
                                         ViChar message[]);
// Hands out one queue entry per call, and code 0 means that nothing is left. To empty the queue,
// call it until errorCode is 0, as the demo does, and check the returned status as well: a failed
// call may leave errorCode unchanged, and a loop watching only the code might not end.
ViStatus _VI_FUNC kprx4160_error_query(ViSession instrHndl, ViPInt32 errorCode,
                                       ViChar errorMessage[]);

/* SCPI command log: every command written by any session, one entry per command. */
ViStatus _VI_FUNC kprx4160_enableDisableSCPILog(ViInt16 disable, const ViChar path[]);

/* Sessions and discovery. */
ViStatus _VI_FUNC kprx4160_init(const ViChar resourceName[], ViBoolean idQuery,
                                ViBoolean resetDevice, ViPSession instrHndl);
// The demo calls this whether the work on the session succeeded or failed, and leaves it out when
// connecting failed, since it has no session then.
ViStatus _VI_FUNC kprx4160_close(ViSession instrHndl);
// The session comes back through the pointer. When this call fails there is no session to pass on,
// so the demo gives VI_NULL to kprx4160_error_message to get the text.
ViStatus _VI_FUNC kprx4160_autoConnectToFirst(ViPSession instrHndl);
/* Fills at most kprx4160_SCAN_MAX_ENTRIES entries of each array. */
ViStatus _VI_FUNC kprx4160_scanChassis(ViInt16 logicalAddress[], ViInt16 slot[],
                                       ViInt16 interfaceNumber[], ViPInt16 numFound,
                                       ViPInt16 gpibVxi);

/* System and status registers. */
ViStatus _VI_FUNC kprx4160_reset(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_wai(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_trg(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_setOperComplete(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_clearStatusReg(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_dcl(ViSession instrHndl);
// The status tells whether the test could be run and read; the outcome is in testResult and
// testMessage. Check the status first, as the demo does, because the two outputs mean nothing
// after a failure. testMessage needs kprx4160_MESSAGE_BUFF_SIZE characters.
ViStatus _VI_FUNC kprx4160_self_test(ViSession instrHndl, ViPInt16 testResult,
                                     ViChar testMessage[]);
/* Each text gets at most kprx4160_REVISION_BUFF_SIZE characters with the terminator. */
ViStatus _VI_FUNC kprx4160_revision_query(ViSession instrHndl, ViChar driverRev[],
                                          ViChar instrRev[]);
/* `reply` has room for kprx4160_READ_BUFF_SIZE characters; a reply is read only when `command`
 * holds a question mark. */
ViStatus _VI_FUNC kprx4160_directIO(ViSession instrHndl, const ViChar command[], ViChar reply[]);
// Delivers a ViInt16, while kprx4160_queryDeviceStatusReg with kprx4160_STATUS_BYTE delivers a
// ViInt32, so the two cannot share a result variable.
ViStatus _VI_FUNC kprx4160_readStatusByte_Q(ViSession instrHndl, ViPInt16 statusByte);
// The masks are signed 16-bit values, so the largest positive one is 32767, bits 0 to 14. They are
// parameters 2, 3 and 4 in the order given, which tells from the status which one was refused.
ViStatus _VI_FUNC kprx4160_setStatusMask(ViSession instrHndl, ViInt16 sreMask, ViInt16 eseMask,
                                         ViInt16 operEnableMask);
ViStatus _VI_FUNC kprx4160_getOperComplete(ViSession instrHndl, ViPInt16 complete);
// A selector outside 0 to 6 gives VI_ERROR_PARAMETER2. Preset registerValue when a loop depends on
// it: the demo starts with all the awaited bits set, so that its loop is entered and a value never
// read cannot pass for a finished measurement.
ViStatus _VI_FUNC kprx4160_queryDeviceStatusReg(ViSession instrHndl, ViInt16 statusRegister,
                                                ViPInt32 registerValue);
/* Reads at most maxReadings readings (kprx4160_FIFO_DEFAULT_READINGS when 0) from the FIFO. */
ViStatus _VI_FUNC kprx4160_reg_read(ViSession instrHndl, ViReal64 readings[],
                                    ViInt16 readingFlags[], ViPInt32 numReadings,
                                    ViInt32 maxReadings);

/* Calibration and security. A security code has 1 to kprx4160_SECURITY_CODE_MAX characters. */
ViStatus _VI_FUNC kprx4160_calDef(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_calReset(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_calZeroUpdate(ViSession instrHndl);
// The frequency is a whole number of hertz. It matters to any setting given in power line cycles:
// one cycle lasts 20 ms at 50 Hz and about 16.7 ms at 60 Hz.
ViStatus _VI_FUNC kprx4160_calLfr(ViSession instrHndl, ViInt16 lineFrequency);
ViStatus _VI_FUNC kprx4160_calLfr_Q(ViSession instrHndl, ViPInt16 lineFrequency);
// The count is a ViInt16 here but a ViInt32 in kprx4160_storeCalibrationData. Passing the address
// of the smaller variable to that function would let it write past the variable.
ViStatus _VI_FUNC kprx4160_calNumb_Q(ViSession instrHndl, ViPInt16 calCount);
ViStatus _VI_FUNC kprx4160_calZero(ViSession instrHndl, ViReal64 range);
ViStatus _VI_FUNC kprx4160_calZero_Q(ViSession instrHndl, ViReal64 range, ViPReal64 zeroValue);
ViStatus _VI_FUNC kprx4160_calGainOffset_Q(ViSession instrHndl, ViBoolean current, ViInt16 function,
                                           ViReal64 range, ViPReal64 gain, ViPReal64 offset);
ViStatus _VI_FUNC kprx4160_storeCalibrationData(ViSession instrHndl, const ViChar securityCode[],
                                                ViPInt32 calCount);
// The two codes are checked as separate arguments: VI_ERROR_PARAMETER2 points to securityCode and
// VI_ERROR_PARAMETER3 to newSecurityCode. An empty string is refused for either, as a code has at
// least one character.
ViStatus _VI_FUNC kprx4160_changeSecurityCode(ViSession instrHndl, const ViChar securityCode[],
                                              const ViChar newSecurityCode[]);
ViStatus _VI_FUNC kprx4160_enableDisableSecState(ViSession instrHndl, const ViChar securityCode[],
                                                 ViBoolean secure);

/* Measurement function and configuration. */
ViStatus _VI_FUNC kprx4160_func(ViSession instrHndl, ViInt16 function);
// The result is an index into the function names, not a text. A reply that matches no name gives
// kprx4160_NOT_IN_LIST_ERROR and leaves the variable alone, so a preset of 0 would read as
// kprx4160_FUNC_FRES unless the status is checked.
ViStatus _VI_FUNC kprx4160_func_Q(ViSession instrHndl, ViPInt16 function);
ViStatus _VI_FUNC kprx4160_configure(ViSession instrHndl, ViInt16 function);
// Four results from one call. As an unusable part of the reply leaves its own variable as it was,
// do not use the set as a whole unless the status is VI_SUCCESS.
ViStatus _VI_FUNC kprx4160_conf_Q(ViSession instrHndl, ViPInt16 function, ViPBoolean autoRange,
                                  ViPReal64 range, ViPReal64 resolution);
// `function` takes the constants from kprx4160_FUNC_MIN to kprx4160_FUNC_MAX; 6 is already out of
// range and gives VI_ERROR_PARAMETER2. There is room for a single reading; series go through the
// retrieval functions at the end.
ViStatus _VI_FUNC kprx4160_measure_Q(ViSession instrHndl, ViInt16 function, ViPReal64 reading);
ViStatus _VI_FUNC kprx4160_inputSour(ViSession instrHndl, ViInt16 source);
ViStatus _VI_FUNC kprx4160_inputSour_Q(ViSession instrHndl, ViPInt16 source);
ViStatus _VI_FUNC kprx4160_confFres(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_confRes(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_confVoltAc(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_confVoltDc(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_confCurrAc(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_confCurrDc(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_measFres_Q(ViSession instrHndl, ViPReal64 reading);
ViStatus _VI_FUNC kprx4160_measRes_Q(ViSession instrHndl, ViPReal64 reading);
ViStatus _VI_FUNC kprx4160_measVoltAc_Q(ViSession instrHndl, ViPReal64 reading);
ViStatus _VI_FUNC kprx4160_measVoltDc_Q(ViSession instrHndl, ViPReal64 reading);
ViStatus _VI_FUNC kprx4160_measCurrAc_Q(ViSession instrHndl, ViPReal64 reading);
ViStatus _VI_FUNC kprx4160_measCurrDc_Q(ViSession instrHndl, ViPReal64 reading);

/* Range, aperture, NPLC, resolution and range-change delay of each quantity; four-wire
 * resistance uses the resistance members. */
ViStatus _VI_FUNC kprx4160_voltDcRang(ViSession instrHndl, ViBoolean autoRange, ViReal64 range);
// Returns the automatic flag and the range separately, in the order the setter takes them. The
// demo fixes the 10 V range with VI_FALSE and 10.0; a refused range is parameter 3, not 2.
ViStatus _VI_FUNC kprx4160_voltDcRang_Q(ViSession instrHndl, ViPBoolean autoRange, ViPReal64 range);
ViStatus _VI_FUNC kprx4160_voltAcRang(ViSession instrHndl, ViBoolean autoRange, ViReal64 range);
ViStatus _VI_FUNC kprx4160_voltAcRang_Q(ViSession instrHndl, ViPBoolean autoRange, ViPReal64 range);
ViStatus _VI_FUNC kprx4160_currDcRang(ViSession instrHndl, ViBoolean autoRange, ViReal64 range);
ViStatus _VI_FUNC kprx4160_currDcRang_Q(ViSession instrHndl, ViPBoolean autoRange, ViPReal64 range);
ViStatus _VI_FUNC kprx4160_currAcRang(ViSession instrHndl, ViBoolean autoRange, ViReal64 range);
ViStatus _VI_FUNC kprx4160_currAcRang_Q(ViSession instrHndl, ViPBoolean autoRange, ViPReal64 range);
ViStatus _VI_FUNC kprx4160_resRang(ViSession instrHndl, ViBoolean autoRange, ViReal64 range);
ViStatus _VI_FUNC kprx4160_resRang_Q(ViSession instrHndl, ViPBoolean autoRange, ViPReal64 range);

ViStatus _VI_FUNC kprx4160_voltDcAper(ViSession instrHndl, ViReal64 aperture);
ViStatus _VI_FUNC kprx4160_voltDcAper_Q(ViSession instrHndl, ViPReal64 aperture);
ViStatus _VI_FUNC kprx4160_voltAcAper(ViSession instrHndl, ViReal64 aperture);
ViStatus _VI_FUNC kprx4160_voltAcAper_Q(ViSession instrHndl, ViPReal64 aperture);
ViStatus _VI_FUNC kprx4160_currDcAper(ViSession instrHndl, ViReal64 aperture);
ViStatus _VI_FUNC kprx4160_currDcAper_Q(ViSession instrHndl, ViPReal64 aperture);
ViStatus _VI_FUNC kprx4160_currAcAper(ViSession instrHndl, ViReal64 aperture);
ViStatus _VI_FUNC kprx4160_currAcAper_Q(ViSession instrHndl, ViPReal64 aperture);
ViStatus _VI_FUNC kprx4160_resAper(ViSession instrHndl, ViReal64 aperture);
ViStatus _VI_FUNC kprx4160_resAper_Q(ViSession instrHndl, ViPReal64 aperture);

// The integration time in power line cycles, so its length in seconds depends on the line
// frequency: 1.0, as in the demo, is 20 ms at 50 Hz and 10 would be 200 ms.
ViStatus _VI_FUNC kprx4160_voltDcNplc(ViSession instrHndl, ViReal64 nplc);
ViStatus _VI_FUNC kprx4160_voltDcNplc_Q(ViSession instrHndl, ViPReal64 nplc);
ViStatus _VI_FUNC kprx4160_voltAcNplc(ViSession instrHndl, ViReal64 nplc);
ViStatus _VI_FUNC kprx4160_voltAcNplc_Q(ViSession instrHndl, ViPReal64 nplc);
ViStatus _VI_FUNC kprx4160_currDcNplc(ViSession instrHndl, ViReal64 nplc);
ViStatus _VI_FUNC kprx4160_currDcNplc_Q(ViSession instrHndl, ViPReal64 nplc);
ViStatus _VI_FUNC kprx4160_currAcNplc(ViSession instrHndl, ViReal64 nplc);
ViStatus _VI_FUNC kprx4160_currAcNplc_Q(ViSession instrHndl, ViPReal64 nplc);
ViStatus _VI_FUNC kprx4160_resNplc(ViSession instrHndl, ViReal64 nplc);
ViStatus _VI_FUNC kprx4160_resNplc_Q(ViSession instrHndl, ViPReal64 nplc);

ViStatus _VI_FUNC kprx4160_voltDcRes(ViSession instrHndl, ViReal64 resolution);
ViStatus _VI_FUNC kprx4160_voltDcRes_Q(ViSession instrHndl, ViPReal64 resolution);
ViStatus _VI_FUNC kprx4160_voltAcRes(ViSession instrHndl, ViReal64 resolution);
ViStatus _VI_FUNC kprx4160_voltAcRes_Q(ViSession instrHndl, ViPReal64 resolution);
ViStatus _VI_FUNC kprx4160_currDcRes(ViSession instrHndl, ViReal64 resolution);
ViStatus _VI_FUNC kprx4160_currDcRes_Q(ViSession instrHndl, ViPReal64 resolution);
ViStatus _VI_FUNC kprx4160_currAcRes(ViSession instrHndl, ViReal64 resolution);
ViStatus _VI_FUNC kprx4160_currAcRes_Q(ViSession instrHndl, ViPReal64 resolution);
ViStatus _VI_FUNC kprx4160_resRes(ViSession instrHndl, ViReal64 resolution);
ViStatus _VI_FUNC kprx4160_resRes_Q(ViSession instrHndl, ViPReal64 resolution);

// Switches the automatic delay for one quantity and takes no delay value; an explicit delay goes
// through kprx4160_rangDel, which is not tied to a quantity by its arguments.
ViStatus _VI_FUNC kprx4160_voltDcRangDelAuto(ViSession instrHndl, ViBoolean autoDelay);
ViStatus _VI_FUNC kprx4160_voltDcRangDelAuto_Q(ViSession instrHndl, ViPBoolean autoDelay);
ViStatus _VI_FUNC kprx4160_voltAcRangDelAuto(ViSession instrHndl, ViBoolean autoDelay);
ViStatus _VI_FUNC kprx4160_voltAcRangDelAuto_Q(ViSession instrHndl, ViPBoolean autoDelay);
ViStatus _VI_FUNC kprx4160_currDcRangDelAuto(ViSession instrHndl, ViBoolean autoDelay);
ViStatus _VI_FUNC kprx4160_currDcRangDelAuto_Q(ViSession instrHndl, ViPBoolean autoDelay);
ViStatus _VI_FUNC kprx4160_currAcRangDelAuto(ViSession instrHndl, ViBoolean autoDelay);
ViStatus _VI_FUNC kprx4160_currAcRangDelAuto_Q(ViSession instrHndl, ViPBoolean autoDelay);
ViStatus _VI_FUNC kprx4160_resRangDelAuto(ViSession instrHndl, ViBoolean autoDelay);
ViStatus _VI_FUNC kprx4160_resRangDelAuto_Q(ViSession instrHndl, ViPBoolean autoDelay);

ViStatus _VI_FUNC kprx4160_rangAuto(ViSession instrHndl, ViBoolean autoRange);
ViStatus _VI_FUNC kprx4160_rangAuto_Q(ViSession instrHndl, ViPBoolean autoRange);
// The flag comes before the value, as in the range setters, so a refused delay is reported as
// VI_ERROR_PARAMETER3.
ViStatus _VI_FUNC kprx4160_rangDel(ViSession instrHndl, ViBoolean autoDelay, ViReal64 delay);
ViStatus _VI_FUNC kprx4160_rangDel_Q(ViSession instrHndl, ViPBoolean autoDelay, ViPReal64 delay);
ViStatus _VI_FUNC kprx4160_bandDet(ViSession instrHndl, ViReal64 bandwidth);
ViStatus _VI_FUNC kprx4160_bandDet_Q(ViSession instrHndl, ViPReal64 bandwidth);

/* Trigger and sample system. */
ViStatus _VI_FUNC kprx4160_trigger(ViSession instrHndl, ViBoolean buffer, ViInt32 count,
                                   ViBoolean autoDelay, ViReal64 delay, ViInt16 slope,
                                   ViInt16 source);
// The results come in the argument order of kprx4160_trigger, so settings read here can be passed
// back place by place. Counted from the session, slope is parameter 6 and source parameter 7: a
// slope of 2 makes the setter return VI_ERROR_PARAMETER6.
ViStatus _VI_FUNC kprx4160_trigger_Q(ViSession instrHndl, ViPBoolean buffer, ViPInt32 count,
                                     ViPBoolean autoDelay, ViPReal64 delay, ViPInt16 slope,
                                     ViPInt16 source);
// Sets three things that also have setters of their own below. The checks come before any writing,
// so a bad sampleTime (VI_ERROR_PARAMETER4) leaves the count and source at the instrument
// unchanged too.
ViStatus _VI_FUNC kprx4160_sample(ViSession instrHndl, ViInt32 count, ViInt16 source,
                                  ViReal64 sampleTime);
ViStatus _VI_FUNC kprx4160_sample_Q(ViSession instrHndl, ViPInt32 count, ViPInt16 source,
                                    ViPReal64 sampleTime);
ViStatus _VI_FUNC kprx4160_trigBuff(ViSession instrHndl, ViBoolean buffer);
ViStatus _VI_FUNC kprx4160_trigBuff_Q(ViSession instrHndl, ViPBoolean buffer);
// Multiplies with the sample count: 3 triggers of 5 samples give 15 readings, and the array for
// the fetch must hold them all. Raising either count means checking the size of that array again.
ViStatus _VI_FUNC kprx4160_trigCoun(ViSession instrHndl, ViInt32 count);
ViStatus _VI_FUNC kprx4160_trigCoun_Q(ViSession instrHndl, ViPInt32 count);
ViStatus _VI_FUNC kprx4160_trigDel(ViSession instrHndl, ViBoolean autoDelay, ViReal64 delay);
ViStatus _VI_FUNC kprx4160_trigDel_Q(ViSession instrHndl, ViPBoolean autoDelay, ViPReal64 delay);
ViStatus _VI_FUNC kprx4160_trigSlop(ViSession instrHndl, ViInt16 slope);
ViStatus _VI_FUNC kprx4160_trigSlop_Q(ViSession instrHndl, ViPInt16 slope);
ViStatus _VI_FUNC kprx4160_trigSour(ViSession instrHndl, ViInt16 source);
ViStatus _VI_FUNC kprx4160_trigSour_Q(ViSession instrHndl, ViPInt16 source);
ViStatus _VI_FUNC kprx4160_sampCoun(ViSession instrHndl, ViInt32 count);
ViStatus _VI_FUNC kprx4160_sampCoun_Q(ViSession instrHndl, ViPInt32 count);
ViStatus _VI_FUNC kprx4160_sampSour(ViSession instrHndl, ViInt16 source);
ViStatus _VI_FUNC kprx4160_sampSour_Q(ViSession instrHndl, ViPInt16 source);
ViStatus _VI_FUNC kprx4160_sampTim(ViSession instrHndl, ViReal64 sampleTime);
ViStatus _VI_FUNC kprx4160_sampTim_Q(ViSession instrHndl, ViPReal64 sampleTime);
// `line` is the plain number 0 to 7, not a kprx4160_TRIG_SOUR_TTLT constant. One call concerns one
// line, so setting several lines takes several calls.
ViStatus _VI_FUNC kprx4160_outpTtlt_M(ViSession instrHndl, ViInt16 line, ViBoolean state);
ViStatus _VI_FUNC kprx4160_outpTtlt_M_Q(ViSession instrHndl, ViInt16 line, ViPBoolean state);
ViStatus _VI_FUNC kprx4160_outpPol(ViSession instrHndl, ViInt16 polarity);
ViStatus _VI_FUNC kprx4160_outpPol_Q(ViSession instrHndl, ViPInt16 polarity);
ViStatus _VI_FUNC kprx4160_traceMode(ViSession instrHndl, ViInt16 mode);
ViStatus _VI_FUNC kprx4160_traceMode_Q(ViSession instrHndl, ViPInt16 mode);
// Starts the measurement that the settings describe, so function, range, trigger and sample
// settings go first. The demo then polls the operation condition register until the running bits
// clear and only after that calls kprx4160_fetc_Q.
ViStatus _VI_FUNC kprx4160_initImm(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_trigImm(ViSession instrHndl);
ViStatus _VI_FUNC kprx4160_abor(ViSession instrHndl);

/* Calculate and math. */
ViStatus _VI_FUNC kprx4160_calcLowerLimit(ViSession instrHndl, ViBoolean useLast, ViReal64 limit);
// Returns the number alone; whether it was set with useLast cannot be learnt from this call.
ViStatus _VI_FUNC kprx4160_calcLowerLimit_Q(ViSession instrHndl, ViPReal64 limit);
ViStatus _VI_FUNC kprx4160_calcUpperLimit(ViSession instrHndl, ViBoolean useLast, ViReal64 limit);
ViStatus _VI_FUNC kprx4160_calcUpperLimit_Q(ViSession instrHndl, ViPReal64 limit);
ViStatus _VI_FUNC kprx4160_calcNullOffset(ViSession instrHndl, ViBoolean useLast, ViReal64 offset);
ViStatus _VI_FUNC kprx4160_calcNullOffset_Q(ViSession instrHndl, ViPReal64 offset);
ViStatus _VI_FUNC kprx4160_mathFactor(ViSession instrHndl, ViBoolean useLast, ViReal64 factor);
ViStatus _VI_FUNC kprx4160_mathOffset(ViSession instrHndl, ViBoolean useLast, ViReal64 offset);
// Factor and offset are set by two calls but read back by one. If only one of the two numbers in
// the reply is usable, the other variable keeps its earlier value, so check the status before
// using the pair.
ViStatus _VI_FUNC kprx4160_mathFactorOffset_Q(ViSession instrHndl, ViPReal64 factor,
                                              ViPReal64 offset);
// Accepts a line from 0 to 7 or kprx4160_CALC_LIMIT_LINE_OFF. The lower and upper limits have
// separate assignments, so changing one calls for a look at the other.
ViStatus _VI_FUNC kprx4160_calcLowerLimitTtlt(ViSession instrHndl, ViInt16 line);
ViStatus _VI_FUNC kprx4160_calcLowerLimitTtlt_Q(ViSession instrHndl, ViPInt16 line);
ViStatus _VI_FUNC kprx4160_calcUpperLimitTtlt(ViSession instrHndl, ViInt16 line);
ViStatus _VI_FUNC kprx4160_calcUpperLimitTtlt_Q(ViSession instrHndl, ViPInt16 line);
// Picks one of the three calculations by constant, while kprx4160_calcState takes just an on or
// off state. The selection and the state are separate settings with separate queries.
ViStatus _VI_FUNC kprx4160_calcFunc(ViSession instrHndl, ViInt16 calcFunc);
ViStatus _VI_FUNC kprx4160_calcFunc_Q(ViSession instrHndl, ViPInt16 calcFunc);
ViStatus _VI_FUNC kprx4160_calcState(ViSession instrHndl, ViBoolean state);
ViStatus _VI_FUNC kprx4160_calcState_Q(ViSession instrHndl, ViPBoolean state);
ViStatus _VI_FUNC kprx4160_math(ViSession instrHndl, ViBoolean state);
ViStatus _VI_FUNC kprx4160_math_Q(ViSession instrHndl, ViPBoolean state);
// The order is count, average, maximum, minimum; the last three share a type, so the compiler does
// not notice if they are swapped.
ViStatus _VI_FUNC kprx4160_average_Q(ViSession instrHndl, ViPInt32 count, ViPReal64 average,
                                     ViPReal64 maximum, ViPReal64 minimum);

/* Reading retrieval. The caller's array must hold every reading of the reply (as many as the
 * trigger and sample counts ask for); the front panel uses the capacity-bounded forms declared
 * in the driver's internal header. */
ViStatus _VI_FUNC kprx4160_read_Q(ViSession instrHndl, ViReal64 readings[]);
// There is no capacity argument, and `count` is an output that arrives after the array has been
// filled, so it cannot protect a short array. The demo asks for one trigger of five samples and
// passes an array of five. Loop up to `count`, not up to the number asked for.
ViStatus _VI_FUNC kprx4160_fetc_Q(ViSession instrHndl, ViReal64 readings[], ViPInt32 count);
// The timeout stands before the array, so it is parameter 2 and the readings are parameter 3, one
// place later than in kprx4160_fetc_Q. The array has to be sized in the same way.
ViStatus _VI_FUNC kprx4160_timedFetch_Q(ViSession instrHndl, ViInt32 timeout, ViReal64 readings[],
                                        ViPInt32 count);
ViStatus _VI_FUNC kprx4160_formatOverflow(ViSession instrHndl, ViInt16 mode);
ViStatus _VI_FUNC kprx4160_formatOverflow_Q(ViSession instrHndl, ViPInt16 mode);

#if defined(__cplusplus)
}
#endif

#endif /* KPRX4160_HEADER */
