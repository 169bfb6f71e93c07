// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Calibration security and the store of calibration constants. A security code travels only
// inside an IEEE 488.2 definite-length block ("#<digits><length><code>"), so no character of a
// code can end the command early; the driver neither keeps nor shows a code, and the command log
// masks it.
#include <cstring>

#include "operation.h"

namespace {

// The security and store replies go into a buffer of this size.
constexpr ViUInt32 kCalReplySize = 100;

// Length of a code of 1 to kprx4160_SECURITY_CODE_MAX characters, else 0.
std::size_t codeLength(const ViChar* code) {
    if (code == nullptr) return 0;
    const std::size_t length = strnlen(code, kprx4160_SECURITY_CODE_MAX + 1);
    return length <= kprx4160_SECURITY_CODE_MAX ? length : 0;
}

// How many digits the block header gives the length.
int lengthDigits(std::size_t length) { return length < 10 ? 1 : 2; }

ViStatus querySecurityState(ViSession vi, long long& state) {
    ViChar reply[kCalReplySize];
    KPRX4160_TRY(kprx4160::queryReply(vi, "CAL:SEC:STAT?", reply, sizeof reply));
    KPRX4160_TRY(kprx4160_checkInstrError(vi));
    return kprx4160::toInteger(reply, &state);
}

ViStatus storeAndCount(ViSession vi, ViInt32& calCount) {
    KPRX4160_TRY(kprx4160::sendAndCheck(vi, "%s", "CAL:STOR"));
    ViChar reply[kCalReplySize];
    KPRX4160_TRY(kprx4160::queryReply(vi, "CAL:NUMB?", reply, sizeof reply));
    KPRX4160_TRY(kprx4160_checkInstrError(vi));
    long long count = 0;
    KPRX4160_TRY(kprx4160::toInteger(reply, &count));
    calCount = static_cast<ViInt32>(count);
    return VI_SUCCESS;
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC kprx4160_enableDisableSecState(ViSession instrHndl, const ViChar securityCode[],
                                                 ViBoolean secure) {
    KPRX4160_TRY(kprx4160::validate(secure, ViBoolean{0}, ViBoolean{1}, 3));
    if (secure == 1) return kprx4160::sendAndCheck(instrHndl, "%s", "CAL:SEC:STAT 1");
    const std::size_t length = codeLength(securityCode);
    if (length == 0) return VI_ERROR_PARAMETER2;
    // Whether the instrument took the code shows only in its event status.
    return kprx4160::sendAndCheck(instrHndl, "CAL:SEC:STAT 0, #%d%zu%s", lengthDigits(length),
                                  length, securityCode);
}

ViStatus _VI_FUNC kprx4160_changeSecurityCode(ViSession instrHndl, const ViChar securityCode[],
                                              const ViChar newSecurityCode[]) {
    if (codeLength(securityCode) == 0) return VI_ERROR_PARAMETER2;
    const std::size_t newLength = codeLength(newSecurityCode);
    if (newLength == 0) return VI_ERROR_PARAMETER3;
    long long state = 0;
    KPRX4160_TRY(querySecurityState(instrHndl, state));
    if (state == 1) KPRX4160_TRY(kprx4160_enableDisableSecState(instrHndl, securityCode, 0));
    // The instrument takes the new code and secures itself in the same message.
    return kprx4160::sendAndCheck(instrHndl, "CAL:SEC:CODE #%d%zu%s;STAT ON",
                                  lengthDigits(newLength), newLength, newSecurityCode);
}

ViStatus _VI_FUNC kprx4160_storeCalibrationData(ViSession instrHndl, const ViChar securityCode[],
                                                ViPInt32 calCount) {
    if (codeLength(securityCode) == 0) return VI_ERROR_PARAMETER2;
    if (calCount == nullptr) return VI_ERROR_PARAMETER3;
    long long state = 0;
    KPRX4160_TRY(querySecurityState(instrHndl, state));
    const bool wasSecured = state != 0;
    if (wasSecured) KPRX4160_TRY(kprx4160_enableDisableSecState(instrHndl, securityCode, 0));
    const ViStatus stored = storeAndCount(instrHndl, *calCount);
    if (stored < VI_SUCCESS) {
        // Leave the instrument as secured as it was found; the first failure is what counts.
        if (wasSecured) kprx4160_enableDisableSecState(instrHndl, securityCode, 1);
        return stored;
    }
    if (wasSecured) return kprx4160_enableDisableSecState(instrHndl, securityCode, 1);
    return VI_SUCCESS;
}

}  // extern "C"
