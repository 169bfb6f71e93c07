// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rxnet/rpc_message.h>

namespace rpc {
namespace {

// Eight bytes in all: the flavor word and the zero length of an empty body, which needs no
// padding. A call carries this twice, an accepted reply once.
void putNullAuth(XdrWriter& w) {
    w.putUint32(static_cast<std::uint32_t>(AuthFlavor::None));
    w.putOpaque({});
}

// Hands back the open writer so that each encoder below can append its own part. The order of
// these three words is the wire format.
XdrWriter replyStart(std::uint32_t xid, ReplyStatus status) {
    XdrWriter w;
    w.putUint32(xid);
    w.putUint32(static_cast<std::uint32_t>(MessageType::Reply));
    w.putUint32(static_cast<std::uint32_t>(status));
    return w;
}

// The verifier stands between the reply status and the accept status, so a denied reply must not
// be built from here. With it the header comes to 12 + 8 + 4 = 24 bytes.
XdrWriter acceptedStart(std::uint32_t xid, AcceptStatus status) {
    XdrWriter w = replyStart(xid, ReplyStatus::Accepted);
    putNullAuth(w);
    w.putUint32(static_cast<std::uint32_t>(status));
    return w;
}

}  // namespace

// The header takes six words and two empty authentication fields, 24 + 16 = 40 bytes. The
// arguments follow without a length word, so they must already be in XDR form. Record framing is
// left to the caller.
std::string encodeCall(const CallHeader& header, std::string_view arguments) {
    XdrWriter w;
    w.putUint32(header.xid);
    w.putUint32(static_cast<std::uint32_t>(MessageType::Call));
    w.putUint32(header.rpcVersion);
    w.putUint32(header.program);
    w.putUint32(header.version);
    w.putUint32(header.procedure);
    putNullAuth(w);  // credentials
    putNullAuth(w);  // verifier
    w.putRaw(arguments);
    return w.take();
}

// On Ok the reader stands at the first byte of the arguments. The RPC version is read but not
// judged here, so a caller has to compare it before acting on the call.
CallDecode decodeCallHeader(XdrReader& r, CallHeader& header) {
    header.xid = r.getUint32();
    std::uint32_t type = r.getUint32();
    // A short record reads as zeros, and zero is the number of a call, so the reader is asked
    // before the type is compared.
    if (!r.ok()) return CallDecode::Malformed;
    if (type == static_cast<std::uint32_t>(MessageType::Reply)) return CallDecode::NotACall;
    if (type != static_cast<std::uint32_t>(MessageType::Call)) return CallDecode::Malformed;
    header.rpcVersion = r.getUint32();
    header.program = r.getUint32();
    header.version = r.getUint32();
    header.procedure = r.getUint32();
    header.credentialFlavor = r.getUint32();
    // The body is read only to get past it. One longer than the limit fails the reader, which the
    // last line reports.
    r.getOpaque(kMaxAuthBody);
    r.getUint32();  // verifier flavor
    r.getOpaque(kMaxAuthBody);
    return r.ok() ? CallDecode::Ok : CallDecode::Malformed;
}

std::string encodeSuccess(std::uint32_t xid, std::string_view results) {
    XdrWriter w = acceptedStart(xid, AcceptStatus::Success);
    w.putRaw(results);
    return w.take();
}

// Writes no body after the status. A program mismatch has to carry its version range and so goes
// through encodeProgramMismatch.
std::string encodeAcceptError(std::uint32_t xid, AcceptStatus status) {
    return acceptedStart(xid, status).take();
}

std::string encodeProgramMismatch(std::uint32_t xid, std::uint32_t low, std::uint32_t high) {
    XdrWriter w = acceptedStart(xid, AcceptStatus::ProgramMismatch);
    w.putUint32(low);
    w.putUint32(high);
    return w.take();
}

// The two equal words are the lowest and highest RPC version spoken, a range of one.
std::string encodeRpcMismatch(std::uint32_t xid) {
    XdrWriter w = replyStart(xid, ReplyStatus::Denied);
    w.putUint32(static_cast<std::uint32_t>(RejectStatus::RpcMismatch));
    w.putUint32(kRpcVersion);
    w.putUint32(kRpcVersion);
    return w.take();
}

std::string encodeAuthError(std::uint32_t xid, std::uint32_t authStatus) {
    XdrWriter w = replyStart(xid, ReplyStatus::Denied);
    w.putUint32(static_cast<std::uint32_t>(RejectStatus::AuthError));
    w.putUint32(authStatus);
    return w.take();
}

// False means the bytes make no sense as a reply. A refusal is a good decode: it returns true with
// `accepted` false, and only one of the two status fields is then set.
bool decodeReplyHeader(XdrReader& r, ReplyHeader& header) {
    header.xid = r.getUint32();
    if (r.getUint32() != static_cast<std::uint32_t>(MessageType::Reply)) return false;
    std::uint32_t status = r.getUint32();
    if (!r.ok()) return false;
    if (status == static_cast<std::uint32_t>(ReplyStatus::Denied)) {
        header.accepted = false;
        std::uint32_t reject = r.getUint32();
        // The range is tested before the cast, so no unknown number gets into the enum. A failed
        // read gives 0 and passes this test; the ok() below catches it.
        if (reject > static_cast<std::uint32_t>(RejectStatus::AuthError)) return false;
        header.rejectStatus = static_cast<RejectStatus>(reject);
        return r.ok();
    }
    if (status != static_cast<std::uint32_t>(ReplyStatus::Accepted)) return false;
    header.accepted = true;
    r.getUint32();  // verifier flavor
    r.getOpaque(kMaxAuthBody);
    std::uint32_t accept = r.getUint32();
    // After this word the reader stands at the results, which RpcClient takes with rest(). For a
    // program mismatch the version range is still unread there.
    if (!r.ok() || accept > static_cast<std::uint32_t>(AcceptStatus::SystemError)) return false;
    header.acceptStatus = static_cast<AcceptStatus>(accept);
    return true;
}

}  // namespace rpc
