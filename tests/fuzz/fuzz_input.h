// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// How the fuzz targets read their input. A target's input is a few leading choice bytes and then
// parts: messages or replies, separated by the byte 0x1E (the ASCII record separator). A part
// that starts with 0x1F (the unit separator) is sent without END, so that it runs into the next
// one as a message or a reply that never ends would.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

inline constexpr char kPartSeparator = '\x1e';
inline constexpr char kNoEnd = '\x1f';

struct Part {
    std::string bytes;
    bool end = true;
};

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : data_(reinterpret_cast<const char*>(data)), size_(size) {}

    // The next choice byte, 0 when the input has run out.
    std::uint8_t choice() { return at_ < size_ ? static_cast<std::uint8_t>(data_[at_++]) : 0; }

    // The rest of the input, whole.
    std::string rest() const { return std::string(data_ + at_, size_ - at_); }

    // The rest of the input as parts; no part at all when nothing is left.
    std::vector<Part> parts() const {
        std::vector<Part> parts;
        if (at_ >= size_) return parts;
        std::string current;
        for (std::size_t i = at_; i <= size_; ++i) {
            if (i == size_ || data_[i] == kPartSeparator) {
                Part part;
                part.end = current.empty() || current[0] != kNoEnd;
                part.bytes = part.end ? current : current.substr(1);
                parts.push_back(std::move(part));
                current.clear();
            } else {
                current.push_back(data_[i]);
            }
        }
        return parts;
    }

    std::size_t size() const { return size_; }

  private:
    const char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Ends the run the way libFuzzer records as a crash, with the reason on standard error.
[[noreturn]] void fail(const std::string& reason);

}  // namespace fuzz
