// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The last failure's detail, kept for GetUILErrorDetail.

#include <string>

namespace rxui {

// Records `detail` and returns `code`, so that a failing path reads `return fail(code, "...")`.
int fail(int code, const std::string& detail);
// Clears the detail and returns UIENoError.
int succeed();
// Returns `code`, clearing the detail when it is not negative and giving it the code's text
// otherwise (for failures whose text says enough).
int result(int code);

}  // namespace rxui
