// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A raw socket carries no END: the server finds where each program message ends in the byte
// stream and gives the instrument END with its last byte. A message ends at a line feed
// (IEEE 488.2, 7.5: the terminator NL) that stands outside a string and outside the data of a
// definite-length block, whose bytes may be anything (IEEE 488.2, 7.7.6). An indefinite block
// (#0) runs to the line feed that ends the message.
//
// Nothing is buffered here: the pieces point into the bytes fed, cut where messages end.

#include <cstddef>
#include <string_view>
#include <vector>

namespace sim::server {

class MessageFramer {
  public:
    // The bytes of a block longer than the instrument's input buffer could not be taken anyway:
    // such a block header is not honoured, so that a bogus length cannot hide the line feeds
    // of the messages behind it.
    static constexpr std::size_t kMaxBlock = 64 * 1024;

    struct Piece {
        std::string_view bytes;
        bool endsMessage;
    };

    // Cuts `bytes` after every byte that ends a message. The pieces point into `bytes`.
    std::vector<Piece> feed(std::string_view bytes);

    // Bytes of a message that has not ended yet were fed.
    bool midMessage() const { return midMessage_; }

  private:
    enum class State { Text, String, BlockStart, BlockDigits, BlockData, IndefiniteBlock };

    // Takes one byte; true when it ends a message.
    bool take(char c);

    State state_ = State::Text;
    char quote_ = 0;
    int digitsLeft_ = 0;
    std::size_t blockLength_ = 0;
    bool midMessage_ = false;
};

}  // namespace sim::server
