// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// ONC RPC version 2 messages (RFC 5531): the header of a call, the header of a reply and the
// ways a reply refuses a call. Arguments and results are XDR the caller encodes; the headers
// here are all that the client and the server of a program share.

#include "xdr.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rpc {

constexpr std::uint32_t kRpcVersion = 2;
// RFC 5531, 8.2: the body of an authenticator is at most 400 bytes.
constexpr std::size_t kMaxAuthBody = 400;

enum class MessageType : std::uint32_t { Call = 0, Reply = 1 };
enum class ReplyStatus : std::uint32_t { Accepted = 0, Denied = 1 };
enum class AcceptStatus : std::uint32_t {
    Success = 0,
    ProgramUnavailable = 1,
    ProgramMismatch = 2,
    ProcedureUnavailable = 3,
    GarbageArguments = 4,
    SystemError = 5,
};
enum class RejectStatus : std::uint32_t { RpcMismatch = 0, AuthError = 1 };
enum class AuthFlavor : std::uint32_t { None = 0, Sys = 1 };
constexpr std::uint32_t kAuthBadCredentials = 1;

struct CallHeader {
    std::uint32_t xid = 0;
    std::uint32_t rpcVersion = kRpcVersion;
    std::uint32_t program = 0;
    std::uint32_t version = 0;
    std::uint32_t procedure = 0;
    // Credentials and verifier are read and bounded but not interpreted: the instrument
    // protocols spoken here carry no authentication.
    std::uint32_t credentialFlavor = 0;
};

// A whole call message: the header with AUTH_NONE credentials and verifier, then `arguments`.
std::string encodeCall(const CallHeader& header, std::string_view arguments);

enum class CallDecode {
    Ok,         // the header is read; the reader stands at the arguments
    NotACall,   // a well-formed message that is not a call (a reply): ignored or refused
    Malformed,  // not an RPC message at all: the stream is broken
};
CallDecode decodeCallHeader(XdrReader& reader, CallHeader& header);

// Replies of a server.
std::string encodeSuccess(std::uint32_t xid, std::string_view results);
std::string encodeAcceptError(std::uint32_t xid, AcceptStatus status);
std::string encodeProgramMismatch(std::uint32_t xid, std::uint32_t low, std::uint32_t high);
std::string encodeRpcMismatch(std::uint32_t xid);
std::string encodeAuthError(std::uint32_t xid, std::uint32_t authStatus);

// What a client learns from a reply.
struct ReplyHeader {
    std::uint32_t xid = 0;
    bool accepted = false;
    AcceptStatus acceptStatus = AcceptStatus::SystemError;  // when accepted
    RejectStatus rejectStatus = RejectStatus::RpcMismatch;  // when denied
};

// Reads a reply header; on success of the call the reader stands at the results. False when the
// message is not a well-formed reply.
bool decodeReplyHeader(XdrReader& reader, ReplyHeader& header);

}  // namespace rpc
