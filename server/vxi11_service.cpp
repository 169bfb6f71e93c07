// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "vxi11_service.h"

#include <rxnet/vxi11_protocol.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>

#include <algorithm>
#include <functional>
#include <random>

namespace sim::server {

namespace vx = rpc::vxi11;

struct Vxi11Service::Link {
    std::int32_t id = 0;
    SharedInstrument* instrument = nullptr;
    ClientId client = 0;
    std::uint64_t connection = 0;
    std::string peerHost;
    std::atomic<bool> abortRequested{false};
    // The rest is touched only by the thread of the connection that owns the link.
    std::string pending;       // a message written without END so far
    bool discarding = false;   // the rest of a message too long for the instrument
    std::string leftover;      // response bytes read past a termination character
    bool leftoverEnd = false;  // the last of them carried END
};

namespace {

// The instrument's input buffer: a longer message is refused by the instrument itself.
constexpr std::size_t kMaxMessage = 64 * 1024;
// How long one wait for a response lasts before the read looks for an abort.
constexpr auto kSlice = std::chrono::milliseconds(100);
// The least time a link keeps the exchange for a reply it has not read yet, so that a client
// that writes with a time-out of 0 still gets to read its reply.
constexpr std::uint32_t kMinimumHoldMs = 1000;
// Room in a core-channel record for everything of a device_write but its data.
constexpr std::size_t kRecordOverhead = 1024;
// Procedure 0 of every RPC program: no arguments, no results, for a client to see it is served.
constexpr std::uint32_t kNullProcedure = 0;
// Links of all connections together (each connection has its own, smaller, limit too).
constexpr std::size_t kMaxLinks = 1 << 16;

Clock::time_point after(std::uint32_t milliseconds) {
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

std::int32_t errorOf(SharedInstrument::Wait w) {
    switch (w) {
        case SharedInstrument::Wait::Granted: return vx::kNoError;
        case SharedInstrument::Wait::Locked: return vx::kDeviceLocked;
        case SharedInstrument::Wait::Timeout: return vx::kIoTimeout;
        case SharedInstrument::Wait::Stopped: return vx::kIoError;
    }
    return vx::kIoError;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A link id for a new link: random, so that a client cannot work out its neighbours' ids from
// its own, and positive.
std::int32_t randomLinkId() {
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        value = std::random_device{}();
    return static_cast<std::int32_t>(value & 0x7FFFFFFF);
}

// Whether the client has closed its end (or the connection broke): its calls are over.
bool peerGone(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// The host part of "address:port".
std::string hostOf(const std::string& peer) {
    std::size_t colon = peer.rfind(':');
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

}  // namespace

// The links and calls of one core-channel connection.
class Vxi11Service::CoreConnection {
  public:
    CoreConnection(Vxi11Service& service, int fd, const std::string& peer, ConnectionRecord& record)
        : service_(service),
          fd_(fd),
          peerHost_(hostOf(peer)),
          record_(record),
          id_(service.nextConnection_++) {}
    ~CoreConnection();

    Dispatch call(const rpc::CallHeader& call, rpc::XdrReader& args, rpc::XdrWriter& results);

  private:
    std::shared_ptr<Link> own(std::int32_t link) const;
    Clock::time_point lockDeadline(std::int32_t flags, std::uint32_t lockTimeout) const;

    void createLink(const vx::CreateLinkParms& p, vx::CreateLinkResp& resp);
    std::int32_t write(const vx::WriteParms& p, std::uint32_t& size);
    void read(const vx::ReadParms& p, vx::ReadResp& resp);
    using InstrumentWait =
        std::function<SharedInstrument::Wait(Clock::time_point lock, Clock::time_point exchange)>;
    std::int32_t waitFor(Link& link, Clock::time_point lockDeadline,
                         Clock::time_point exchangeDeadline, const InstrumentWait& wait) const;
    std::int32_t waitOut(Link& link, std::uint64_t clears, Clock::time_point deadline) const;
    // Waits until no other link holds the lock, at the latest until `lockUntil`.
    std::int32_t waitUnlocked(Link& link, Clock::time_point lockUntil) const;
    void endExchange(Link& link, std::uint32_t ioTimeout);
    void yieldHolds(const Link& link);
    std::int32_t generic(std::uint32_t procedure, const vx::GenericParms& p, std::uint8_t& stb);
    std::int32_t lock(const vx::LockParms& p);
    std::int32_t unlock(std::int32_t link);
    std::int32_t destroy(std::int32_t link);
    std::int32_t createInterruptChannel(const vx::RemoteFunc& p);
    std::int32_t enableServiceRequests(const vx::EnableSrqParms& p);
    void noteTarget(const SharedInstrument& instrument);

    Vxi11Service& service_;
    int fd_;
    std::string peerHost_;
    ConnectionRecord& record_;
    std::uint64_t id_;
    std::vector<std::int32_t> links_;
    bool dropped_ = false;  // by an instrument's configured fault: the connection closes
};

Vxi11Service::Vxi11Service(std::vector<SharedInstrument*> instruments, ConnectionLog& log,
                           Vxi11Limits limits)
    : instruments_(std::move(instruments)), log_(log), limits_(limits) {}

void Vxi11Service::watchServiceRequests(SharedInstrument& instrument) {
    // The handler, and with it the device's thread that watches for requests nobody asks about,
    // comes with the first link that enables them: until then a request has nowhere to go, and
    // the device spares every operation the look at the time of its next change.
    std::lock_guard<std::mutex> guard(watchedMutex_);
    if (!watched_.insert(&instrument).second) return;
    std::weak_ptr<ServiceRequestRelay> relay = relay_;
    SharedInstrument* i = &instrument;
    i->device().setServiceRequestHandler([relay, i] {
        if (auto r = relay.lock()) r->raise(i);
    });
}

Vxi11Service::~Vxi11Service() {
    std::lock_guard<std::mutex> guard(watchedMutex_);
    for (SharedInstrument* i : watched_) i->device().setServiceRequestHandler(nullptr);
}

SharedInstrument* Vxi11Service::findInstrument(const std::string& deviceName) const {
    for (SharedInstrument* i : instruments_)
        if (equalsIgnoreCase(i->deviceName(), deviceName)) return i;
    return nullptr;
}

std::shared_ptr<Vxi11Service::Link> Vxi11Service::addLink(SharedInstrument& instrument,
                                                          const std::string& peerHost,
                                                          std::uint64_t connection) {
    auto link = std::make_shared<Link>();
    link->instrument = &instrument;
    link->client = newClientId();
    link->connection = connection;
    link->peerHost = peerHost;
    std::lock_guard<std::mutex> guard(linksMutex_);
    if (links_.size() >= kMaxLinks) return nullptr;
    do link->id = randomLinkId();
    while (link->id == 0 || links_.count(link->id) != 0);
    links_[link->id] = link;
    return link;
}

std::shared_ptr<Vxi11Service::Link> Vxi11Service::findLink(std::int32_t id) const {
    std::lock_guard<std::mutex> guard(linksMutex_);
    auto it = links_.find(id);
    return it == links_.end() ? nullptr : it->second;
}

void Vxi11Service::removeLink(std::int32_t id) {
    std::lock_guard<std::mutex> guard(linksMutex_);
    links_.erase(id);
}

Vxi11Service::CoreConnection::~CoreConnection() {
    // A client that goes away without destroy_link gives up its links, and their locks, here.
    for (std::int32_t id : std::vector<std::int32_t>(links_)) destroy(id);
    service_.relay_->removeChannel(id_);
}

std::shared_ptr<Vxi11Service::Link> Vxi11Service::CoreConnection::own(std::int32_t id) const {
    // A link is used on the connection that created it; any other id is invalid here.
    auto link = service_.findLink(id);
    return link && link->connection == id_ ? link : nullptr;
}

Clock::time_point Vxi11Service::CoreConnection::lockDeadline(std::int32_t flags,
                                                             std::uint32_t lockTimeout) const {
    return (flags & vx::kFlagWaitLock) ? after(lockTimeout) : Clock::now();
}

void Vxi11Service::CoreConnection::noteTarget(const SharedInstrument& instrument) {
    const std::string& name = instrument.deviceName();
    std::string listed = "," + record_.target + ",";
    if (listed.find("," + name + ",") != std::string::npos) return;
    record_.target += record_.target.empty() ? name : "," + name;
}

void Vxi11Service::CoreConnection::createLink(const vx::CreateLinkParms& p,
                                              vx::CreateLinkResp& resp) {
    SharedInstrument* instrument = service_.findInstrument(p.device);
    if (!instrument) {
        resp.error = vx::kDeviceNotAccessible;
        return;
    }
    if (links_.size() >= service_.limits_.maxLinksPerConnection) {
        resp.error = vx::kOutOfResources;
        return;
    }
    auto link = service_.addLink(*instrument, peerHost_, id_);
    if (!link) {
        resp.error = vx::kOutOfResources;
        return;
    }
    if (p.lockDevice) {
        const Clock::time_point deadline = after(p.lockTimeout);
        std::int32_t error = waitFor(*link, deadline, deadline, [&](auto until, auto) {
            return instrument->lock(link->client, until);
        });
        if (error != vx::kNoError) {
            service_.removeLink(link->id);
            resp.error = error;
            return;
        }
    }
    links_.push_back(link->id);
    noteTarget(*instrument);
    resp.error = vx::kNoError;
    resp.link = link->id;
    resp.abortPort = service_.abortPort_;
    resp.maxRecvSize = service_.limits_.maxReceiveSize;
}

std::int32_t Vxi11Service::CoreConnection::write(const vx::WriteParms& p, std::uint32_t& size) {
    size = 0;
    auto link = own(p.link);
    if (!link) return vx::kInvalidLink;
    if (p.data.size() > service_.limits_.maxReceiveSize) return vx::kParameterError;
    link->abortRequested = false;
    SharedInstrument& instrument = *link->instrument;
    const bool end = (p.flags & vx::kFlagEnd) != 0;
    ++record_.messages;
    const Clock::time_point lockUntil = lockDeadline(p.flags, p.lockTimeout);
    if (std::int32_t error = waitUnlocked(*link, lockUntil); error != vx::kNoError) return error;
    size = static_cast<std::uint32_t>(p.data.size());
    if (link->discarding) {
        if (end) link->discarding = false;
        return vx::kNoError;
    }
    link->pending.append(p.data);
    const bool tooLong = link->pending.size() > kMaxMessage;
    if (!end && !tooLong) return vx::kNoError;
    // A new message: whatever of an earlier response this link still kept is stale now.
    link->leftover.clear();
    link->leftoverEnd = false;
    yieldHolds(*link);
    if (std::int32_t error = waitFor(*link, lockUntil, after(p.ioTimeout),
                                     [&](auto lock, auto exchange) {
                                         return instrument.acquire(link->client, lock, exchange);
                                     });
        error != vx::kNoError) {
        size = 0;
        link->pending.clear();
        return error;
    }
    if (instrument.device().dropsConnection()) {
        instrument.releaseExchange(link->client);
        link->pending.clear();
        dropped_ = true;
        return vx::kNoError;
    }
    // Whole, with END: a message too long reaches the instrument once, to be refused there.
    instrument.device().write(link->pending, true);
    endExchange(*link, p.ioTimeout);
    record_.keepMessage(link->pending);
    link->pending.clear();
    link->discarding = tooLong && !end;
    return vx::kNoError;
}

void Vxi11Service::CoreConnection::endExchange(Link& link, std::uint32_t ioTimeout) {
    // A reply the link has not read yet stays its own until it comes back for it, within its
    // time-out; another client's message in between would otherwise interrupt it or take it.
    SharedInstrument& instrument = *link.instrument;
    if (instrument.device().responsePending())
        instrument.holdExchange(link.client, after(std::max(ioTimeout, kMinimumHoldMs)));
    else
        instrument.releaseExchange(link.client);
}

void Vxi11Service::CoreConnection::yieldHolds(const Link& link) {
    // This connection's calls come one after the other, so another of its links that holds the
    // instrument for a reply cannot read it before this call is over: waiting for that hold to
    // run out would only stall the connection itself. The reply is discarded, as it would be then.
    for (std::int32_t id : links_) {
        auto other = own(id);
        if (other && other.get() != &link && other->instrument == link.instrument &&
            link.instrument->ownsExchange(other->client))
            link.instrument->releaseExchange(other->client);
    }
}

std::int32_t Vxi11Service::CoreConnection::waitFor(Link& link, Clock::time_point lockDeadline,
                                                   Clock::time_point exchangeDeadline,
                                                   const InstrumentWait& wait) const {
    // A wait for the lock or the exchange may be long (a client picks the time-outs): it goes in
    // slices, so that an abort or the client's going away ends it.
    for (;;) {
        const Clock::time_point slice = Clock::now() + kSlice;
        SharedInstrument::Wait w =
            wait(std::min(lockDeadline, slice), std::min(exchangeDeadline, slice));
        const Clock::time_point now = Clock::now();
        const bool sliceOver = (w == SharedInstrument::Wait::Locked && now < lockDeadline) ||
                               (w == SharedInstrument::Wait::Timeout && now < exchangeDeadline);
        if (!sliceOver) return errorOf(w);
        if (link.abortRequested.exchange(false)) return vx::kAbort;
        if (peerGone(fd_)) return vx::kIoError;
    }
}

std::int32_t Vxi11Service::CoreConnection::waitOut(Link& link, std::uint64_t clears,
                                                   Clock::time_point deadline) const {
    // Nothing can come for this read, but it is answered at its time-out as the client asked,
    // or earlier by an abort, a device clear, the server's stop or the client's going away.
    for (;;) {
        if (link.abortRequested.exchange(false)) return vx::kAbort;
        auto now = Clock::now();
        if (now >= deadline) return vx::kIoTimeout;
        if (link.instrument->waitForClear(clears, std::min(deadline, now + kSlice)))
            return link.instrument->stopping() ? vx::kIoError : vx::kAbort;
        if (peerGone(fd_)) return vx::kIoError;
    }
}

void Vxi11Service::CoreConnection::read(const vx::ReadParms& p, vx::ReadResp& resp) {
    auto link = own(p.link);
    if (!link) {
        resp.error = vx::kInvalidLink;
        return;
    }
    link->abortRequested = false;
    ++record_.messages;
    const std::size_t max = std::min(p.requestSize, service_.limits_.maxReadSize);
    const bool termCharSet = (p.flags & vx::kFlagTermCharSet) != 0;
    const char termChar = static_cast<char>(p.termChar);
    const Clock::time_point deadline = after(p.ioTimeout);
    SharedInstrument& instrument = *link->instrument;

    // Takes `bytes` into the reply as far as the read may end; the rest is kept for the next.
    auto takeBytes = [&](std::string bytes, bool end) {
        std::size_t room = max - resp.data.size();
        std::size_t n = std::min(room, bytes.size());
        if (termCharSet) {
            std::size_t at = bytes.find(termChar);
            if (at != std::string::npos && at < n) n = at + 1;
        }
        resp.data.append(bytes, 0, n);
        bool endTaken = end && n == bytes.size();
        if (n < bytes.size()) {
            link->leftover.assign(bytes, n, std::string::npos);
            link->leftoverEnd = end;
        }
        if (endTaken) resp.reason |= vx::kReasonEnd;
        if (termCharSet && n > 0 && resp.data.back() == termChar)
            resp.reason |= vx::kReasonTermChar;
        if (resp.data.size() == max) resp.reason |= vx::kReasonRequestCount;
    };

    if (max == 0) {
        resp.reason = vx::kReasonRequestCount;
        return;
    }
    if (!link->leftover.empty()) {
        std::string kept = std::move(link->leftover);
        link->leftover.clear();
        takeBytes(std::move(kept), link->leftoverEnd);
        if (resp.reason != 0) {
            if (instrument.ownsExchange(link->client)) endExchange(*link, p.ioTimeout);
            return;
        }
    }
    const std::uint64_t clears = instrument.clears();
    yieldHolds(*link);
    resp.error = waitFor(
        *link, lockDeadline(p.flags, p.lockTimeout), deadline,
        [&](auto lock, auto exchange) { return instrument.acquire(link->client, lock, exchange); });
    if (resp.error != vx::kNoError) return;
    if (!instrument.device().responsePending()) {
        // No reply of this link's is in the device, and none can come while it waits: the
        // instrument is asked once (which raises its -420) and is free for others meanwhile.
        if (resp.data.empty()) instrument.device().read(max, Clock::now());
        instrument.releaseExchange(link->client);
        if (resp.data.empty()) resp.error = waitOut(*link, clears, deadline);
        return;
    }
    // The link's own reply is in the device or on its way. It is read at least once, however
    // short the time-out, then in slices that look for an abort, a clear and the client.
    bool asked = false;
    while (resp.reason == 0) {
        if (link->abortRequested.exchange(false)) {
            resp.error = vx::kAbort;
            break;
        }
        if (instrument.clears() != clears) {
            resp.error = vx::kAbort;
            break;
        }
        if (instrument.stopping()) {
            resp.error = vx::kIoError;
            break;
        }
        auto now = Clock::now();
        // The instrument is asked once even when the time-out is over (an io_timeout of 0): a
        // reply that is there already is taken.
        if (asked && now >= deadline) {
            // What came in time is returned; only a read that got nothing timed out.
            if (resp.data.empty()) resp.error = vx::kIoTimeout;
            break;
        }
        if (asked && peerGone(fd_)) {
            resp.error = vx::kIoError;
            break;
        }
        if (asked && !instrument.device().responsePending()) {
            if (resp.data.empty()) resp.error = vx::kIoTimeout;
            break;
        }
        asked = true;
        ReadResult r =
            instrument.device().read(max - resp.data.size(), std::min(deadline, now + kSlice));
        if (!r.data.empty()) takeBytes(std::move(r.data), r.end);
    }
    if (instrument.clears() == clears)
        endExchange(*link, p.ioTimeout);
    else
        instrument.releaseExchange(link->client);
}

std::int32_t Vxi11Service::CoreConnection::waitUnlocked(Link& link,
                                                        Clock::time_point lockUntil) const {
    return waitFor(link, lockUntil, lockUntil, [&](auto until, auto) {
        return link.instrument->waitUnlocked(link.client, until);
    });
}

std::int32_t Vxi11Service::CoreConnection::generic(std::uint32_t procedure,
                                                   const vx::GenericParms& p, std::uint8_t& stb) {
    auto link = own(p.link);
    if (!link) return vx::kInvalidLink;
    SharedInstrument& instrument = *link->instrument;
    ++record_.messages;
    const Clock::time_point lockUntil = lockDeadline(p.flags, p.lockTimeout);
    if (std::int32_t error = waitUnlocked(*link, lockUntil); error != vx::kNoError) return error;
    switch (procedure) {
        case vx::kDeviceReadStb: stb = instrument.device().serialPoll(); return vx::kNoError;
        case vx::kDeviceTrigger: instrument.device().trigger(); return vx::kNoError;
        case vx::kDeviceClear:
            // A device clear ends what any client started; it needs no turn at the exchange, so
            // it also frees an instrument stuck on a query that waits, and ends waiting reads.
            instrument.clear();
            link->pending.clear();
            link->discarding = false;
            link->leftover.clear();
            link->leftoverEnd = false;
            return vx::kNoError;
        default: return vx::kOperationNotSupported;
    }
}

std::int32_t Vxi11Service::CoreConnection::lock(const vx::LockParms& p) {
    auto link = own(p.link);
    if (!link) return vx::kInvalidLink;
    ++record_.messages;
    const Clock::time_point lockUntil = lockDeadline(p.flags, p.lockTimeout);
    return waitFor(*link, lockUntil, lockUntil,
                   [&](auto until, auto) { return link->instrument->lock(link->client, until); });
}

std::int32_t Vxi11Service::CoreConnection::unlock(std::int32_t id) {
    auto link = own(id);
    if (!link) return vx::kInvalidLink;
    ++record_.messages;
    return link->instrument->unlock(link->client) ? vx::kNoError : vx::kNoLockHeld;
}

std::int32_t Vxi11Service::CoreConnection::destroy(std::int32_t id) {
    auto link = own(id);
    if (!link) return vx::kInvalidLink;
    link->instrument->release(link->client);
    service_.relay_->disable(id);
    service_.removeLink(id);
    std::erase(links_, id);
    return vx::kNoError;
}

std::int32_t Vxi11Service::CoreConnection::createInterruptChannel(const vx::RemoteFunc& p) {
    if (service_.relay_->hasChannel(id_)) return vx::kChannelAlreadyEstablished;
    if (p.program != vx::kInterruptProgram || p.version != vx::kInterruptVersion)
        return vx::kParameterError;
    if (p.family != vx::kFamilyTcp) return vx::kOperationNotSupported;
    // The channel goes back to the host of this connection only, never to one the client names:
    // an IPv4 client must give its own address, and an IPv6 one (which the field cannot hold) is
    // called at the address it came from.
    in_addr peer{};
    if (::inet_pton(AF_INET, peerHost_.c_str(), &peer) == 1 && ntohl(peer.s_addr) != p.hostAddress)
        return vx::kParameterError;
    auto channel = std::make_shared<InterruptChannel>(service_.limits_.interruptTimeout);
    std::string error;
    if (!channel->connect(peerHost_, static_cast<std::uint16_t>(p.hostPort),
                          Clock::now() + service_.limits_.interruptTimeout, error))
        return vx::kChannelNotEstablished;
    service_.relay_->setChannel(id_, std::move(channel));
    return vx::kNoError;
}

std::int32_t Vxi11Service::CoreConnection::enableServiceRequests(const vx::EnableSrqParms& p) {
    auto link = own(p.link);
    if (!link) return vx::kInvalidLink;
    ++record_.messages;
    if (p.enable) {
        // Watched first: a request between the two finds no link yet, as one before this call.
        service_.watchServiceRequests(*link->instrument);
        service_.relay_->enable(link->id, id_, link->instrument, p.handle);
    } else {
        service_.relay_->disable(link->id);
    }
    return vx::kNoError;
}

Dispatch Vxi11Service::CoreConnection::call(const rpc::CallHeader& call, rpc::XdrReader& args,
                                            rpc::XdrWriter& results) {
    if (call.program != vx::kCoreProgram)
        return Dispatch::refuse(rpc::AcceptStatus::ProgramUnavailable);
    if (call.version != vx::kCoreVersion)
        return Dispatch::mismatch(vx::kCoreVersion, vx::kCoreVersion);
    const auto garbage = Dispatch::refuse(rpc::AcceptStatus::GarbageArguments);
    switch (call.procedure) {
        case kNullProcedure: return args.done() ? Dispatch::success() : garbage;
        case vx::kCreateLink: {
            vx::CreateLinkParms p = vx::getCreateLinkParms(args);
            if (!args.done()) return garbage;
            vx::CreateLinkResp resp;
            createLink(p, resp);
            vx::put(results, resp);
            return Dispatch::success();
        }
        case vx::kDeviceWrite: {
            vx::WriteParms p =
                vx::getWriteParms(args, service_.limits_.maxReceiveSize + kRecordOverhead);
            if (!args.done()) return garbage;
            vx::WriteResp resp;
            resp.error = write(p, resp.size);
            if (dropped_) {
                record_.ending = "dropped by the instrument's fault_drop";
                return Dispatch::close();
            }
            vx::put(results, resp);
            return Dispatch::success();
        }
        case vx::kDeviceRead: {
            vx::ReadParms p = vx::getReadParms(args);
            if (!args.done()) return garbage;
            vx::ReadResp resp;
            read(p, resp);
            vx::put(results, resp);
            return Dispatch::success();
        }
        case vx::kDeviceReadStb:
        case vx::kDeviceTrigger:
        case vx::kDeviceClear:
        case vx::kDeviceRemote:
        case vx::kDeviceLocal: {
            vx::GenericParms p = vx::getGenericParms(args);
            if (!args.done()) return garbage;
            std::uint8_t stb = 0;
            std::int32_t error = generic(call.procedure, p, stb);
            if (call.procedure == vx::kDeviceReadStb) {
                vx::put(results, vx::ReadStbResp{error, stb});
            } else {
                vx::putError(results, error);
            }
            return Dispatch::success();
        }
        case vx::kDeviceLock: {
            vx::LockParms p = vx::getLockParms(args);
            if (!args.done()) return garbage;
            vx::putError(results, lock(p));
            return Dispatch::success();
        }
        case vx::kDeviceUnlock:
        case vx::kDestroyLink: {
            std::int32_t link = vx::getLink(args);
            if (!args.done()) return garbage;
            vx::putError(results,
                         call.procedure == vx::kDeviceUnlock ? unlock(link) : destroy(link));
            return Dispatch::success();
        }
        case vx::kDeviceEnableSrq: {
            vx::EnableSrqParms p = vx::getEnableSrqParms(args);
            if (!args.done()) return garbage;
            vx::putError(results, enableServiceRequests(p));
            return Dispatch::success();
        }
        case vx::kCreateInterruptChannel: {
            vx::RemoteFunc p = vx::getRemoteFunc(args);
            if (!args.done()) return garbage;
            vx::putError(results, createInterruptChannel(p));
            return Dispatch::success();
        }
        case vx::kDestroyInterruptChannel:
            if (!args.done()) return garbage;
            vx::putError(results, service_.relay_->removeChannel(id_) ? vx::kNoError
                                                                      : vx::kChannelNotEstablished);
            return Dispatch::success();
        case vx::kDeviceDocmd:
            // Its arguments are not needed to refuse it.
            vx::putError(results, vx::kOperationNotSupported);
            results.putOpaque({});  // data_out
            return Dispatch::success();
        default: return Dispatch::refuse(rpc::AcceptStatus::ProcedureUnavailable);
    }
}

void Vxi11Service::serveCore(rpc::Socket& socket, const std::string& peer) {
    ConnectionRecord record;
    record.service = "vxi11";
    record.peer = peer;
    {
        CoreConnection connection(*this, socket.fd(), peer, record);
        RpcLimits limits;
        limits.maxRecord = limits_.maxReceiveSize + kRecordOverhead;
        limits.sendTimeout = limits_.sendTimeout;
        limits.idleTimeout = limits_.idleTimeout;
        serveRpcStream(
            socket,
            [&connection](const rpc::CallHeader& c, rpc::XdrReader& a, rpc::XdrWriter& r) {
                return connection.call(c, a, r);
            },
            limits, record);
    }
    log_.write(record);
}

void Vxi11Service::serveAbort(rpc::Socket& socket, const std::string& peer) {
    ConnectionRecord record;
    record.service = "vxi11-abort";
    record.peer = peer;
    const std::string host = hostOf(peer);
    auto dispatch = [&](const rpc::CallHeader& call, rpc::XdrReader& args,
                        rpc::XdrWriter& results) {
        if (call.program != vx::kAbortProgram)
            return Dispatch::refuse(rpc::AcceptStatus::ProgramUnavailable);
        if (call.version != vx::kAbortVersion)
            return Dispatch::mismatch(vx::kAbortVersion, vx::kAbortVersion);
        if (call.procedure == kNullProcedure)
            return args.done() ? Dispatch::success()
                               : Dispatch::refuse(rpc::AcceptStatus::GarbageArguments);
        if (call.procedure != vx::kDeviceAbort)
            return Dispatch::refuse(rpc::AcceptStatus::ProcedureUnavailable);
        std::int32_t id = vx::getLink(args);
        if (!args.done()) return Dispatch::refuse(rpc::AcceptStatus::GarbageArguments);
        // The abort channel is a connection of its own, so what ties an abort to the client that
        // made the link is its host and the link id, which only that client was told.
        auto link = findLink(id);
        if (!link || link->peerHost != host) {
            vx::putError(results, vx::kInvalidLink);
        } else {
            link->abortRequested = true;
            vx::putError(results, vx::kNoError);
            if (record.target.find(link->instrument->deviceName()) == std::string::npos)
                record.target +=
                    (record.target.empty() ? "" : ",") + link->instrument->deviceName();
        }
        return Dispatch::success();
    };
    RpcLimits limits;
    limits.maxRecord = 4096;
    limits.sendTimeout = limits_.sendTimeout;
    limits.idleTimeout = limits_.idleTimeout;
    serveRpcStream(socket, dispatch, limits, record);
    log_.write(record);
}

}  // namespace sim::server
