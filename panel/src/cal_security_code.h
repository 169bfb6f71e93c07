// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The calibration security code the panel passes when it secures calibration, a setting of the
// panel program: the environment variable RXPANEL_CAL_SECURITY_CODE, or the instrument's
// factory code when the variable is not set. The code is a secret: it is never shown, written
// to the error channel or logged.

#include "uut_record.h"

inline constexpr const char* kCalSecurityCodeVariable = "RXPANEL_CAL_SECURITY_CODE";
inline constexpr const char* kFactoryCalSecurityCode = "TQ8053";

// Copies the setting into `code`. A variable that is set but does not hold 1 to 12 characters
// is a bad setting: the operator is told so (without the value), `code` gets the factory code,
// and the result is false.
bool calSecurityCode(char (&code)[kSecCodeSize]);
