// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The bytes a session has taken from its device and not yet handed to the caller: the formatted
// read buffer of viScanf, which viRead also drains first. It is refilled only when empty, and a
// device read never spans two messages, so it holds at most one END, on its last byte.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace visa {

class ReadBuffer {
  public:
    bool empty() const { return pos_ == data_.size(); }
    std::size_t size() const { return data_.size() - pos_; }
    char peek() const { return data_[pos_]; }
    // The first byte not yet taken; size() of them follow it.
    const char* next() const { return data_.data() + pos_; }
    // True when the last buffered byte carried END.
    bool holdsEnd() const { return end_ && !empty(); }

    // The bytes not yet taken, and the consumption of the first `count` of them at once.
    std::string_view pending() const { return std::string_view(data_).substr(pos_); }
    void skip(std::size_t count) { pos_ += count; }

    // The bytes not yet taken that end no message: up to the one carrying END, and up to the
    // termination character `term` when it is given (-1 when the session has it off). The
    // position of `term` is searched for once and kept while the scan moves towards it, so that
    // a long reply costs one pass however many numbers are taken from it.
    std::string_view unended(int term) {
        std::size_t stop = end_ && !empty() ? data_.size() - 1 : data_.size();
        if (term >= 0) {
            if (!termKnown_ || term != termChar_ || termAt_ < pos_) {
                termAt_ = std::min(data_.find(static_cast<char>(term), pos_), data_.size());
                termChar_ = term;
                termKnown_ = true;
            }
            if (termAt_ < stop) stop = termAt_;
        }
        return std::string_view(data_).substr(pos_, stop > pos_ ? stop - pos_ : 0);
    }

    // Consumes one byte; true when it carried END.
    bool take() {
        ++pos_;
        return end_ && pos_ == data_.size();
    }

    // Adds a chunk from the device. When nothing is buffered the buffer takes over the chunk's
    // storage and gives the chunk its own to reuse, so a long reply is copied once, by the device
    // into the chunk, and steady traffic allocates nothing.
    void adopt(std::string& chunk, bool end) {
        if (empty()) {
            data_.swap(chunk);
            pos_ = 0;
        } else {
            data_.append(chunk);
        }
        end_ = end;
        termKnown_ = false;
    }

    void clear() {
        data_.clear();
        pos_ = 0;
        end_ = false;
        termKnown_ = false;
    }

  private:
    std::string data_;
    std::size_t pos_ = 0;
    bool end_ = false;
    // Where the termination character termChar_ is next, data_.size() when nowhere; searched
    // again once the scan has passed it or the buffer changed.
    bool termKnown_ = false;
    int termChar_ = -1;
    std::size_t termAt_ = 0;
};

}  // namespace visa
