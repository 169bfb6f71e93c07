// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Calibration security codes travel as IEEE 488.2 blocks or strings in
// "CAL:SEC:STAT 0, #<n><len><code>", "CAL:SEC:STAT OFF,\"<code>\"" and "CAL:SEC:CODE '<code>'".
// Anything that records or shows traffic (the I/O trace, the driver's SCPI command log, the
// simulator's record and server log, the panel's messages) passes the text through here first, so
// that a code is never stored or shown in the clear.

#include <string>
#include <string_view>

namespace rx {

// The character that replaces each character of a masked code.
inline constexpr char kMaskChar = '*';

// Returns `message` with the data bytes of every block and string parameter of a calibration
// security command replaced by kMaskChar; block headers, quotes and everything else are kept, so
// the length of the text is unchanged. Header keywords match in short or long form, in any case,
// also after a ';' continues the path ("CAL:SEC:CODE #16ABCDEF;STAT ON"). An indefinite block
// ("#0..."), a length running past the end or a string that is not closed masks the rest of the
// message.
std::string maskSecurityCodes(std::string_view message);

// True when `message` is a query whose answer is a security code ("CAL:SEC:CODE?"), so that a
// recorder can mask the reply that follows it as well.
bool asksForSecurityCode(std::string_view message);

}  // namespace rx
