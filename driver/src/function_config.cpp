// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Measurement function, configuration, single measurements and the input channel.
#include <cstring>

#include "operation.h"
#include "visa_text.h"

extern "C" {
const ViChar* const rx4160_func_a[] = {"FRES", "RES", "VOLT:AC", "VOLT:DC", "CURR:AC", "CURR:DC"};
// Replies may name the DC functions without ":DC"; those two decode to VOLT:DC and CURR:DC.
const ViChar* const rx4160_funcReply_a[] = {"FRES",    "RES",     "VOLT:AC", "VOLT:DC",
                                            "CURR:AC", "CURR:DC", "VOLT",    "CURR"};
const ViChar* const rx4160_inputSour_a[] = {"A", "B"};
}

namespace {

using kprx4160::Command;
using kprx4160::RealQuery;

constexpr kprx4160::NamedSetting kInputSource{"INP:SOUR %s\n", "INP:SOUR?\n", rx4160_inputSour_a,
                                              kprx4160_INP_SOUR_LAST};

// The configure-and-measure pairs with fixed headers; the DC pair sends the bare "VOLT" and
// "CURR" headers.
constexpr Command kConfFres{"CONF:FRES\n"};
constexpr Command kConfRes{"CONF:RES\n"};
constexpr Command kConfVoltAc{"CONF:VOLT:AC\n"};
constexpr Command kConfVoltDc{"CONF:VOLT\n"};
constexpr Command kConfCurrAc{"CONF:CURR:AC\n"};
constexpr Command kConfCurrDc{"CONF:CURR\n"};
constexpr RealQuery kMeasFres{"MEAS:FRES?\n"};
constexpr RealQuery kMeasRes{"MEAS:RES?\n"};
constexpr RealQuery kMeasVoltAc{"MEAS:VOLT:AC?\n"};
constexpr RealQuery kMeasVoltDc{"MEAS:VOLT?\n"};
constexpr RealQuery kMeasCurrAc{"MEAS:CURR:AC?\n"};
constexpr RealQuery kMeasCurrDc{"MEAS:CURR?\n"};

// The configuration reply's first token is read into a buffer of 40 characters; a longer token
// names no function. The scan buffer is wider so that such a token is seen whole enough to refuse.
constexpr std::size_t kConfTokenMax = 39;
constexpr std::size_t kConfScanSize = 64;

// The function a decoded reply index stands for: the bare "VOLT" and "CURR" are the DC functions.
ViInt16 functionOfReply(ViInt16 replyIndex) {
    if (replyIndex == kprx4160_FUNC_REPLY_VOLT) return kprx4160_FUNC_VOLT_DC;
    if (replyIndex == kprx4160_FUNC_REPLY_CURR) return kprx4160_FUNC_CURR_DC;
    return replyIndex;
}

// Automatic ranging is a setting of the quantity, shared by its AC and DC (and two- and
// four-wire) functions.
const char* autoRangeQuery(ViInt16 function) {
    switch (function) {
        case kprx4160_FUNC_FRES:
        case kprx4160_FUNC_RES: return "RES:RANG:AUTO?\n";
        case kprx4160_FUNC_VOLT_AC:
        case kprx4160_FUNC_VOLT_DC: return "VOLT:RANG:AUTO?\n";
        default: return "CURR:RANG:AUTO?\n";
    }
}

// Reads and drops the rest of a reply the driver will not use, so that it cannot be taken for the
// reply of the next query.
void discardReply(ViSession vi) { viFlush(vi, VI_READ_BUF); }

}  // namespace

