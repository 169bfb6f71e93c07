// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "error_channel.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <rx/secret_mask.h>
#include <userint.h>
#include <visa.h>

#include "error_repeats.h"
#include "text_copy.h"
#include "traffic_console.h"

ViStatus status = VI_SUCCESS;
char functionOrigin[kFunctionOriginSize] = "";
char driverFunctionCalled[kDriverFunctionCalledSize] = "";

namespace {

constexpr int kErrorTextSize = 256;
constexpr int kErrorMessageSize = 2048;
// The instrument's queue holds no more than this; a queue that never empties is left alone.
constexpr int kErrorQueueDepth = 32;

// An instrument that did not answer in time may have queued why (a query it could not parse is
// never answered): its oldest error, read right after the failure, so that it is neither lost
// nor blamed later on another command. Empty when it has none or cannot be asked.
void appendQueuedError(ViSession instrHndl, char* text, std::size_t size) {
    ViInt32 errorNumber = 0;
    ViChar queued[kErrorTextSize] = "";
    if (kprx4160_error_query(instrHndl, &errorNumber, queued) < VI_SUCCESS || errorNumber == 0)
        return;
    queued[kErrorTextSize - 1] = '\0';
    const std::size_t used = std::strlen(text);
    std::snprintf(text + used, size - used, "\nThe instrument reports: %d, %s", errorNumber,
                  queued);
}

}  // namespace

void errorPopup(ViSession instrHndl, ViStatus errorStatus, const char* origin,
                const char* driverFunction) {
    ViChar errorText[kErrorTextSize] = "";
    char message[kErrorMessageSize] = "";

    if (errorStatus == kprx4160_INSTRUMENT_ERROR) {
        // The instrument flagged the failure itself: its error queue says why.
        ViInt32 errorNumber = 0;
        if (kprx4160_error_query(instrHndl, &errorNumber, errorText) < VI_SUCCESS)
            errorText[0] = '\0';
    } else {
        kprx4160_error_message(instrHndl, errorStatus, errorText);
        errorText[kErrorTextSize - 1] = '\0';
        if (errorStatus == VI_ERROR_TMO && instrHndl != VI_NULL)
            appendQueuedError(instrHndl, errorText, sizeof errorText);
    }
    errorText[kErrorTextSize - 1] = '\0';
    if (countRepeatedError(errorStatus, origin, driverFunction, errorText)) return;

    std::snprintf(message, sizeof message, "Function Origin: %s\nDriver Function Called: %s\n\n%s",
                  origin, driverFunction, errorText);
    MessagePopup("RX4160A Error!", message);
}

void setFunctionOrigin(const char* name) { copyText(functionOrigin, name); }

void setDriverFunctionCalled(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(driverFunctionCalled, sizeof driverFunctionCalled, format, arguments);
    va_end(arguments);
}

bool callFailed(ViSession instrHndl, ViStatus result) {
    // Every driver call an operator command makes is judged here: the traffic console shows its
    // exchange at once, a failed one before its popup.
    refreshTrafficConsole();
    status = result > VI_SUCCESS ? VI_SUCCESS : result;
    if (status == VI_SUCCESS) return false;
    errorPopup(instrHndl, status, functionOrigin, driverFunctionCalled);
    return true;
}

void clearStaleErrors(ViSession instrHndl) {
    for (int i = 0; i < kErrorQueueDepth; ++i) {
        ViInt32 errorNumber = 0;
        ViChar text[kErrorTextSize] = "";
        if (kprx4160_error_query(instrHndl, &errorNumber, text) < VI_SUCCESS || errorNumber == 0)
            return;
    }
}

void nameDirectCommand(const char* command) {
    setDriverFunctionCalled("kprx4160_directIO %s", rx::maskSecurityCodes(command).c_str());
}
