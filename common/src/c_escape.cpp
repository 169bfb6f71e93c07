// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx/c_escape.h"

namespace rx {

// Appends without clearing `out`, so one record can be built piece by piece. Reading the bytes as
// unsigned keeps those from 0x80 up positive for the range test below.
void appendCEscaped(std::string& out, std::string_view bytes) {
    for (unsigned char c : bytes) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            default:
                if (c >= 0x20 && c < 0x7F) {
                    out += static_cast<char>(c);
                } else {
                    out += '\\';
                    // The digits come from bits 7-6, 5-3 and 2-0: 0x1B gives \033. The fixed width
                    // keeps a digit that follows in the data apart.
                    out += static_cast<char>('0' + ((c >> 6) & 7));
                    out += static_cast<char>('0' + ((c >> 3) & 7));
                    out += static_cast<char>('0' + (c & 7));
                }
        }
    }
}

}  // namespace rx
