// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Splits one line of a resource file into tokens: words, quoted texts, "=", "{" and "}".
// "#" outside a quoted text starts a comment.

#include <string>
#include <string_view>
#include <vector>

namespace rxui {

struct Token {
    enum class Kind { Word, Text, Equals, Open, Close };
    Kind kind;
    std::string text;
};

// False with `error` set when the line is malformed (an unterminated text, a bad escape).
bool tokenizeLine(std::string_view line, std::vector<Token>& tokens, std::string& error);

}  // namespace rxui
