// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Transport to an instrument that takes raw SCPI over TCP (TCPIP::host::port::SOCKET). A socket
// has no END: every read ends at the termination character (when the session enables it), at
// its count or at its time-out, and the session sees no END bit (VISA, TCPIP SOCKET). viClear
// can only drop what has arrived. With VI_ATTR_IO_PROT set to VI_PROT_4882_STRS, the status byte
// is asked for with "*STB?" and a trigger sent as "*TRG", as VISA does for such sessions;
// otherwise neither exists on a socket.
//
// A raw socket has no device clear either, and a reply on its way when viClear is called would
// reach the next read. So a clear opens a new connection to the instrument in place of the old
// one: whatever the instrument still sends on the old connection is gone with it.
#include "backends.h"
#include "text_util.h"

#include <rxnet/socket_io.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>

namespace visa {
namespace {

// The longest reply to "*STB?" taken ("+255" and a terminator, with room to spare).
constexpr std::size_t kMaxStatusReply = 64;
constexpr std::size_t kReceiveChunk = 64 * 1024;

ViStatus statusOf(rpc::IoResult r) {
    switch (r) {
        case rpc::IoResult::Ok: return VI_SUCCESS;
        case rpc::IoResult::Timeout: return VI_ERROR_TMO;
        case rpc::IoResult::Closed: return VI_ERROR_CONN_LOST;
        case rpc::IoResult::Error: return VI_ERROR_IO;
    }
    return VI_ERROR_IO;
}

// "[::1]" in a resource name is "::1" to the resolver.
std::string hostForResolver(const std::string& host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

class SocketTransport final : public Transport {
  public:
    SocketTransport(rpc::Socket socket, std::string host, std::uint16_t port)
        : socket_(std::move(socket)), host_(std::move(host)), port_(port) {}

    ViStatus write(std::string_view bytes, bool, Clock::time_point deadline,
                   std::size_t& written) override {
        std::lock_guard<std::mutex> guard(writeMutex_);
        return send(bytes, deadline, written);
    }

    ViStatus read(std::size_t max, Clock::time_point deadline, std::string& out,
                  bool& end) override {
        end = false;
        std::lock_guard<std::mutex> guard(readMutex_);
        return receive(max, deadline, out);
    }

    ViStatus clear(Clock::time_point deadline) override {
        rpc::Socket fresh;
        std::string error;
        rpc::IoResult r = rpc::connectTcp(host_, port_, deadline, fresh, error);
        if (r != rpc::IoResult::Ok) return statusOf(r);
        std::scoped_lock guard(writeMutex_, readMutex_);
        pending_.clear();
        // The new connection takes the old one's descriptor, so a thread that closes the
        // transport meanwhile reaches one or the other and never a descriptor that is gone.
        if (::dup2(fresh.fd(), socket_.fd()) < 0) return VI_ERROR_IO;
        lost_ = false;
        std::lock_guard<std::mutex> options(optionsMutex_);
        return applyTcpOptions();
    }

    ViStatus readStatusByte(Clock::time_point deadline, ViUInt16& stb) override {
        if (protocol() != VI_PROT_4882_STRS) return VI_ERROR_NSUP_OPER;
        {
            std::lock_guard<std::mutex> guard(writeMutex_);
            std::size_t written = 0;
            if (ViStatus s = send("*STB?\n", deadline, written); s < 0) return s;
        }
        std::lock_guard<std::mutex> guard(readMutex_);
        std::string reply;
        while (reply.empty() || reply.back() != '\n') {
            if (reply.size() >= kMaxStatusReply) return VI_ERROR_IO;
            std::string piece;
            if (ViStatus s = receive(kMaxStatusReply - reply.size(), deadline, piece); s < 0)
                return s;
            // Bytes after the reply's line feed belong to whatever follows it.
            std::size_t nl = piece.find('\n');
            if (nl != std::string::npos && nl + 1 < piece.size()) {
                pending_.insert(0, piece, nl + 1, std::string::npos);
                piece.resize(nl + 1);
            }
            reply += piece;
        }
        std::string_view text(reply);
        while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        unsigned value = 0;
        auto [rest, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || rest != text.data() + text.size() || value > 255)
            return VI_ERROR_IO;
        stb = static_cast<ViUInt16>(value);
        return VI_SUCCESS;
    }

    ViStatus trigger(Clock::time_point deadline) override {
        if (protocol() != VI_PROT_4882_STRS) return VI_ERROR_NSUP_OPER;
        std::lock_guard<std::mutex> guard(writeMutex_);
        std::size_t written = 0;
        return send("*TRG\n", deadline, written);
    }

    ViStatus setIoProtocol(ViUInt16 protocol) override {
        if (protocol != VI_PROT_NORMAL && protocol != VI_PROT_4882_STRS)
            return VI_ERROR_NSUP_ATTR_STATE;
        std::lock_guard<std::mutex> guard(protocolMutex_);
        protocol_ = protocol;
        return VI_SUCCESS;
    }

    ViStatus setTcpOption(ViAttr attribute, bool on) override {
        if (attribute != VI_ATTR_TCPIP_NODELAY && attribute != VI_ATTR_TCPIP_KEEPALIVE)
            return VI_ERROR_NSUP_ATTR_STATE;
        std::lock_guard<std::mutex> guard(optionsMutex_);
        (attribute == VI_ATTR_TCPIP_NODELAY ? noDelay_ : keepAlive_) = on ? 1 : 0;
        return applyTcpOptions();
    }

    void close() override {
        // Wakes any thread still waiting on the socket; the descriptor is closed with the
        // transport, when nothing can use it any more.
        socket_.shutdown();
    }

  private:
    ViUInt16 protocol() {
        std::lock_guard<std::mutex> guard(protocolMutex_);
        return protocol_;
    }

    ViStatus lost(rpc::IoResult r) {
        if (r == rpc::IoResult::Closed) lost_ = true;
        return statusOf(r);
    }

    // With optionsMutex_ held: the options set so far, on the connection of now.
    ViStatus applyTcpOptions() {
        auto set = [this](int level, int name, int value) {
            return value < 0 || ::setsockopt(socket_.fd(), level, name, &value, sizeof value) == 0;
        };
        return set(IPPROTO_TCP, TCP_NODELAY, noDelay_) && set(SOL_SOCKET, SO_KEEPALIVE, keepAlive_)
                   ? VI_SUCCESS
                   : VI_ERROR_IO;
    }

    // With writeMutex_ held.
    ViStatus send(std::string_view bytes, Clock::time_point deadline, std::size_t& written) {
        written = 0;
        if (lost_) return VI_ERROR_CONN_LOST;
        ViStatus s = lost(rpc::sendAll(socket_.fd(), bytes, deadline, written));
        if (written > 0) replyAhead_ = true;
        return s;
    }

    // With readMutex_ held: at most `max` bytes, the ones kept back first.
    ViStatus receive(std::size_t max, Clock::time_point deadline, std::string& out) {
        if (!pending_.empty()) {
            std::size_t n = std::min(max, pending_.size());
            out.append(pending_, 0, n);
            pending_.erase(0, n);
            return VI_SUCCESS;
        }
        if (lost_) return VI_ERROR_CONN_LOST;
        char chunk[kReceiveChunk];
        std::size_t got = 0;
        // The reply to a message just sent is not there yet: a receive first would find nothing.
        const bool reply = replyAhead_.exchange(false);
        const std::size_t n = std::min(max, sizeof chunk);
        rpc::IoResult r = reply ? rpc::awaitSome(socket_.fd(), chunk, n, deadline, got)
                                : rpc::receiveSome(socket_.fd(), chunk, n, deadline, got);
        if (r != rpc::IoResult::Ok) return lost(r);
        out.append(chunk, got);
        return VI_SUCCESS;
    }

    rpc::Socket socket_;
    const std::string host_;
    const std::uint16_t port_;
    std::mutex optionsMutex_;
    int noDelay_ = -1;  // -1 until set: the connection keeps the system's default
    int keepAlive_ = -1;
    std::mutex writeMutex_;
    std::mutex readMutex_;
    std::string pending_;  // received bytes that a status-byte query read past
    std::atomic<bool> lost_{false};
    std::atomic<bool> replyAhead_{false};  // sent since the last receive
    std::mutex protocolMutex_;
    ViUInt16 protocol_ = VI_PROT_NORMAL;
};

class SocketResource final : public Resource {
  public:
    explicit SocketResource(ResourceName name) : Resource(std::move(name), DeviceIdentity{}) {}

    ViStatus connect(std::unique_ptr<Transport>& out) override { return connect(0, out); }

    ViStatus connect(ViUInt32 timeoutMs, std::unique_ptr<Transport>& out) override {
        // An open time-out of 0 waits the usual 2 seconds (VISA, viOpen).
        auto deadline = deadlineAfter(timeoutMs == 0 ? 2000 : timeoutMs);
        rpc::Socket socket;
        std::string error;
        rpc::IoResult r =
            rpc::connectTcp(hostForResolver(name().host), static_cast<std::uint16_t>(name().port),
                            deadline, socket, error);
        if (r == rpc::IoResult::Timeout) return VI_ERROR_TMO;
        if (r != rpc::IoResult::Ok) return VI_ERROR_RSRC_NFOUND;
        out = std::make_unique<SocketTransport>(std::move(socket), hostForResolver(name().host),
                                                static_cast<std::uint16_t>(name().port));
        return VI_SUCCESS;
    }

    std::string interfaceDescription() const override {
        return "TCPIP" + std::to_string(name().board) + " (raw socket to " + name().host + ":" +
               std::to_string(name().port) + ")";
    }
};

}  // namespace

std::shared_ptr<Resource> makeSocketResource(ResourceName name) {
    return std::make_shared<SocketResource>(std::move(name));
}

}  // namespace visa
