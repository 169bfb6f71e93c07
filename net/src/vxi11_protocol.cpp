// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rxnet/vxi11_protocol.h>

namespace rpc::vxi11 {

void put(XdrWriter& w, const CreateLinkParms& p) {
    w.putInt32(p.clientId);
    w.putBool(p.lockDevice);
    w.putUint32(p.lockTimeout);
    w.putString(p.device);
}

void put(XdrWriter& w, const CreateLinkResp& p) {
    w.putInt32(p.error);
    w.putInt32(p.link);
    w.putUint32(p.abortPort);
    w.putUint32(p.maxRecvSize);
}

void put(XdrWriter& w, const WriteParms& p) {
    w.putInt32(p.link);
    w.putUint32(p.ioTimeout);
    w.putUint32(p.lockTimeout);
    w.putInt32(p.flags);
    w.putOpaque(p.data);
}

void put(XdrWriter& w, const WriteResp& p) {
    w.putInt32(p.error);
    w.putUint32(p.size);
}

void put(XdrWriter& w, const ReadParms& p) {
    w.putInt32(p.link);
    w.putUint32(p.requestSize);
    w.putUint32(p.ioTimeout);
    w.putUint32(p.lockTimeout);
    w.putInt32(p.flags);
    w.putUint32(p.termChar);
}

void put(XdrWriter& w, const ReadResp& p) {
    w.putInt32(p.error);
    w.putInt32(p.reason);
    w.putOpaque(p.data);
}

void put(XdrWriter& w, const ReadStbResp& p) {
    w.putInt32(p.error);
    w.putUint32(p.stb);
}

void put(XdrWriter& w, const GenericParms& p) {
    w.putInt32(p.link);
    w.putInt32(p.flags);
    w.putUint32(p.lockTimeout);
    w.putUint32(p.ioTimeout);
}

void put(XdrWriter& w, const LockParms& p) {
    w.putInt32(p.link);
    w.putInt32(p.flags);
    w.putUint32(p.lockTimeout);
}

void putLink(XdrWriter& w, std::int32_t link) { w.putInt32(link); }
void putError(XdrWriter& w, std::int32_t error) { w.putInt32(error); }

CreateLinkParms getCreateLinkParms(XdrReader& r) {
    CreateLinkParms p;
    p.clientId = r.getInt32();
    p.lockDevice = r.getBool();
    p.lockTimeout = r.getUint32();
    p.device = r.getString(kMaxDeviceName);
    return p;
}

CreateLinkResp getCreateLinkResp(XdrReader& r) {
    CreateLinkResp p;
    p.error = r.getInt32();
    p.link = r.getInt32();
    p.abortPort = r.getUint32();
    p.maxRecvSize = r.getUint32();
    if (p.abortPort > 0xFFFF) r.fail();
    return p;
}

WriteParms getWriteParms(XdrReader& r, std::size_t maxData) {
    WriteParms p;
    p.link = r.getInt32();
    p.ioTimeout = r.getUint32();
    p.lockTimeout = r.getUint32();
    p.flags = r.getInt32();
    p.data = r.getOpaque(maxData);
    return p;
}

WriteResp getWriteResp(XdrReader& r) {
    WriteResp p;
    p.error = r.getInt32();
    p.size = r.getUint32();
    return p;
}

ReadParms getReadParms(XdrReader& r) {
    ReadParms p;
    p.link = r.getInt32();
    p.requestSize = r.getUint32();
    p.ioTimeout = r.getUint32();
    p.lockTimeout = r.getUint32();
    p.flags = r.getInt32();
    // A char travels as a whole unit; only its low byte means anything.
    p.termChar = static_cast<std::uint8_t>(r.getUint32());
    return p;
}

ReadResp getReadResp(XdrReader& r, std::size_t maxData) {
    ReadResp p;
    p.error = r.getInt32();
    p.reason = r.getInt32();
    p.data = r.getOpaque(maxData);
    return p;
}

ReadStbResp getReadStbResp(XdrReader& r) {
    ReadStbResp p;
    p.error = r.getInt32();
    p.stb = static_cast<std::uint8_t>(r.getUint32());
    return p;
}

GenericParms getGenericParms(XdrReader& r) {
    GenericParms p;
    p.link = r.getInt32();
    p.flags = r.getInt32();
    p.lockTimeout = r.getUint32();
    p.ioTimeout = r.getUint32();
    return p;
}

LockParms getLockParms(XdrReader& r) {
    LockParms p;
    p.link = r.getInt32();
    p.flags = r.getInt32();
    p.lockTimeout = r.getUint32();
    return p;
}

std::int32_t getLink(XdrReader& r) { return r.getInt32(); }
std::int32_t getError(XdrReader& r) { return r.getInt32(); }

}  // namespace rpc::vxi11
