// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rxnet/record_marking.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rpc {
namespace {

constexpr std::uint32_t kLastFragment = 0x80000000u;
constexpr std::size_t kHeaderSize = 4;

}  // namespace

std::string encodeRecord(std::string_view message) {
    // The length field has 31 bits, so a message must stay below 2^31 bytes. One of 5 bytes gets
    // the header 0x80000005, sent as 80 00 00 05.
    auto header = kLastFragment | static_cast<std::uint32_t>(message.size());
    std::string record;
    record.reserve(kHeaderSize + message.size());
    record.push_back(static_cast<char>(header >> 24));
    record.push_back(static_cast<char>(header >> 16));
    record.push_back(static_cast<char>(header >> 8));
    record.push_back(static_cast<char>(header));
    record.append(message);
    return record;
}

void RecordReader::feed(std::string_view bytes) {
    makeRoom(bytes.size());
    std::memcpy(storage_.data() + end_, bytes.data(), bytes.size());
    commit(bytes.size());
}

std::span<char> RecordReader::room(std::size_t least) {
    // Capped at one full record with its header, so a generous `least` cannot grow the storage
    // past what the bound calls for.
    std::size_t want = std::min(least, maxRecord_ + kHeaderSize);
    const std::size_t held = end_ - position_;
    if (held >= kHeaderSize) {
        auto byte = [this](std::size_t i) {
            // Through unsigned char first: where char is signed, a byte of 0x80 or more would
            // sign-extend and spoil the higher bits.
            return static_cast<std::uint32_t>(static_cast<unsigned char>(storage_[position_ + i]));
        };
        // With 104 bytes held and a header announcing 1000, 4 + 1000 - 104 = 900 bytes are still
        // to come.
        std::size_t length =
            ((byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3)) & ~kLastFragment;
        // A length past the bound is refused by next(); until then it asks for nothing.
        if (length <= maxRecord_ && kHeaderSize + length > held)
            want = std::max(want, kHeaderSize + length - held);
    }
    makeRoom(want);
    return {storage_.data() + end_, storage_.size() - end_};
}

void RecordReader::makeRoom(std::size_t want) {
    if (storage_.size() - end_ >= want) return;
    // The records taken make room first, so the storage grows only for a longer record.
    const std::size_t held = end_ - position_;
    // The two ranges may overlap, hence memmove. Views handed out earlier are invalid from here
    // on.
    if (position_ > 0 && held > 0) std::memmove(storage_.data(), storage_.data() + position_, held);
    position_ = 0;
    end_ = held;
    if (storage_.size() - end_ < want) {
        storage_.reserve(end_ + want);
        storage_.resize(end_ + want);
    }
}

RecordReader::Result RecordReader::next(std::string_view& record) {
    while (end_ - position_ >= kHeaderSize) {
        auto byte = [this](std::size_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(storage_[position_ + i]));
        };
        std::uint32_t header = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        std::size_t length = header & ~kLastFragment;
        // Testing `length` first keeps the subtraction from wrapping. With a bound of 100 and 60
        // bytes gathered, a fragment of 50 is refused, as 60 > 50. Nothing is consumed, so further
        // calls give TooLarge again.
        if (length > maxRecord_ || partial_.size() > maxRecord_ - length) return Result::TooLarge;
        if (end_ - position_ - kHeaderSize < length) break;
        const char* body = storage_.data() + position_ + kHeaderSize;
        position_ += kHeaderSize + length;
        // Nothing is moved when all is taken: the view stays where it is until the next call.
        if (position_ == end_) position_ = end_ = 0;
        if ((header & kLastFragment) && partial_.empty()) {
            record = std::string_view(body, length);
            return Result::Record;
        }
        // Copied out because the next fragment's header lies between the two bodies; these bytes
        // no longer count in buffered().
        partial_.append(body, length);
        if (header & kLastFragment) {
            // The view needs storage that outlasts this call, while `partial_` must be empty for
            // the next record to start.
            assembled_ = std::move(partial_);
            partial_.clear();
            record = assembled_;
            return Result::Record;
        }
    }
    return Result::NeedMore;
}

RecordReader::Result RecordReader::next(std::string& record) {
    std::string_view view;
    Result result = next(view);
    // `record` keeps its old content on any other result.
    if (result == Result::Record) record.assign(view);
    return result;
}

}  // namespace rpc
