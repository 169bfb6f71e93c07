// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "failure.h"

#include <cstdio>

#include <visa.h>

#include "kprx4160.h"

namespace rx4160 {
namespace {

// Turns a failure into one line on stderr and an exit code. A command with its own message calls
// fail; one holding a driver status calls failStatus, which composes the text and passes it to
// fail with the code from exitCodeOf. That code comes from the first range in kStatusClasses, both
// ends included, that contains the status.
struct StatusClass {
    ViStatus first;
    ViStatus last;
    int code;
};

// Statuses not listed are I/O failures: whatever VISA reports on its own is about the link.
const StatusClass kStatusClasses[] = {
    {VI_ERROR_PARAMETER1, VI_ERROR_PARAMETER8, kExitUsage},
    {VI_ERROR_INV_RSRC_NAME, VI_ERROR_INV_RSRC_NAME, kExitUsage},
    {VI_ERROR_INV_RESPONSE, VI_ERROR_INV_RESPONSE, kExitInstrument},
    {kprx4160_STATUS_RESERVED_FIRST, kprx4160_STATUS_RESERVED_LAST, kExitInstrument},
};

}  // namespace

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "rx4160: %s\n", message.c_str());
    return code;
}

int exitCodeOf(ViStatus status) {
    // VISA warnings are positive and count as success.
    if (status >= VI_SUCCESS) return kExitOk;
    for (const StatusClass& c : kStatusClasses) {
        // Error statuses are negative, so first must be the numerically lower end of its range.
        if (status >= c.first && status <= c.last) return c.code;
    }
    return kExitIo;
}

int failStatus(ViSession session, ViStatus status, const std::string& what) {
    ViChar text[kprx4160_MESSAGE_BUFF_SIZE] = "";
    kprx4160_error_message(session, status, text);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
    std::string message = what + ": " + text + " (" + hex + ")";
    // Without a session there is no instrument to ask. A failed query or a code of 0 leaves the
    // message as it is.
    if (status == kprx4160_INSTRUMENT_ERROR && session != VI_NULL) {
        ViInt32 code = 0;
        ViChar instrumentText[kprx4160_MESSAGE_BUFF_SIZE] = "";
        if (kprx4160_error_query(session, &code, instrumentText) >= VI_SUCCESS && code != 0) {
            message += ": instrument error " + std::to_string(code) + ", " + instrumentText;
        }
    }
    return fail(exitCodeOf(status), message);
}

}  // namespace rx4160
