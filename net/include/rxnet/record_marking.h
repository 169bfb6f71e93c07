// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Record marking, the framing of RPC messages on a byte stream (RFC 5531, 11): a record is one
// or more fragments, each behind a 4-byte header whose top bit marks the last fragment and whose
// other 31 bits give the fragment's length.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rpc {

// The record of one message, as a single fragment.
std::string encodeRecord(std::string_view message);

// Gathers records from the bytes of a stream as they arrive. A record longer than the bound
// (its fragments together) is refused before its bytes are buffered: the peer breaks the
// protocol and the stream cannot be read on.
//
// A reader of a socket receives straight into the reader's storage (room, then commit), and a
// record of one fragment, the usual kind, is handed out where it lies: the bytes of a reply are
// copied once, by the kernel.
class RecordReader {
  public:
    explicit RecordReader(std::size_t maxRecord) : maxRecord_(maxRecord) {}

    void feed(std::string_view bytes);

    // Space after the bytes fed so far for at least `least` bytes, or for the rest of the
    // fragment whose header has arrived when that is more (the bound keeps both in reason).
    // Valid until the next call of any member; commit() adds what was put there.
    std::span<char> room(std::size_t least);
    void commit(std::size_t count) { end_ += count; }

    enum class Result { Record, NeedMore, TooLarge };
    // The next complete record, if the bytes fed so far hold one. The view points into the
    // reader and stays valid until the next call of any member but buffered().
    Result next(std::string_view& record);
    Result next(std::string& record);

    // Bytes fed and not yet part of a returned record.
    std::size_t buffered() const { return end_ - position_; }

  private:
    void makeRoom(std::size_t want);

    std::size_t maxRecord_;
    std::vector<char> storage_;  // the bytes fed and not yet taken are [position_, end_)
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    std::string partial_;    // the fragments of the current record taken so far
    std::string assembled_;  // the last record of several fragments, which a view points into
};

}  // namespace rpc
