// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "message_framer.h"

namespace sim::server {

bool MessageFramer::take(char c) {
    midMessage_ = true;
    switch (state_) {
        case State::Text: break;
        case State::String:
            // A doubled quote inside a string reads as the string ending and a new one starting
            // at once, which frames the same.
            if (c == quote_) state_ = State::Text;
            return false;
        case State::BlockStart:
            if (c == '0') {
                state_ = State::IndefiniteBlock;
                return false;
            }
            if (c >= '1' && c <= '9') {
                state_ = State::BlockDigits;
                digitsLeft_ = c - '0';
                blockLength_ = 0;
                return false;
            }
            state_ = State::Text;  // #H, #Q, #B numbers and stray characters
            break;
        case State::BlockDigits:
            if (c < '0' || c > '9') {
                state_ = State::Text;  // not a block after all; the instrument will say so
                break;
            }
            blockLength_ = blockLength_ * 10 + static_cast<std::size_t>(c - '0');
            if (--digitsLeft_ == 0)
                state_ = blockLength_ == 0          ? State::Text
                         : blockLength_ > kMaxBlock ? State::Text
                                                    : State::BlockData;
            return false;
        case State::BlockData:
            if (--blockLength_ == 0) state_ = State::Text;
            return false;
        case State::IndefiniteBlock: break;
    }
    // Text, or the byte that followed something that turned out not to be a block.
    if (c == '\n') {
        state_ = State::Text;
        midMessage_ = false;
        return true;
    }
    if (state_ == State::IndefiniteBlock) return false;
    if (c == '"' || c == '\'') {
        state_ = State::String;
        quote_ = c;
    } else if (c == '#') {
        state_ = State::BlockStart;
    }
    return false;
}

std::vector<MessageFramer::Piece> MessageFramer::feed(std::string_view bytes) {
    std::vector<Piece> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (take(bytes[i])) {
            pieces.push_back({bytes.substr(start, i + 1 - start), true});
            start = i + 1;
        }
    }
    if (start < bytes.size()) pieces.push_back({bytes.substr(start), false});
    return pieces;
}

}  // namespace sim::server
