// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rxnet/record_marking.h>

#include <cstdint>

namespace rpc {
namespace {

constexpr std::uint32_t kLastFragment = 0x80000000u;

}  // namespace

std::string encodeRecord(std::string_view message) {
    auto header = kLastFragment | static_cast<std::uint32_t>(message.size());
    std::string record;
    record.reserve(4 + message.size());
    record.push_back(static_cast<char>(header >> 24));
    record.push_back(static_cast<char>(header >> 16));
    record.push_back(static_cast<char>(header >> 8));
    record.push_back(static_cast<char>(header));
    record.append(message);
    return record;
}

RecordReader::Result RecordReader::next(std::string& record) {
    for (;;) {
        if (buffer_.size() - position_ < 4) break;
        auto byte = [this](std::size_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[position_ + i]));
        };
        std::uint32_t header = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        std::size_t length = header & ~kLastFragment;
        if (length > maxRecord_ || partial_.size() > maxRecord_ - length) return Result::TooLarge;
        if (buffer_.size() - position_ - 4 < length) break;
        partial_.append(buffer_, position_ + 4, length);
        position_ += 4 + length;
        if (header & kLastFragment) {
            record = std::move(partial_);
            partial_.clear();
            // Keep the buffer from growing by the records already taken.
            buffer_.erase(0, position_);
            position_ = 0;
            return Result::Record;
        }
    }
    buffer_.erase(0, position_);
    position_ = 0;
    return Result::NeedMore;
}

}  // namespace rpc
