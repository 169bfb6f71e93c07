// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Transport to a VXI-11 instrument (TCPIP::host[::device name]::INSTR; VXI-11 rev. 1.0): the
// port mapper tells where the core channel is, create_link opens a link to the device name,
// and every operation is one RPC on that link. The server ends an operation at its io_timeout;
// the reply is waited for a little longer, so that a server that vanishes is still noticed in
// time. A clear that finds another operation waiting aborts it first over the abort channel.
//
// Service requests come on an interrupt channel, made when a session first enables them: the
// session runs an RPC server for it (vxi11_interrupt_server.h), asks the server to connect to it
// with create_intr_chan, and gives its link a random handle with device_enable_srq.
//
// The port mapper is asked on the standard port 111, or on the port RXVISA_PORTMAPPER_PORT
// names (a server that runs its own port mapper without root).
#include "backends.h"
#include "vxi11_interrupt_server.h"

#include <rxnet/portmap_protocol.h>
#include <rxnet/rpc_client.h>
#include <rxnet/vxi11_protocol.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

namespace visa {
namespace {

namespace vx = rpc::vxi11;
namespace pm = rpc::portmap;

// What a reply may be late beyond the io_timeout the server was given.
constexpr auto kReplyGrace = std::chrono::seconds(2);
// The most one device_read asks for, and so the longest reply taken.
constexpr std::uint32_t kMaxReadRequest = 1 << 20;
constexpr std::size_t kMaxReply = kMaxReadRequest + 1024;
constexpr auto kDestroyTimeout = std::chrono::seconds(1);

std::string hostForResolver(const std::string& host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

// The port mapper's port: 111, or RXVISA_PORTMAPPER_PORT. 0 for a bad setting.
std::uint16_t portmapperPort() {
    const char* text = std::getenv("RXVISA_PORTMAPPER_PORT");
    if (!text || !*text) return pm::kStandardPort;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), value);
    if (ec != std::errc() || *end != '\0' || value == 0 || value > 65535) {
        std::fprintf(stderr, "rxvisa: RXVISA_PORTMAPPER_PORT=\"%s\" is not a port number\n", text);
        return 0;
    }
    return static_cast<std::uint16_t>(value);
}

// Milliseconds left until `deadline`, as the io_timeout and lock_timeout of a call. Rounded up:
// a time-out of 1 ms that has partly run still lets the server wait, and only one that is over
// asks the server not to wait at all.
std::uint32_t millisecondsLeft(Clock::time_point deadline) {
    auto now = Clock::now();
    if (deadline <= now) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return ms >= 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ms);
}

ViStatus statusOfError(std::int32_t error) {
    switch (error) {
        case vx::kNoError: return VI_SUCCESS;
        case vx::kDeviceLocked: return VI_ERROR_RSRC_LOCKED;
        case vx::kIoTimeout: return VI_ERROR_TMO;
        case vx::kAbort: return VI_ERROR_ABORT;
        case vx::kOperationNotSupported: return VI_ERROR_NSUP_OPER;
        case vx::kNoLockHeld: return VI_ERROR_SESN_NLOCKED;
        // The server no longer knows the link: it restarted, or dropped it.
        case vx::kInvalidLink: return VI_ERROR_CONN_LOST;
        case vx::kDeviceNotAccessible: return VI_ERROR_CONN_LOST;
        default: return VI_ERROR_IO;
    }
}

class Vxi11Transport final : public Transport {
  public:
    Vxi11Transport()
        : core_(vx::kCoreProgram, vx::kCoreVersion, kMaxReply),
          abort_(vx::kAbortProgram, vx::kAbortVersion, 4096) {}

