// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// External Data Representation (RFC 4506) for the RPC protocols the network transports and the
// simulator server speak: big-endian 4-byte units, variable-length data with its length first
// and padded to a multiple of four with zeros.
//
// The reader never trusts a length it reads: every variable-length item has a caller-given
// bound, and a short, over-long or otherwise invalid item makes the reader fail for good, so a
// decoder checks ok() once at the end instead of after every item.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rpc {

class XdrWriter {
  public:
    void putUint32(std::uint32_t value);
    void putInt32(std::int32_t value) { putUint32(static_cast<std::uint32_t>(value)); }
    void putBool(bool value) { putUint32(value ? 1 : 0); }
    // opaque<> and string<>: the length, the bytes, zero padding.
    void putOpaque(std::string_view bytes);
    void putString(std::string_view text) { putOpaque(text); }
    // Bytes that are already XDR (the encoded arguments of a call, say).
    void putRaw(std::string_view bytes) { out_.append(bytes); }

    const std::string& bytes() const { return out_; }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

class XdrReader {
  public:
    explicit XdrReader(std::string_view bytes) : in_(bytes) {}

    std::uint32_t getUint32();
    std::int32_t getInt32() { return static_cast<std::int32_t>(getUint32()); }
    // Only 0 and 1 are booleans; anything else fails the reader.
    bool getBool();
    // opaque<max> and string<max>. A longer item, or padding that is not zero, fails the reader.
    std::string getOpaque(std::size_t max) { return std::string(getOpaqueView(max)); }
    std::string getString(std::size_t max) { return getOpaque(max); }
    // The same item where it lies in the bytes read: valid as long as they are.
    std::string_view getOpaqueView(std::size_t max);
    // The bytes not read yet (the results of a reply, say).
    std::string_view rest() const { return ok_ ? in_.substr(position_) : std::string_view{}; }

    bool ok() const { return ok_; }
    // True when everything was read and nothing is left over.
    bool done() const { return ok_ && position_ == in_.size(); }
    void fail() { ok_ = false; }

  private:
    std::string_view in_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

// One list of a structure's fields serves both directions. A structure's fields are written
// once, as a function template over the direction,
//
//     template <class Io, class S> void fields(Io& io, S& s) { io(s.link); io.opaque(s.data, max);
//     }
//
// and XdrEncoder (S const) or XdrDecoder runs it. Integers and booleans are one unit each; a
// uint8_t (an XDR char) is a whole unit of which a decoder keeps the low byte.
class XdrEncoder {
  public:
    explicit XdrEncoder(XdrWriter& w) : w_(w) {}
    void operator()(std::uint32_t v) { w_.putUint32(v); }
    void operator()(std::int32_t v) { w_.putInt32(v); }
    void operator()(bool v) { w_.putBool(v); }
    void operator()(std::uint8_t v) { w_.putUint32(v); }
    void opaque(std::string_view bytes, std::size_t /*max*/) { w_.putOpaque(bytes); }

  private:
    XdrWriter& w_;
};

class XdrDecoder {
  public:
    explicit XdrDecoder(XdrReader& r) : r_(r) {}
    void operator()(std::uint32_t& v) { v = r_.getUint32(); }
    void operator()(std::int32_t& v) { v = r_.getInt32(); }
    void operator()(bool& v) { v = r_.getBool(); }
    void operator()(std::uint8_t& v) { v = static_cast<std::uint8_t>(r_.getUint32()); }
    void opaque(std::string& bytes, std::size_t max) { bytes = r_.getOpaque(max); }
    void opaque(std::string_view& bytes, std::size_t max) { bytes = r_.getOpaqueView(max); }

  private:
    XdrReader& r_;
};

}  // namespace rpc
