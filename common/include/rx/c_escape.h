// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Bytes of instrument traffic written into a one-line record (the I/O trace, the server's
// connection log): the C escapes \n \r \t \\ \" for those characters, three octal digits for
// any other byte outside printable ASCII, so that every line stays one line and reads back
// unambiguously whatever character follows an escape.

#include <string>
#include <string_view>

namespace rx {

void appendCEscaped(std::string& out, std::string_view bytes);

inline std::string cEscaped(std::string_view bytes) {
    std::string out;
    appendCEscaped(out, bytes);
    return out;
}

}  // namespace rx
