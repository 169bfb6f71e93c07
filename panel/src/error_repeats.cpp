// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "error_repeats.h"

#include <string>

#include <Rxpanel.h>
#include <rx/secret_mask.h>
#include <userint.h>

#include "startup.h"

namespace {

struct ShownError {
    bool any = false;
    ViStatus status = VI_SUCCESS;
    std::string origin;
    std::string driverFunction;
    std::string text;
    unsigned long operatorActions = 0;
    unsigned long repeats = 0;
};

ShownError shown;

bool repeatsShown(ViStatus errorStatus, const char* origin, const char* driverFunction,
                  const char* errorText) {
    return shown.any && shown.status == errorStatus && shown.origin == origin &&
           shown.driverFunction == driverFunction && shown.text == errorText &&
           shown.operatorActions == GetOperatorActionCount();
}

// One line: the error text's own line breaks become blanks.
std::string errorLine() {
    std::string line = shown.origin + ", " + shown.driverFunction + ": " + shown.text;
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    if (shown.repeats > 0) {
        line += " (repeated " + std::to_string(shown.repeats) +
                (shown.repeats == 1 ? " time)" : " times)");
    }
    // A security code can reach the line only inside a direct command or the instrument's echo.
    line = rx::maskSecurityCodes(line);
    if (line.size() >= kErrorLineSize) line.resize(kErrorLineSize - 1);
    return line;
}

}  // namespace

bool countRepeatedError(ViStatus errorStatus, const char* origin, const char* driverFunction,
                        const char* errorText) {
    const bool repeated = repeatsShown(errorStatus, origin, driverFunction, errorText);
    if (repeated) {
        ++shown.repeats;
    } else {
        shown = {true, errorStatus, origin, driverFunction, errorText, GetOperatorActionCount(), 0};
    }
    SetCtrlVal(panelHandle, PANEL_ERROR_LINE, errorLine().c_str());
    return repeated;
}
