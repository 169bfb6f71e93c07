// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scpi_rule.h"

#include <cctype>

namespace rx4160 {

bool isQuery(const std::string& message) {
    bool inHeader = true;  // at the start of a program message unit, before its parameters
    std::size_t i = 0;
    while (i < message.size()) {
        char c = message[i];
        if (c == '"' || c == '\'') {
            // A doubled quote inside a string stands for the quote itself.
            for (++i; i < message.size(); ++i) {
                if (message[i] == c) {
                    if (i + 1 < message.size() && message[i + 1] == c) {
                        ++i;
                    } else {
                        break;
                    }
                }
            }
            ++i;
            continue;
        }
        if (c == '#' && i + 1 < message.size() && !inHeader) {
            char kind = message[i + 1];
            if (kind == '0') return false;  // an indefinite block runs to the end of the message
            if (kind >= '1' && kind <= '9') {
                std::size_t digits = static_cast<std::size_t>(kind - '0');
                std::size_t length = 0;
                std::size_t at = i + 2;
                for (std::size_t d = 0; d < digits && at < message.size(); ++d, ++at) {
                    if (!std::isdigit(static_cast<unsigned char>(message[at]))) break;
                    length = length * 10 + static_cast<std::size_t>(message[at] - '0');
                    if (length > message.size()) break;
                }
                i = at + length;
                continue;
            }
        }
        if (c == ';' || c == '\n') {
            inHeader = true;
        } else if (inHeader && (c == ' ' || c == '\t')) {
            // Leading blanks stay in the header; a blank after header text starts the parameters.
            if (i > 0 && message[i - 1] != ';' && message[i - 1] != ' ' && message[i - 1] != '\t' &&
                message[i - 1] != '\n') {
                inHeader = false;
            }
        } else if (c == '?' && inHeader) {
            return true;
        }
        ++i;
    }
    return false;
}

}  // namespace rx4160
