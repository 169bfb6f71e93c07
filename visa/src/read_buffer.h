// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The bytes a session has taken from its device and not yet handed to the caller: the formatted
// read buffer of viScanf, which viRead also drains first. It is refilled only when empty, and a
// device read never spans two messages, so it holds at most one END, on its last byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace visa {

class ReadBuffer {
  public:
    bool empty() const { return pos_ == data_.size(); }
    std::size_t size() const { return data_.size() - pos_; }
    char peek() const { return data_[pos_]; }
    // True when the last buffered byte carried END.
    bool holdsEnd() const { return end_ && !empty(); }

    // The bytes not yet taken, and the consumption of the first `count` of them at once.
    std::string_view pending() const { return std::string_view(data_).substr(pos_); }
    void skip(std::size_t count) { pos_ += count; }

    // Consumes one byte; true when it carried END.
    bool take() {
        ++pos_;
        return end_ && pos_ == data_.size();
    }

    // Adds a chunk from the device. The storage is reused, so steady traffic allocates nothing.
    void append(std::string_view chunk, bool end) {
        if (empty()) {
            data_.clear();
            pos_ = 0;
        }
        data_.append(chunk);
        end_ = end;
    }

    void clear() {
        data_.clear();
        pos_ = 0;
        end_ = false;
    }

  private:
    std::string data_;
    std::size_t pos_ = 0;
    bool end_ = false;
};

}  // namespace visa
