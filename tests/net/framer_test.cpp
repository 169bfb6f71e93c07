// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Where the socket server ends program messages in a byte stream without END.
#include "message_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::server::MessageFramer;

// The messages a stream is cut into, fed in chunks of `chunk` bytes; a trailing unfinished
// message is the last entry, marked with a leading '~'.
std::vector<std::string> frame(const std::string& stream, std::size_t chunk) {
    MessageFramer framer;
    std::vector<std::string> messages;
    std::string current;
    for (std::size_t i = 0; i < stream.size(); i += chunk) {
        for (const auto& piece : framer.feed(std::string_view(stream).substr(i, chunk))) {
            current.append(piece.bytes);
            if (piece.endsMessage) {
                messages.push_back(current);
                current.clear();
            }
        }
    }
    EXPECT_EQ(framer.midMessage(), !current.empty());
    if (!current.empty()) messages.push_back("~" + current);
    return messages;
}

struct FrameCase {
    const char* what;
    std::string stream;
    std::vector<std::string> messages;
};

TEST(MessageFramer, EndsMessagesAtLineFeedsOutsideStringsAndBlocks) {
    const FrameCase kCases[] = {
        {"two messages", "*IDN?\n*ESR?\n", {"*IDN?\n", "*ESR?\n"}},
        {"carriage return stays in the message", "*RST\r\n", {"*RST\r\n"}},
        {"line feed in a string", "DISP:TEXT \"a\nb\"\n", {"DISP:TEXT \"a\nb\"\n"}},
        {"doubled quote in a single-quoted string", "X 'it''s\n'\nY\n", {"X 'it''s\n'\n", "Y\n"}},
        {"line feed inside a definite block",
         std::string("CAL:SEC:CODE #14a\nbc\n*OPC?\n"),
         {"CAL:SEC:CODE #14a\nbc\n", "*OPC?\n"}},
        {"indefinite block ends at the line feed",
         "DATA #0abc\n*CLS\n",
         {"DATA #0abc\n", "*CLS\n"}},
        {"hexadecimal number is no block", "*ESE #H20\n", {"*ESE #H20\n"}},
        {"a block too long to be real is not honoured",
         "X #9999999999a\nY\n",
         {"X #9999999999a\n", "Y\n"}},
        {"unfinished message", "*IDN?\nSYST:ERR", {"*IDN?\n", "~SYST:ERR"}},
    };
    for (const auto& c : kCases) {
        for (std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(1000)}) {
            SCOPED_TRACE(std::string(c.what) + ", chunks of " + std::to_string(chunk));
            EXPECT_EQ(frame(c.stream, chunk), c.messages);
        }
    }
}

}  // namespace
