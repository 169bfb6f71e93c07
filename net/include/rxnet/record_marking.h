// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Record marking, the framing of RPC messages on a byte stream (RFC 5531, 11): a record is one
// or more fragments, each behind a 4-byte header whose top bit marks the last fragment and whose
// other 31 bits give the fragment's length.

#include <cstddef>
#include <string>
#include <string_view>

namespace rpc {

// The record of one message, as a single fragment.
std::string encodeRecord(std::string_view message);

// Gathers records from the bytes of a stream as they arrive. A record longer than the bound
// (its fragments together) is refused before its bytes are buffered: the peer breaks the
// protocol and the stream cannot be read on.
class RecordReader {
  public:
    explicit RecordReader(std::size_t maxRecord) : maxRecord_(maxRecord) {}

    void feed(std::string_view bytes) { buffer_.append(bytes); }

    enum class Result { Record, NeedMore, TooLarge };
    // The next complete record into `record`, if the bytes fed so far hold one.
    Result next(std::string& record);

    // Bytes fed and not yet part of a returned record.
    std::size_t buffered() const { return buffer_.size() - position_; }

  private:
    std::size_t maxRecord_;
    std::string buffer_;
    std::size_t position_ = 0;  // start of the first fragment not yet taken
    std::string partial_;       // the fragments of the current record taken so far
};

}  // namespace rpc
