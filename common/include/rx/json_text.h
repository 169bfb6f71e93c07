// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Text as a JSON string (RFC 8259): in double quotes, with `"` and `\` escaped, the usual short
// escapes for line feed, carriage return and tab, and \u00XX for the other control characters.
// Bytes from 0x80 up pass as they are, so UTF-8 text stays UTF-8.

#include <string>
#include <string_view>

namespace rx {

std::string jsonQuoted(std::string_view text);

}  // namespace rx