    ViStatus open(const ResourceName& name, Clock::time_point deadline) {
        host_ = hostForResolver(name.host);
        std::uint16_t mapperPort = portmapperPort();
        if (mapperPort == 0) return VI_ERROR_INV_SETUP;
        std::string error;
        rpc::RpcClient mapper(pm::kProgram, pm::kVersion, 4096);
        if (rpc::IoResult r = mapper.connect(host_, mapperPort, deadline, error);
            r != rpc::IoResult::Ok)
            return r == rpc::IoResult::Timeout ? VI_ERROR_TMO : VI_ERROR_RSRC_NFOUND;
        rpc::XdrWriter query;
        pm::putMapping(query, {vx::kCoreProgram, vx::kCoreVersion, pm::kProtocolTcp, 0});
        std::string results;
        rpc::CallResult c = mapper.call(pm::kGetPort, query.bytes(), deadline, results);
        if (c == rpc::CallResult::Timeout) return VI_ERROR_TMO;
        rpc::XdrReader reader(results);
        std::uint32_t corePort = reader.getUint32();
        if (c != rpc::CallResult::Ok || !reader.done() || corePort == 0 || corePort > 65535)
            return VI_ERROR_RSRC_NFOUND;
        mapper.close();

        if (rpc::IoResult r =
                core_.connect(host_, static_cast<std::uint16_t>(corePort), deadline, error);
            r != rpc::IoResult::Ok)
            return r == rpc::IoResult::Timeout ? VI_ERROR_TMO : VI_ERROR_RSRC_NFOUND;
        vx::CreateLinkParms p;
        p.clientId = static_cast<std::int32_t>(std::random_device{}() & 0x7FFFFFFF);
        p.device = name.deviceName;
        rpc::XdrWriter args;
        vx::put(args, p);
        c = core_.call(vx::kCreateLink, args.bytes(), deadline, results);
        if (c == rpc::CallResult::Timeout) return VI_ERROR_TMO;
        if (c != rpc::CallResult::Ok) return VI_ERROR_RSRC_NFOUND;
        rpc::XdrReader linkReader(results);
        vx::CreateLinkResp resp = vx::getCreateLinkResp(linkReader);
        if (!linkReader.done()) return VI_ERROR_IO;
        if (resp.error == vx::kDeviceNotAccessible) return VI_ERROR_RSRC_NFOUND;
        if (resp.error != vx::kNoError) return statusOfError(resp.error);
        link_ = resp.link;
        abortPort_ = static_cast<std::uint16_t>(resp.abortPort);
        // VXI-11 promises room for at least 1024 bytes a write.
        maxWrite_ = std::max<std::uint32_t>(resp.maxRecvSize, 1024);
        return VI_SUCCESS;
    }

    ViStatus write(std::string_view bytes, bool end, Clock::time_point deadline,
                   std::size_t& written) override {
        written = 0;
        std::lock_guard<std::mutex> guard(callMutex_);
        do {
            std::size_t n = std::min<std::size_t>(bytes.size() - written, maxWrite_);
            vx::WriteParms p;
            p.link = link_;
            p.ioTimeout = millisecondsLeft(deadline);
            p.flags = (end && written + n == bytes.size()) ? vx::kFlagEnd : 0;
            p.data.assign(bytes.substr(written, n));
            rpc::XdrWriter args;
            vx::put(args, p);
            std::string_view results;
            if (ViStatus s = call(vx::kDeviceWrite, args.bytes(), deadline, results); s < 0)
                return s;
            rpc::XdrReader r(results);
            vx::WriteResp resp = vx::getWriteResp(r);
            if (!r.done()) return VI_ERROR_IO;
            written += std::min<std::size_t>(resp.size, n);
            if (resp.error != vx::kNoError) return statusOfError(resp.error);
            if (resp.size < n) return VI_ERROR_IO;
        } while (written < bytes.size());
        return VI_SUCCESS;
    }

    ViStatus read(std::size_t max, Clock::time_point deadline, std::string& out,
                  bool& end) override {
        end = false;
        std::lock_guard<std::mutex> guard(callMutex_);
        vx::ReadParms p;
        p.link = link_;
        p.requestSize = static_cast<std::uint32_t>(std::min<std::size_t>(max, kMaxReadRequest));
        p.ioTimeout = millisecondsLeft(deadline);
        rpc::XdrWriter args;
        vx::put(args, p);
        // The data is taken from where the reply was received, the one copy made of it here.
        std::string_view results;
        if (ViStatus s = call(vx::kDeviceRead, args.bytes(), deadline, results); s < 0) return s;
        rpc::XdrReader r(results);
        // A server that sends more than was asked for is not believed at all.
        vx::ReadRespView resp = vx::getReadRespView(r, p.requestSize);
        if (!r.done()) return VI_ERROR_IO;
        if (resp.data.empty())
            return resp.error == vx::kNoError ? VI_ERROR_TMO : statusOfError(resp.error);
        out.append(resp.data);
        end = (resp.reason & vx::kReasonEnd) != 0;
        return VI_SUCCESS;
    }

