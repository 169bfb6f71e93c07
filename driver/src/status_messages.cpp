// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Texts of status codes, and the instrument's own error queue.
#include <cstdio>
#include <cstring>

#include "operation.h"
#include "visa_text.h"

namespace {

struct StatusText {
    ViStatus code;
    const char* text;
};

#define KPRX4160_STATUS_ROW(name, offset, text) {name, text},
constexpr StatusText kStatusTexts[] = {kprx4160_STATUS_TABLE(KPRX4160_STATUS_ROW)};
#undef KPRX4160_STATUS_ROW

bool isDriverCode(ViStatus code) {
    const auto value = static_cast<ViUInt32>(code);
    return value >= static_cast<ViUInt32>(kprx4160_STATUS_RESERVED_FIRST) &&
           value <= static_cast<ViUInt32>(kprx4160_STATUS_RESERVED_LAST);
}

const char* driverText(ViStatus code) {
    for (const StatusText& row : kStatusTexts) {
        if (row.code == code) return row.text;
    }
    return "Unknown Error";
}

void copyBounded(ViChar* target, const char* text, std::size_t size) {
    std::snprintf(target, size, "%s", text);
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC kprx4160_error_message(ViSession instrHndl, ViStatus statusCode,
                                         ViChar message[]) {
    if (message == nullptr) return VI_ERROR_PARAMETER3;
    message[0] = '\0';
    if (statusCode == VI_SUCCESS) {
        copyBounded(message, "No Errors", kprx4160_MESSAGE_BUFF_SIZE);
    } else if (isDriverCode(statusCode)) {
        copyBounded(message, driverText(statusCode), kprx4160_MESSAGE_BUFF_SIZE);
    } else if (viStatusDesc(instrHndl, statusCode, message) < VI_SUCCESS) {
        message[0] = '\0';
    }
    return VI_SUCCESS;
}

ViStatus _VI_FUNC kprx4160_error_query(ViSession instrHndl, ViPInt32 errorCode,
                                       ViChar errorMessage[]) {
    if (errorCode == nullptr) return VI_ERROR_PARAMETER2;
    if (errorMessage == nullptr) return VI_ERROR_PARAMETER3;
    *errorCode = -1;
    errorMessage[0] = '\0';
    KPRX4160_TRY(kprx4160::sendf(instrHndl, "%s", "SYST:ERR?\n"));
    // The text is read into a buffer of its own, bounded by the field width, and only then cut
    // to the caller's 256 characters: an instrument may queue a longer text than that.
    long number = -1;
    ViChar text[kprx4160_READ_BUFF_SIZE] = "";
    const ViStatus status =
        viScanf(instrHndl, kprx4160::visaArgument<1>(viScanf, "%ld, %1023t"), &number, text);
    if (status < VI_SUCCESS) return status;
    const std::size_t length = std::strlen(text);
    if (length > 0) text[length - 1] = '\0';  // the line feed that ends the reply
    *errorCode = static_cast<ViInt32>(number);
    copyBounded(errorMessage, text, kprx4160_MESSAGE_BUFF_SIZE);
    return kprx4160_checkInstrError(instrHndl);
}

}  // extern "C"
