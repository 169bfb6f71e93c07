// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The VXI-11 network instrument protocol (VXI-11 rev. 1.0, Appendix B): the core channel
// (program 0x0607AF), the abort channel (0x0607B0), the interrupt channel (0x0607B1, served by
// the client, called by the server), their procedures, flags, error codes and the XDR of every
// structure both the client and the server exchange.

#include "xdr.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rpc::vxi11 {

constexpr std::uint32_t kCoreProgram = 0x0607AF;
constexpr std::uint32_t kCoreVersion = 1;
constexpr std::uint32_t kAbortProgram = 0x0607B0;
constexpr std::uint32_t kAbortVersion = 1;
constexpr std::uint32_t kInterruptProgram = 0x0607B1;
constexpr std::uint32_t kInterruptVersion = 1;

enum CoreProcedure : std::uint32_t {
    kCreateLink = 10,
    kDeviceWrite = 11,
    kDeviceRead = 12,
    kDeviceReadStb = 13,
    kDeviceTrigger = 14,
    kDeviceClear = 15,
    kDeviceRemote = 16,
    kDeviceLocal = 17,
    kDeviceLock = 18,
    kDeviceUnlock = 19,
    kDeviceEnableSrq = 20,
    kDeviceDocmd = 22,
    kDestroyLink = 23,
    kCreateInterruptChannel = 25,
    kDestroyInterruptChannel = 26,
};
enum AbortProcedure : std::uint32_t { kDeviceAbort = 1 };
enum InterruptProcedure : std::uint32_t { kDeviceIntrSrq = 30 };

// Device_AddrFamily of an interrupt channel.
enum AddressFamily : std::int32_t { kFamilyTcp = 0, kFamilyUdp = 1 };

// Device_Flags.
constexpr std::int32_t kFlagWaitLock = 0x01;
constexpr std::int32_t kFlagEnd = 0x08;
constexpr std::int32_t kFlagTermCharSet = 0x80;

// The reasons a read ended.
constexpr std::int32_t kReasonRequestCount = 0x01;
constexpr std::int32_t kReasonTermChar = 0x02;
constexpr std::int32_t kReasonEnd = 0x04;

// Device_ErrorCode.
enum Error : std::int32_t {
    kNoError = 0,
    kSyntaxError = 1,
    kDeviceNotAccessible = 3,
    kInvalidLink = 4,
    kParameterError = 5,
    kChannelNotEstablished = 6,
    kOperationNotSupported = 8,
    kOutOfResources = 9,
    kDeviceLocked = 11,
    kNoLockHeld = 12,
    kIoTimeout = 15,
    kIoError = 17,
    kInvalidAddress = 21,
    kAbort = 23,
    kChannelAlreadyEstablished = 29,
};

// Bound on a device name; names are short ("inst0", "gpib0,5").
constexpr std::size_t kMaxDeviceName = 256;
// The handle a client gives device_enable_srq (opaque<40>), which device_intr_srq carries back.
constexpr std::size_t kMaxSrqHandle = 40;

struct CreateLinkParms {
    std::int32_t clientId = 0;
    bool lockDevice = false;
    std::uint32_t lockTimeout = 0;
    std::string device;
};
struct CreateLinkResp {
    std::int32_t error = kNoError;
    std::int32_t link = 0;
    std::uint32_t abortPort = 0;  // an unsigned short, sent in a full XDR unit
    std::uint32_t maxRecvSize = 0;
};
struct WriteParms {
    std::int32_t link = 0;
    std::uint32_t ioTimeout = 0;
    std::uint32_t lockTimeout = 0;
    std::int32_t flags = 0;
    std::string data;
};
struct WriteResp {
    std::int32_t error = kNoError;
    std::uint32_t size = 0;
};
struct ReadParms {
    std::int32_t link = 0;
    std::uint32_t requestSize = 0;
    std::uint32_t ioTimeout = 0;
    std::uint32_t lockTimeout = 0;
    std::int32_t flags = 0;
    std::uint8_t termChar = 0;  // a char, sent in a full XDR unit
};
// The reply of device_read with its data owned (ReadResp), or seen where it was read from
// (ReadRespView, valid as long as those bytes are).
template <class Bytes>
struct BasicReadResp {
    std::int32_t error = kNoError;
    std::int32_t reason = 0;
    Bytes data;
};
using ReadResp = BasicReadResp<std::string>;
using ReadRespView = BasicReadResp<std::string_view>;
struct ReadStbResp {
    std::int32_t error = kNoError;
    std::uint8_t stb = 0;
};
struct GenericParms {
    std::int32_t link = 0;
    std::int32_t flags = 0;
    std::uint32_t lockTimeout = 0;
    std::uint32_t ioTimeout = 0;
};
struct LockParms {
    std::int32_t link = 0;
    std::int32_t flags = 0;
    std::uint32_t lockTimeout = 0;
};
// Device_RemoteFunc: where the client's interrupt server listens (create_intr_chan).
struct RemoteFunc {
    std::uint32_t hostAddress = 0;  // IPv4, the most significant byte first
    std::uint32_t hostPort = 0;     // an unsigned short, sent in a full XDR unit
    std::uint32_t program = kInterruptProgram;
    std::uint32_t version = kInterruptVersion;
    std::int32_t family = kFamilyTcp;
};
struct EnableSrqParms {
    std::int32_t link = 0;
    bool enable = false;
    std::string handle;
};
struct SrqParms {
    std::string handle;
};

void put(XdrWriter& w, const CreateLinkParms& p);
void put(XdrWriter& w, const CreateLinkResp& p);
void put(XdrWriter& w, const WriteParms& p);
void put(XdrWriter& w, const WriteResp& p);
void put(XdrWriter& w, const ReadParms& p);
void put(XdrWriter& w, const ReadResp& p);
void put(XdrWriter& w, const ReadStbResp& p);
void put(XdrWriter& w, const GenericParms& p);
void put(XdrWriter& w, const LockParms& p);
void put(XdrWriter& w, const RemoteFunc& p);
void put(XdrWriter& w, const EnableSrqParms& p);
void put(XdrWriter& w, const SrqParms& p);
// Device_Link (destroy_link, device_unlock, device_abort) and Device_Error are one int each.
void putLink(XdrWriter& w, std::int32_t link);
void putError(XdrWriter& w, std::int32_t error);

// Each reads one structure; the reader fails on anything malformed. `maxData` bounds the data
// of a write or a read reply.
CreateLinkParms getCreateLinkParms(XdrReader& r);
CreateLinkResp getCreateLinkResp(XdrReader& r);
WriteParms getWriteParms(XdrReader& r, std::size_t maxData);
WriteResp getWriteResp(XdrReader& r);
ReadParms getReadParms(XdrReader& r);
ReadResp getReadResp(XdrReader& r, std::size_t maxData);
ReadRespView getReadRespView(XdrReader& r, std::size_t maxData);
ReadStbResp getReadStbResp(XdrReader& r);
GenericParms getGenericParms(XdrReader& r);
LockParms getLockParms(XdrReader& r);
RemoteFunc getRemoteFunc(XdrReader& r);
EnableSrqParms getEnableSrqParms(XdrReader& r);
SrqParms getSrqParms(XdrReader& r);
std::int32_t getLink(XdrReader& r);
std::int32_t getError(XdrReader& r);

}  // namespace rpc::vxi11
