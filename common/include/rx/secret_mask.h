// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Calibration security codes travel as IEEE 488.2 definite-length blocks in
// "CAL:SEC:STAT 0, #<n><len><code>" and "CAL:SEC:CODE #<n><len><code>". Anything that records
// traffic (the I/O trace, the driver's SCPI command log, the simulator server's log) passes the
// text through here first, so that a code is never stored in the clear.

#include <string>
#include <string_view>

namespace rx {

// The character that replaces each character of a masked code.
inline constexpr char kMaskChar = '*';

// Returns `message` with the data bytes of every block parameter of a calibration security
// command replaced by kMaskChar; the block header and everything else are kept, so the length of
// the text is unchanged. Header keywords match in short or long form, in any case, also after a
// ';' continues the path ("CAL:SEC:CODE #16ABCDEF;STAT ON"). An indefinite block ("#0...") or a
// length running past the end masks the rest of the message.
std::string maskSecurityCodes(std::string_view message);

// True when `message` is a query whose answer is a security code ("CAL:SEC:CODE?"), so that a
// recorder can mask the reply that follows it as well.
bool asksForSecurityCode(std::string_view message);

}  // namespace rx
