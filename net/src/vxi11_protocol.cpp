// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rxnet/vxi11_protocol.h>

#include <concepts>
#include <type_traits>

namespace rpc::vxi11 {
namespace {

// The fields of each structure in their order on the wire, for XdrEncoder and XdrDecoder.
// `maxData` bounds the data of a write or a read reply as it is read.

template <class S, class T>
concept Of = std::same_as<std::remove_const_t<S>, T>;

// The same list serves both directions: S is const when encoding and plain when decoding, and `Of`
// admits both. XDR has no field tags, so changing the order of these lines changes the protocol
// for both sides at once.
template <class Io, Of<CreateLinkParms> S>
void fields(Io& io, S& p) {
    io(p.clientId);
    io(p.lockDevice);
    io(p.lockTimeout);
    io.opaque(p.device, kMaxDeviceName);
}

// The abort port travels as a full word, so its range is checked after decoding, in
// getCreateLinkResp.
template <class Io, Of<CreateLinkResp> S>
void fields(Io& io, S& p) {
    io(p.error);
    io(p.link);
    io(p.abortPort);
    io(p.maxRecvSize);
}

// encode() passes no bound and leaves it at 0; decode() passes on the one its caller gave.
template <class Io, Of<WriteParms> S>
void fields(Io& io, S& p, std::size_t maxData = 0) {
    io(p.link);
    io(p.ioTimeout);
    io(p.lockTimeout);
    io(p.flags);
    io.opaque(p.data, maxData);
}

template <class Io, Of<WriteResp> S>
void fields(Io& io, S& p) {
    io(p.error);
    io(p.size);
}

template <class Io, Of<ReadParms> S>
void fields(Io& io, S& p) {
    io(p.link);
    io(p.requestSize);
    io(p.ioTimeout);
    io(p.lockTimeout);
    io(p.flags);
    io(p.termChar);
}

// Both types have the same wire form and share one list, so the two ways of reading a reply cannot
// drift apart.
template <class Io, class S>
requires Of<S, ReadResp> || Of<S, ReadRespView>
void fields(Io& io, S& p, std::size_t maxData = 0) {
    io(p.error);
    io(p.reason);
    io.opaque(p.data, maxData);
}

template <class Io, Of<ReadStbResp> S>
void fields(Io& io, S& p) {
    io(p.error);
    io(p.stb);
}

// The lock time-out comes before the I/O time-out here, the reverse of WriteParms and ReadParms.
// Copying the lines from there would swap the two values.
template <class Io, Of<GenericParms> S>
void fields(Io& io, S& p) {
    io(p.link);
    io(p.flags);
    io(p.lockTimeout);
    io(p.ioTimeout);
}

template <class Io, Of<LockParms> S>
void fields(Io& io, S& p) {
    io(p.link);
    io(p.flags);
    io(p.lockTimeout);
}

template <class Io, Of<RemoteFunc> S>
void fields(Io& io, S& p) {
    io(p.hostAddress);
    io(p.hostPort);
    io(p.program);
    io(p.version);
    io(p.family);
}

// The handle is limited by the same constant as in SrqParms, so any handle accepted here also fits
// when it comes back in a service request.
template <class Io, Of<EnableSrqParms> S>
void fields(Io& io, S& p) {
    io(p.link);
    io(p.enable);
    io.opaque(p.handle, kMaxSrqHandle);
}

template <class Io, Of<SrqParms> S>
void fields(Io& io, S& p) {
    io.opaque(p.handle, kMaxSrqHandle);
}

// Taking `p` as const makes S const inside fields(), which picks the same overload as decoding
// does.
template <class S>
void encode(XdrWriter& w, const S& p) {
    XdrEncoder io(w);
    fields(io, p);
}

// `bound` is either empty or the one data limit. The structure is returned even when the reader
// has failed, so the caller must ask r.ok() before using it.
template <class S, class... Bound>
S decode(XdrReader& r, Bound... bound) {
    S p;
    XdrDecoder io(r);
    fields(io, p, bound...);
    return p;
}

}  // namespace

// Plain overloads for callers outside, chosen by the structure's type; the templates stay private
// to this file. A new structure needs its fields() list, a put() and a get function.
void put(XdrWriter& w, const CreateLinkParms& p) { encode(w, p); }
void put(XdrWriter& w, const CreateLinkResp& p) { encode(w, p); }
void put(XdrWriter& w, const WriteParms& p) { encode(w, p); }
void put(XdrWriter& w, const WriteResp& p) { encode(w, p); }
void put(XdrWriter& w, const ReadParms& p) { encode(w, p); }
void put(XdrWriter& w, const ReadResp& p) { encode(w, p); }
void put(XdrWriter& w, const ReadStbResp& p) { encode(w, p); }
void put(XdrWriter& w, const GenericParms& p) { encode(w, p); }
void put(XdrWriter& w, const LockParms& p) { encode(w, p); }
void put(XdrWriter& w, const RemoteFunc& p) { encode(w, p); }
void put(XdrWriter& w, const EnableSrqParms& p) { encode(w, p); }
void put(XdrWriter& w, const SrqParms& p) { encode(w, p); }

// For messages that are a single word, where a structure and a field list would add nothing.
void putLink(XdrWriter& w, std::int32_t link) { w.putInt32(link); }
void putError(XdrWriter& w, std::int32_t error) { w.putInt32(error); }

CreateLinkParms getCreateLinkParms(XdrReader& r) { return decode<CreateLinkParms>(r); }

CreateLinkResp getCreateLinkResp(XdrReader& r) {
    CreateLinkResp p = decode<CreateLinkResp>(r);
    // 65535 passes and 65536 fails the reader. The value is still returned, so a caller that skips
    // r.ok() would see the bad port.
    if (p.abortPort > 0xFFFF) r.fail();  // an unsigned short on the wire
    return p;
}

// The limit has to be handed on: fields() would compile without it and use 0.
WriteParms getWriteParms(XdrReader& r, std::size_t maxData) {
    return decode<WriteParms>(r, maxData);
}
WriteResp getWriteResp(XdrReader& r) { return decode<WriteResp>(r); }
ReadParms getReadParms(XdrReader& r) { return decode<ReadParms>(r); }
ReadResp getReadResp(XdrReader& r, std::size_t maxData) { return decode<ReadResp>(r, maxData); }
ReadRespView getReadRespView(XdrReader& r, std::size_t maxData) {
    return decode<ReadRespView>(r, maxData);
}
ReadStbResp getReadStbResp(XdrReader& r) { return decode<ReadStbResp>(r); }
GenericParms getGenericParms(XdrReader& r) { return decode<GenericParms>(r); }
LockParms getLockParms(XdrReader& r) { return decode<LockParms>(r); }

RemoteFunc getRemoteFunc(XdrReader& r) {
    RemoteFunc p = decode<RemoteFunc>(r);
    // The same check as for the abort port: the field is wider than a port number, and cutting it
    // down silently would name a different port.
    if (p.hostPort > 0xFFFF) r.fail();  // an unsigned short on the wire
    return p;
}

EnableSrqParms getEnableSrqParms(XdrReader& r) { return decode<EnableSrqParms>(r); }
SrqParms getSrqParms(XdrReader& r) { return decode<SrqParms>(r); }

// Gives 0 when the reader fails, so a zero means something only after r.ok().
std::int32_t getLink(XdrReader& r) { return r.getInt32(); }
std::int32_t getError(XdrReader& r) { return r.getInt32(); }

}  // namespace rpc::vxi11
