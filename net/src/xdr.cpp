// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rxnet/xdr.h>

namespace rpc {
namespace {

// The outer remainder turns 4 into 0: length 5 needs 3 bytes, length 8 none.
std::size_t padding(std::size_t length) { return (4 - length % 4) % 4; }

}  // namespace

void XdrWriter::putUint32(std::uint32_t value) {
    out_.push_back(static_cast<char>(value >> 24));
    out_.push_back(static_cast<char>(value >> 16));
    out_.push_back(static_cast<char>(value >> 8));
    out_.push_back(static_cast<char>(value));
}

// Five bytes take 4 + 5 + 3 = 12 on the wire. The length word leaves the padding out.
void XdrWriter::putOpaque(std::string_view bytes) {
    putUint32(static_cast<std::uint32_t>(bytes.size()));
    out_.append(bytes);
    out_.append(padding(bytes.size()), '\0');
}

// A failure sticks: later reads give 0 and do not move, so callers may read many fields and check
// once.
std::uint32_t XdrReader::getUint32() {
    if (!ok_ || in_.size() - position_ < 4) {
        ok_ = false;
        return 0;
    }
    auto byte = [this](std::size_t i) {
        // Through unsigned char first, or a byte from 0x80 up could turn negative and spill ones
        // into the higher bytes.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(in_[position_ + i]));
    };
    std::uint32_t value = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    position_ += 4;
    return value;
}

bool XdrReader::getBool() {
    std::uint32_t value = getUint32();
    if (value > 1) ok_ = false;
    return ok_ && value == 1;
}

// The result points into the reader's input and is valid only as long as that is.
std::string_view XdrReader::getOpaqueView(std::size_t max) {
    std::uint32_t length = getUint32();
    if (!ok_) return {};
    std::size_t padded = std::size_t(length) + padding(length);
    if (length > max || in_.size() - position_ < padded) {
        ok_ = false;
        return {};
    }
    std::string_view bytes = in_.substr(position_, length);
    // Padding other than zero fails the read.
    for (std::size_t i = length; i < padded; ++i)
        if (in_[position_ + i] != '\0') ok_ = false;
    position_ += padded;
    return ok_ ? bytes : std::string_view();
}

}  // namespace rpc
