// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "cal_security_code.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <userint.h>

#include "text_copy.h"

// Chooses between the operator's setting and the factory code. `code` is filled on every path, so
// false marks only a rejected setting and the caller still holds a usable code.
bool calSecurityCode(char (&code)[kSecCodeSize]) {
    const char* setting = std::getenv(kCalSecurityCodeVariable);
    if (setting == nullptr) {
        copyText(code, kFactoryCalSecurityCode);
        return true;
    }
    // The scan stops one past the maximum, so a setting of 40 characters counts as 13 and is
    // rejected.
    const std::size_t length = strnlen(setting, kprx4160_SECURITY_CODE_MAX + 1);
    if (length >= 1 && length <= kprx4160_SECURITY_CODE_MAX) {
        copyText(code, setting);
        return true;
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "The setting %s must hold 1 to %d characters; the factory security code is used.",
                  kCalSecurityCodeVariable, kprx4160_SECURITY_CODE_MAX);
    MessagePopup("Security Code Setting", text);
    copyText(code, kFactoryCalSecurityCode);
    return false;
}
