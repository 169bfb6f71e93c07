// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Lexical analysis of program messages (IEEE 488.2, chapter 7): program messages end at a line
// feed that is not part of a string or block; units are separated by ';'; a unit is a header and
// its parameters. Nothing here knows which headers exist: matching is the engine's job.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scpi/errors.h"

namespace sim::scpi {

// One header node: the keyword in upper case without its numeric suffix.
struct Mnemonic {
    std::string keyword;
    int suffix = -1;  // -1: the node carried no numeric suffix
};

struct Header {
    bool common = false;    // a '*' command
    bool query = false;     // ends in '?'
    bool absolute = false;  // starts with ':', so it is resolved from the root
    std::vector<Mnemonic> nodes;
};

struct Token {
    enum class Kind {
        Decimal,     // decimal numeric, with an optional suffix (unit)
        NonDecimal,  // #H, #Q or #B numeric
        Character,   // a keyword such as ON, MIN, BUS; `text` in upper case
        String,      // quoted string; `text` without the quotes, doubled quotes made single
        Block,       // arbitrary block; `text` holds the data bytes
        Expression,  // a parenthesised expression, kept as written
    };
    Kind kind = Kind::Decimal;
    std::string text;
    std::string suffix;       // Decimal only, upper case
    double number = 0;        // Decimal and NonDecimal
    bool afterComma = false;  // separated from the token before it by a comma, not only white space
};

struct Unit {
    Header header;
    std::vector<Token> params;
    // A syntax error met while reading this unit; the unit is not executed and the rest of its
    // program message is dropped. When the header itself was read completely
    // (headerComplete), an unknown header is reported instead, as the parser meets it first.
    Error error = Error::NoError;
    bool headerComplete = false;
};

using ProgramMessage = std::vector<Unit>;

// Header keywords and character data are at most this long (IEEE 488.2, 7.6.1.4 and 7.7.1.4).
inline constexpr std::size_t kMaxMnemonic = 12;

// Splits the bytes received up to END into program messages. Empty messages are left out.
std::vector<ProgramMessage> lexInput(std::string_view input);
// The same, handing each message to `take` as it is read, with nothing to allocate for the list.
void lexInput(std::string_view input, const std::function<void(ProgramMessage&&)>& take);

}  // namespace sim::scpi