    ViStatus readStatusByte(Clock::time_point deadline, ViUInt16& stb) override {
        std::lock_guard<std::mutex> guard(callMutex_);
        std::string_view results;
        if (ViStatus s = callGeneric(vx::kDeviceReadStb, deadline, results); s < 0) return s;
        rpc::XdrReader r(results);
        vx::ReadStbResp resp = vx::getReadStbResp(r);
        if (!r.done()) return VI_ERROR_IO;
        if (resp.error != vx::kNoError) return statusOfError(resp.error);
        stb = resp.stb;
        return VI_SUCCESS;
    }

    ViStatus clear(Clock::time_point deadline) override {
        std::unique_lock<std::mutex> guard(callMutex_, std::try_to_lock);
        if (!guard.owns_lock()) {
            // Another thread waits in a call on the link: the abort channel ends it.
            abortCall(deadline);
            guard.lock();
        }
        return simpleCall(vx::kDeviceClear, deadline);
    }

    ViStatus trigger(Clock::time_point deadline) override {
        std::lock_guard<std::mutex> guard(callMutex_);
        return simpleCall(vx::kDeviceTrigger, deadline);
    }

    ViStatus lockDevice(Clock::time_point deadline) override {
        std::lock_guard<std::mutex> guard(callMutex_);
        vx::LockParms p;
        p.link = link_;
        p.lockTimeout = millisecondsLeft(deadline);
        p.flags = p.lockTimeout > 0 ? vx::kFlagWaitLock : 0;
        rpc::XdrWriter args;
        vx::put(args, p);
        std::string_view results;
        if (ViStatus s = call(vx::kDeviceLock, args.bytes(), deadline, results); s < 0) return s;
        rpc::XdrReader r(results);
        std::int32_t error = vx::getError(r);
        if (!r.done()) return VI_ERROR_IO;
        // Another host's lock that did not end in time (VISA, viLock).
        if (error == vx::kDeviceLocked)
            return p.lockTimeout > 0 ? VI_ERROR_TMO : VI_ERROR_RSRC_LOCKED;
        return statusOfError(error);
    }

    ViStatus unlockDevice() override {
        std::lock_guard<std::mutex> guard(callMutex_);
        rpc::XdrWriter args;
        vx::putLink(args, link_);
        std::string_view results;
        auto deadline = Clock::now() + kDestroyTimeout;
        if (ViStatus s = call(vx::kDeviceUnlock, args.bytes(), deadline, results); s < 0) return s;
        rpc::XdrReader r(results);
        std::int32_t error = vx::getError(r);
        return r.done() ? statusOfError(error) : VI_ERROR_IO;
    }

    ViStatus enableServiceRequests(std::function<void()> onRequest,
                                   Clock::time_point deadline) override {
        std::lock_guard<std::mutex> guard(callMutex_);
        if (interrupts_.running()) return VI_SUCCESS;
        const std::string local = rpc::localAddress(core_.socket().fd());
        std::string error;
        if (!interrupts_.start(local, rpc::peerAddress(core_.socket().fd()), newSrqHandle(),
                               std::move(onRequest), error))
            return VI_ERROR_SYSTEM_ERROR;
        vx::RemoteFunc channel;
        in_addr v4{};
        // An IPv6 connection has no address to give here; the server calls back where it is called
        // from.
        if (::inet_pton(AF_INET, local.c_str(), &v4) == 1) channel.hostAddress = ntohl(v4.s_addr);
        channel.hostPort = interrupts_.port();
        rpc::XdrWriter args;
        vx::put(args, channel);
        std::string_view results;
        ViStatus s = call(vx::kCreateInterruptChannel, args.bytes(), deadline, results);
        if (s >= 0) s = errorStatus(results);
        if (s < 0) {
            interrupts_.stop();
            return s;
        }
        {
            vx::EnableSrqParms enable;
            enable.link = link_;
            enable.enable = true;
            enable.handle = srqHandle_;
            rpc::XdrWriter enableArgs;
            vx::put(enableArgs, enable);
            s = call(vx::kDeviceEnableSrq, enableArgs.bytes(), deadline, results);
            if (s >= 0) s = errorStatus(results);
        }
        if (s < 0) {
            core_.call(vx::kDestroyInterruptChannel, {}, Clock::now() + kDestroyTimeout, results);
            interrupts_.stop();
        }
        return s;
    }

    void close() override {
        {
            std::unique_lock<std::mutex> guard(callMutex_, std::try_to_lock);
            if (guard.owns_lock() && core_.connected() && interrupts_.running()) {
                std::string results;
                core_.call(vx::kDestroyInterruptChannel, {}, Clock::now() + kDestroyTimeout,
                           results);
            }
            if (guard.owns_lock() && core_.connected()) {
                rpc::XdrWriter args;
                vx::putLink(args, link_);
                std::string results;
                core_.call(vx::kDestroyLink, args.bytes(), Clock::now() + kDestroyTimeout, results);
            }
        }
        core_.shutdown();
        interrupts_.stop();
        std::lock_guard<std::mutex> guard(abortMutex_);
        abort_.shutdown();
    }

