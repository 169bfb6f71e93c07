// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Reading lists ("READ?", "FETC?") and the overflow format. A list is numbers separated by
// commas and ended by a line feed; it is taken apart reading by reading with formatted input.
#include <limits>

#include "operation.h"
#include "visa_text.h"

extern "C" {
const ViChar* const rx4160_formatOverflow_a[] = {"NONE", "BIP", "UNIP"};
}

namespace {

constexpr kprx4160::NamedSetting kOverflowFormat{"FORM:OVER %s\n", "FORM:OVER?\n",
                                                 rx4160_formatOverflow_a, kprx4160_FORM_OVER_LAST};

// Capacity of the exported lists, whose caller vouches for the room.
constexpr ViInt32 kUnbounded = std::numeric_limits<ViInt32>::max();

ViStatus validateTimeout(ViInt32 timeout) {
    return kprx4160::validate(timeout, ViInt32{1}, std::numeric_limits<ViInt32>::max(), 2);
}

// Errors pass; a warning of the last step does not.
ViStatus finish(ViStatus status) { return status < VI_SUCCESS ? status : VI_SUCCESS; }

// IEEE 488.2 white space, which may pad a separator: control characters and the blank, but not
// the line feed that ends the list.
bool isPadding(ViChar c) { return c != '\n' && static_cast<unsigned char>(c) <= ' '; }

// Writes `query` and stores the readings of its reply from readings[0] on, at most `capacity`.
// `n` counts them: 1 once the query is written, then the readings stored. A reading or separator
// that cannot be read ends the list with that status and `n` at the readings already stored.
ViStatus collectReadings(ViSession vi, const char* query, ViReal64 readings[], ViInt32 capacity,
                         ViInt32& n) {
    KPRX4160_TRY(kprx4160::sendf(vi, "%s", query));
    n = 1;
    for (;;) {
        ViChar separator = '\0';
        const ViStatus status =
            viScanf(vi, kprx4160::visaArgument<1>(viScanf, "%lg%c"), &readings[n - 1], &separator);
        if (status < VI_SUCCESS) {
            --n;
            return status;
        }
        // The reading itself is stored: a failure from here on leaves it counted.
        // A NUL stands for nothing read: the reply ended on the padding.
        while (separator != '\0' && isPadding(separator)) {
            separator = '\0';
            KPRX4160_TRY(viScanf(vi, kprx4160::visaArgument<1>(viScanf, "%c"), &separator));
        }
        if (separator != ',') return finish(viFlush(vi, VI_READ_BUF_DISCARD));
        // No room for the rest: read it through the end of the reply and drop it. After a comma
        // the end has not come yet, whatever the formatted-read buffer still holds.
        if (n == capacity) return finish(viScanf(vi, kprx4160::visaArgument<1>(viScanf, "%*t")));
        ++n;
    }
}

// The list helpers take the arguments already checked by the exported functions.
ViStatus readList(ViSession vi, ViReal64 readings[], ViInt32 capacity, ViInt32& count) {
    KPRX4160_TRY(collectReadings(vi, "READ?\n", readings, capacity, count));
    return kprx4160_checkInstrError(vi);
}

ViStatus fetchList(ViSession vi, ViReal64 readings[], ViInt32 capacity, ViInt32& count) {
    KPRX4160_TRY(collectReadings(vi, "FETC?\n", readings, capacity, count));
    return kprx4160_checkInstrError(vi);
}

// The fetch with the session's time-out set to `timeout` for the call; every way out after the
// time-out was set restores the session's own.
ViStatus timedFetchList(ViSession vi, ViInt32 timeout, ViReal64 readings[], ViInt32 capacity,
                        ViInt32& count) {
    ViUInt32 sessionTimeout = 0;
    KPRX4160_TRY(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &sessionTimeout));
    KPRX4160_TRY(viSetAttribute(vi, VI_ATTR_TMO_VALUE, static_cast<ViAttrState>(timeout)));
    const ViStatus collected = collectReadings(vi, "FETC?\n", readings, capacity, count);
    viSetAttribute(vi, VI_ATTR_TMO_VALUE, sessionTimeout);
    KPRX4160_TRY(collected);
    return kprx4160_checkInstrError(vi);
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC kprx4160_read_Q(ViSession instrHndl, ViReal64 readings[]) {
    if (readings == nullptr) return VI_ERROR_PARAMETER2;
    ViInt32 count = 0;
    return readList(instrHndl, readings, kUnbounded, count);
}

ViStatus _VI_FUNC kprx4160_fetc_Q(ViSession instrHndl, ViReal64 readings[], ViPInt32 count) {
    if (readings == nullptr) return VI_ERROR_PARAMETER2;
    if (count == nullptr) return VI_ERROR_PARAMETER3;
    return fetchList(instrHndl, readings, kUnbounded, *count);
}

ViStatus _VI_FUNC kprx4160_timedFetch_Q(ViSession instrHndl, ViInt32 timeout, ViReal64 readings[],
                                        ViPInt32 count) {
    KPRX4160_TRY(validateTimeout(timeout));
    if (readings == nullptr) return VI_ERROR_PARAMETER3;
    if (count == nullptr) return VI_ERROR_PARAMETER4;
    return timedFetchList(instrHndl, timeout, readings, kUnbounded, *count);
}

ViStatus kprx4160_readUpTo_Q(ViSession instrHndl, ViReal64 readings[], ViInt32 capacity,
                             ViPInt32 count) {
    if (readings == nullptr) return VI_ERROR_PARAMETER2;
    if (capacity < 1) return VI_ERROR_PARAMETER3;
    if (count == nullptr) return VI_ERROR_PARAMETER4;
    return readList(instrHndl, readings, capacity, *count);
}

ViStatus kprx4160_fetcUpTo_Q(ViSession instrHndl, ViReal64 readings[], ViInt32 capacity,
                             ViPInt32 count) {
    if (readings == nullptr) return VI_ERROR_PARAMETER2;
    if (capacity < 1) return VI_ERROR_PARAMETER3;
    if (count == nullptr) return VI_ERROR_PARAMETER4;
    return fetchList(instrHndl, readings, capacity, *count);
}

ViStatus kprx4160_timedFetchUpTo_Q(ViSession instrHndl, ViInt32 timeout, ViReal64 readings[],
                                   ViInt32 capacity, ViPInt32 count) {
    KPRX4160_TRY(validateTimeout(timeout));
    if (readings == nullptr) return VI_ERROR_PARAMETER3;
    if (capacity < 1) return VI_ERROR_PARAMETER4;
    if (count == nullptr) return VI_ERROR_PARAMETER5;
    return timedFetchList(instrHndl, timeout, readings, capacity, *count);
}

ViStatus _VI_FUNC kprx4160_formatOverflow(ViSession instrHndl, ViInt16 mode) {
    return kprx4160::set(instrHndl, kOverflowFormat, mode);
}
ViStatus _VI_FUNC kprx4160_formatOverflow_Q(ViSession instrHndl, ViPInt16 mode) {
    return kprx4160::get(instrHndl, kOverflowFormat, mode);
}

}  // extern "C"