extern "C" {

ViStatus _VI_FUNC kprx4160_func(ViSession instrHndl, ViInt16 function) {
    KPRX4160_TRY(
        kprx4160::validate(function, ViInt16{kprx4160_FUNC_MIN}, ViInt16{kprx4160_FUNC_MAX}, 2));
    return kprx4160::sendAndCheck(instrHndl, "FUNC:%s\n", rx4160_func_a[function]);
}

ViStatus _VI_FUNC kprx4160_func_Q(ViSession instrHndl, ViPInt16 function) {
    if (function == nullptr) return VI_ERROR_PARAMETER2;
    ViChar readBuf[kprx4160_READ_BUFF_SIZE];
    KPRX4160_TRY(kprx4160::queryReply(instrHndl, "FUNC?\n", readBuf, sizeof readBuf));
    // The name stands between quotes, followed by the line feed: drop the opening quote and the
    // last two characters. A reply too short for that names nothing.
    const std::size_t length = std::strlen(readBuf);
    const char* name = "";
    if (length >= 3) {
        readBuf[length - 2] = '\0';
        name = readBuf + 1;
    }
    ViInt16 replyIndex = 0;
    KPRX4160_TRY(
        kprx4160_findIndex(rx4160_funcReply_a, kprx4160_FUNC_REPLY_LAST, name, &replyIndex));
    *function = functionOfReply(replyIndex);
    return kprx4160_checkInstrError(instrHndl);
}

ViStatus _VI_FUNC kprx4160_configure(ViSession instrHndl, ViInt16 function) {
    KPRX4160_TRY(
        kprx4160::validate(function, ViInt16{kprx4160_FUNC_MIN}, ViInt16{kprx4160_FUNC_MAX}, 2));
    return kprx4160::sendAndCheck(instrHndl, "CONF:%s\n", rx4160_func_a[function]);
}

ViStatus _VI_FUNC kprx4160_conf_Q(ViSession instrHndl, ViPInt16 function, ViPBoolean autoRange,
                                  ViPReal64 range, ViPReal64 resolution) {
    if (function == nullptr) return VI_ERROR_PARAMETER2;
    if (autoRange == nullptr) return VI_ERROR_PARAMETER3;
    if (range == nullptr) return VI_ERROR_PARAMETER4;
    if (resolution == nullptr) return VI_ERROR_PARAMETER5;
    KPRX4160_TRY(kprx4160::sendf(instrHndl, "%s", "CONF?\n"));

    // The reply: a quote, the function name, a blank, the range, a comma, the resolution, a quote.
    ViChar token[kConfScanSize] = "";
    KPRX4160_TRY(viScanf(instrHndl, kprx4160::visaArgument<1>(viScanf, "%63s"), token));
    const std::size_t length = std::strlen(token);
    ViInt16 replyIndex = 0;
    const ViStatus found = length > kConfTokenMax
                               ? kprx4160_NOT_IN_LIST_ERROR
                               : kprx4160_findIndex(rx4160_funcReply_a, kprx4160_FUNC_REPLY_LAST,
                                                    length > 0 ? token + 1 : token, &replyIndex);
    if (found < VI_SUCCESS) {
        discardReply(instrHndl);
        return found;
    }
    *function = functionOfReply(replyIndex);

    *range = -1.0;
    *resolution = -1.0;
    KPRX4160_TRY(
        viScanf(instrHndl, kprx4160::visaArgument<1>(viScanf, "%lg, %lg%*t"), range, resolution));
    KPRX4160_TRY(kprx4160::queryInteger(instrHndl, autoRangeQuery(*function), autoRange));
    return kprx4160_checkInstrError(instrHndl);
}

ViStatus _VI_FUNC kprx4160_measure_Q(ViSession instrHndl, ViInt16 function, ViPReal64 reading) {
    KPRX4160_TRY(
        kprx4160::validate(function, ViInt16{kprx4160_FUNC_MIN}, ViInt16{kprx4160_FUNC_MAX}, 2));
    if (reading == nullptr) return VI_ERROR_PARAMETER3;
    // The reply comes when the measurement completes, within the session's time-out.
    KPRX4160_TRY(kprx4160::sendf(instrHndl, "MEAS:%s?\n", rx4160_func_a[function]));
    KPRX4160_TRY(kprx4160::readReal(instrHndl, reading));
    return kprx4160_checkInstrError(instrHndl);
}

ViStatus _VI_FUNC kprx4160_inputSour(ViSession instrHndl, ViInt16 source) {
    return kprx4160::set(instrHndl, kInputSource, source);
}
ViStatus _VI_FUNC kprx4160_inputSour_Q(ViSession instrHndl, ViPInt16 source) {
    return kprx4160::get(instrHndl, kInputSource, source);
}

ViStatus _VI_FUNC kprx4160_confFres(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kConfFres);
}
ViStatus _VI_FUNC kprx4160_confRes(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kConfRes);
}
ViStatus _VI_FUNC kprx4160_confVoltAc(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kConfVoltAc);
}
ViStatus _VI_FUNC kprx4160_confVoltDc(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kConfVoltDc);
}
ViStatus _VI_FUNC kprx4160_confCurrAc(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kConfCurrAc);
}
ViStatus _VI_FUNC kprx4160_confCurrDc(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kConfCurrDc);
}

ViStatus _VI_FUNC kprx4160_measFres_Q(ViSession instrHndl, ViPReal64 reading) {
    return kprx4160::query(instrHndl, kMeasFres, reading);
}
ViStatus _VI_FUNC kprx4160_measRes_Q(ViSession instrHndl, ViPReal64 reading) {
    return kprx4160::query(instrHndl, kMeasRes, reading);
}
ViStatus _VI_FUNC kprx4160_measVoltAc_Q(ViSession instrHndl, ViPReal64 reading) {
    return kprx4160::query(instrHndl, kMeasVoltAc, reading);
}
ViStatus _VI_FUNC kprx4160_measVoltDc_Q(ViSession instrHndl, ViPReal64 reading) {
    return kprx4160::query(instrHndl, kMeasVoltDc, reading);
}
ViStatus _VI_FUNC kprx4160_measCurrAc_Q(ViSession instrHndl, ViPReal64 reading) {
    return kprx4160::query(instrHndl, kMeasCurrAc, reading);
}
ViStatus _VI_FUNC kprx4160_measCurrDc_Q(ViSession instrHndl, ViPReal64 reading) {
    return kprx4160::query(instrHndl, kMeasCurrDc, reading);
}

}  // extern "C"