  private:
    // One core-channel call, with callMutex_ held. The results are seen where they were
    // received, valid until the next call.
    ViStatus call(std::uint32_t procedure, std::string_view args, Clock::time_point deadline,
                  std::string_view& results) {
        if (lost_) return VI_ERROR_CONN_LOST;
        switch (core_.call(procedure, args, deadline + kReplyGrace, results)) {
            case rpc::CallResult::Ok: return VI_SUCCESS;
            case rpc::CallResult::Timeout: return VI_ERROR_TMO;
            case rpc::CallResult::Refused: return VI_ERROR_NSUP_OPER;
            case rpc::CallResult::Lost: break;
        }
        lost_ = true;
        return VI_ERROR_CONN_LOST;
    }

    ViStatus callGeneric(std::uint32_t procedure, Clock::time_point deadline,
                         std::string_view& results) {
        vx::GenericParms p;
        p.link = link_;
        p.ioTimeout = millisecondsLeft(deadline);
        rpc::XdrWriter args;
        vx::put(args, p);
        return call(procedure, args.bytes(), deadline, results);
    }

    // The status of a reply that is a Device_Error alone.
    static ViStatus errorStatus(std::string_view results) {
        rpc::XdrReader r(results);
        std::int32_t error = vx::getError(r);
        return r.done() ? statusOfError(error) : VI_ERROR_IO;
    }

    // A handle for device_enable_srq that no other session is likely to have: the server hands
    // it back with each request, and the interrupt server believes only this one.
    std::string newSrqHandle() {
        std::random_device random;
        srqHandle_.clear();
        for (int i = 0; i < 4; ++i) {
            std::uint32_t v = random();
            srqHandle_.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
        return srqHandle_;
    }

    ViStatus simpleCall(std::uint32_t procedure, Clock::time_point deadline) {
        std::string_view results;
        if (ViStatus s = callGeneric(procedure, deadline, results); s < 0) return s;
        rpc::XdrReader r(results);
        std::int32_t error = vx::getError(r);
        return r.done() ? statusOfError(error) : VI_ERROR_IO;
    }

    void abortCall(Clock::time_point deadline) {
        std::lock_guard<std::mutex> guard(abortMutex_);
        std::string error;
        if (!abort_.connected() &&
            abort_.connect(host_, abortPort_, deadline, error) != rpc::IoResult::Ok)
            return;  // the waiting call then ends at its own time-out
        rpc::XdrWriter args;
        vx::putLink(args, link_);
        std::string results;
        abort_.call(vx::kDeviceAbort, args.bytes(), deadline, results);
    }

    std::string host_;
    std::mutex callMutex_;
    rpc::RpcClient core_;
    std::mutex abortMutex_;
    rpc::RpcClient abort_;
    std::int32_t link_ = 0;
    std::uint16_t abortPort_ = 0;
    std::uint32_t maxWrite_ = 1024;
    std::atomic<bool> lost_{false};
    std::string srqHandle_;
    Vxi11InterruptServer interrupts_;
};

class Vxi11Resource final : public Resource {
  public:
    explicit Vxi11Resource(ResourceName name) : Resource(std::move(name), DeviceIdentity{}) {}

    ViStatus connect(std::unique_ptr<Transport>& out) override { return connect(0, out); }

    ViStatus connect(ViUInt32 timeoutMs, std::unique_ptr<Transport>& out) override {
        // An open time-out of 0 waits the usual 2 seconds (VISA, viOpen).
        auto transport = std::make_unique<Vxi11Transport>();
        if (ViStatus s = transport->open(name(), deadlineAfter(timeoutMs == 0 ? 2000 : timeoutMs));
            s < 0) {
            transport->close();
            return s;
        }
        out = std::move(transport);
        return VI_SUCCESS;
    }

    std::string interfaceDescription() const override {
        return "TCPIP" + std::to_string(name().board) + " (VXI-11 to " + name().host + ")";
    }
};

}  // namespace

std::shared_ptr<Resource> makeVxi11Resource(ResourceName name) {
    return std::make_shared<Vxi11Resource>(std::move(name));
}

}  // namespace visa
