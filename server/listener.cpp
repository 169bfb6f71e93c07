// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace sim::server {

// Accepts TCP connections on a numeric address and runs the handler for each on its own thread,
// within a budget of places overall and per host. open() must succeed before start(), which
// launches the accept thread; stop() wakes that thread through an eventfd, then shuts down and
// joins the connections. The accept, connection and stopping threads share the connection list and
// its flags under one mutex. A place taken from the budget is given back when its connection ends
// or can't be started.
bool parseAddress(const std::string& text, std::uint16_t port, SocketAddress& out) {
    out = SocketAddress{};
    auto* in = reinterpret_cast<sockaddr_in*>(&out.storage);
    if (::inet_pton(AF_INET, text.c_str(), &in->sin_addr) == 1) {
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        out.length = sizeof(sockaddr_in);
        return true;
    }
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    if (::inet_pton(AF_INET6, text.c_str(), &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        out.length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

ConnectionBudget::Take ConnectionBudget::take(const std::string& host) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Checked before the map is touched, so a full server adds no entry for the host.
    if (left_ <= 0) return Take::ServerFull;
    int& used = hosts_[host];
    if (used >= perHost_) return Take::HostFull;
    ++used;
    --left_;
    return Take::Granted;
}

void ConnectionBudget::give(const std::string& host) {
    std::lock_guard<std::mutex> guard(mutex_);
    ++left_;
    auto it = hosts_.find(host);
    // A host's entry goes with its last connection, so the map holds only hosts that are connected
    // now.
    if (it != hosts_.end() && --it->second <= 0) hosts_.erase(it);
}

bool Listener::open(const std::string& address, std::uint16_t port, std::string& error) {
    SocketAddress a;
    if (!parseAddress(address, port, a)) {
        error = "\"" + address + "\" is not a numeric IPv4 or IPv6 address";
        return false;
    }
    // Both descriptors stay in locals until everything has succeeded; a failure closes them and
    // leaves the members as they were.
    rpc::Socket s(::socket(a.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int on = 1;
    if (!s.valid() || ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(s.fd(), reinterpret_cast<const sockaddr*>(&a.storage), a.length) != 0 ||
        ::listen(s.fd(), 64) != 0) {
        error = "cannot listen on " + address + " port " + std::to_string(port) + ": " +
                std::strerror(errno);
        return false;
    }
    rpc::Socket wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) {
        error = std::string("no event descriptor: ") + std::strerror(errno);
        return false;
    }
    // Read back from the socket because binding to port 0 lets the kernel choose the number.
    port_ = rpc::localPort(s.fd());
    socket_ = std::move(s);
    wake_ = std::move(wake);
    return true;
}

// The members are set before the thread starts, since it reads them without a lock. The budget is
// held by pointer and must outlive every connection thread, as each gives its place back at the
// end.
void Listener::start(Handler handler, Refusal refusal, ConnectionBudget& budget) {
    handler_ = std::move(handler);
    refusal_ = std::move(refusal);
    budget_ = &budget;
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

void Listener::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{socket_.fd(), POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the listening socket, so a stop wins over a waiting connection. The
        // eventfd is never read and so stays signalled.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        rpc::Socket client(::accept4(socket_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.valid()) {
            // Out of descriptors, the connection stays queued: wait a little rather than spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;  // else the peer gave up already
        }
        int on = 1;
        ::setsockopt(client.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const std::string host = rpc::peerAddress(client.fd());
        std::string peer = host;
        {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            if (::getpeername(client.fd(), reinterpret_cast<sockaddr*>(&address), &length) == 0) {
                auto port = address.ss_family == AF_INET6
                                ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                : reinterpret_cast<sockaddr_in*>(&address)->sin_port;
                peer += ":" + std::to_string(ntohs(port));
            }
        }
        // Joins threads that ended since the last connection, so finished ones don't pile up while
        // the server runs.
        reapFinished();
        if (ConnectionBudget::Take t = budget_->take(host); t != ConnectionBudget::Take::Granted) {
            if (refusal_) refusal_(peer, t);
            continue;  // closed on leaving the scope
        }
        // Held until the connection is in the list. A handler that returns at once waits for this
        // mutex before it marks itself finished.
        std::lock_guard<std::mutex> guard(mutex_);
        // stop() may have set the flag since the poll; the place just taken goes back and no
        // thread is started.
        if (stopping_) {
            budget_->give(host);
            return;
        }
        auto connection = std::make_unique<Connection>();
        Connection* c = connection.get();
        // Noted before the socket moves into the thread, which owns it from then on; stop() uses
        // the number only to shut the connection down.
        c->fd = client.fd();
        try {
            c->thread = std::thread([this, c, host, peer, s = std::move(client)]() mutable {
                handler_(s, peer);
                {
                    // Marked under the lock before the close, so that stop() never shuts
                    // down a descriptor number that was reused.
                    std::lock_guard<std::mutex> done(mutex_);
                    c->finished = true;
                }
                // Closed before the place is given back, so a place is free again only once its
                // descriptor is.
                s.close();
                budget_->give(host);
            });
        } catch (const std::system_error&) {
            budget_->give(host);
            continue;
        }
        connections_.push_back(std::move(connection));
    }
}

void Listener::reapFinished() {
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->finished) {
                done.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined outside the lock: a thread marked finished may still be closing its socket, and other
    // connections need the mutex meanwhile.
    for (auto& c : done) c->thread.join();
}

void Listener::stop() {
    // Nothing to do if open() never succeeded or an earlier stop() has closed the socket.
    if (!socket_.valid()) return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    std::uint64_t one = 1;
    if (::write(wake_.fd(), &one, sizeof one) < 0) {
        // An eventfd write fails only when its counter is full, which means it is signalled.
    }
    // Joined before the socket is closed and the list is taken, so nothing polls a closed
    // descriptor or adds a connection afterwards.
    if (acceptThread_.joinable()) acceptThread_.join();
    socket_.close();
    std::list<std::unique_ptr<Connection>> all;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Shutting down ends a handler's blocked read or write, while the close is left to its own
        // thread.
        for (auto& c : connections_)
            if (!c->finished) ::shutdown(c->fd, SHUT_RDWR);
        all.swap(connections_);
    }
    // The lock must be free here, because each handler thread takes it to mark itself finished;
    // joining under it would deadlock.
    for (auto& c : all) c->thread.join();
}

}  // namespace sim::server
