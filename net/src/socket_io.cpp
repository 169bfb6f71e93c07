// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rxnet/socket_io.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rpc {
namespace {

// Sorts errno for sendAll and receiveSome: these values mean the connection is gone and become
// Closed, while others become Error. Both callers add EBADF themselves.
bool connectionBroken(int error) {
    return error == EPIPE || error == ECONNRESET || error == ECONNABORTED || error == ENOTCONN ||
           error == ETIMEDOUT || error == EHOSTUNREACH || error == ENETUNREACH || error == ENETDOWN;
}

// Waits until `fd` is ready for `events` or the deadline passes.
IoResult waitFor(int fd, short events, Clock::time_point deadline) {
    // The time left is worked out afresh on each round, so neither a signal nor an early wake-up
    // stretches the wait beyond the deadline.
    for (;;) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, millisecondsUntil(deadline));
        if (n > 0) return IoResult::Ok;  // errors and hang-ups show in the call that follows
        if (n == 0) {
            if (Clock::now() >= deadline) return IoResult::Timeout;
            continue;  // poll() rounds down; wait out the rest
        }
        // A signal only interrupts the wait; any other failure of poll() ends it.
        if (errno != EINTR) return IoResult::Error;
    }
}

// The old flags are read first so that the others survive. A failed read gives -1, which must not
// be or-ed and written back, hence the test.
bool setNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The outcome of a name look-up that may outlive the caller who gave up waiting on it.
struct Lookup {
    // The mutex guards `finished`, `status` and `result` while the look-up runs. Once `finished`
    // has been seen true under it, nothing writes them again, and connectTcp walks the list
    // without the lock.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    addrinfo* result = nullptr;
    // Runs when the last shared_ptr goes, be it the caller's or the look-up thread's, so the list
    // is freed once and not while either still reads it.
    ~Lookup() {
        if (result) ::freeaddrinfo(result);
    }
};

// Decides whether resolve() needs a thread. The scratch space is the larger IPv6 size, so it holds
// either result. A name such as "localhost" fails both tests.
bool isNumericHost(const std::string& host) {
    in6_addr scratch{};
    return ::inet_pton(AF_INET, host.c_str(), &scratch) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), &scratch) == 1;
}

// getaddrinfo has no time-out of its own: a name is looked up on a thread of its own, which
// finishes (and frees what it found) on its own time if the caller stops waiting.
IoResult resolve(const std::string& host, std::uint16_t port, Clock::time_point deadline,
                 std::shared_ptr<Lookup>& lookup, std::string& error) {
    lookup = std::make_shared<Lookup>();
    // Host and port are captured by value because the thread may still run after the caller's
    // strings are gone. Its own copy of the shared_ptr keeps the Lookup alive as well.
    auto run = [host, port](const std::shared_ptr<Lookup>& l) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV | (isNumericHost(host) ? AI_NUMERICHOST : 0);
        addrinfo* result = nullptr;
        int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &result);
        // Locked only after getaddrinfo has returned. Were the mutex held during the look-up, the
        // waiting caller could not get it back at its deadline and would be stuck until the
        // look-up ended.
        std::lock_guard<std::mutex> guard(l->mutex);
        l->status = status;
        l->result = result;
        l->finished = true;
        l->done.notify_all();
    };
    // A numeric address needs no name server, so it is parsed on the calling thread. This must
    // come before the lock below, since `run` takes the same mutex.
    if (isNumericHost(host)) {
        run(lookup);
    } else {
        try {
            // Detached because nobody joins it: after a time-out the caller leaves and the thread
            // ends by itself.
            std::thread(run, lookup).detach();
        } catch (const std::system_error&) {
            error = "no thread for the name look-up";
            return IoResult::Error;
        }
    }
    std::unique_lock<std::mutex> guard(lookup->mutex);
    // The predicate covers a look-up that finished before the wait began, whose notification
    // nobody heard. A finished look-up counts even when the deadline has passed.
    if (!lookup->done.wait_until(guard, deadline, [&] { return lookup->finished; })) {
        error = "looking up \"" + host + "\" took longer than the time-out";
        return IoResult::Timeout;
    }
    if (lookup->status != 0 || !lookup->result) {
        error = "cannot resolve \"" + host + "\": " + ::gai_strerror(lookup->status);
        return IoResult::Error;
    }
    return IoResult::Ok;
}

// A non-blocking connect to one address, finished by the deadline.
IoResult connectAddress(const sockaddr* address, socklen_t length, int family,
                        Clock::time_point deadline, Socket& out, int& lastError) {
    // `out` is assigned only on success, so a failed attempt leaves the caller's socket as it was.
    // On success the socket stays non-blocking.
    Socket s(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.valid() || !setNonBlocking(s.fd())) {
        lastError = errno;
        return IoResult::Error;
    }
    // A connect may succeed at once, in which case the wait is skipped. EINPROGRESS means that it
    // goes on in the background; any other error is final for this address.
    if (::connect(s.fd(), address, length) != 0) {
        if (errno != EINPROGRESS) {
            lastError = errno;
            return IoResult::Closed;
        }
        IoResult waited = waitFor(s.fd(), POLLOUT, deadline);
        if (waited != IoResult::Ok) return waited;
        int soError = 0;
        socklen_t size = sizeof soError;
        // Ready for writing only means that the attempt is over. SO_ERROR tells how: a refused
        // port wakes the poll too and shows ECONNREFUSED here.
        if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &soError, &size) != 0 || soError != 0) {
            // A zero soError means that getsockopt itself failed, and then errno has the reason.
            lastError = soError ? soError : errno;
            return IoResult::Closed;
        }
    }
    out = std::move(s);
    return IoResult::Ok;
}

// Gives the numeric address without its port. The buffer starts empty, so an unknown family yields
// an empty string, and its IPv6 size also fits an IPv4 address.
std::string addressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    } else if (address.ss_family == AF_UNIX) {
        return "local";
    }
    return text;
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
    // Without this test a self-move would close the descriptor and then release -1, losing the
    // connection.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

// Passes ownership to the caller, who must close the descriptor; this object holds -1 from then
// on.
int Socket::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

// The field is reset so that a second close does nothing. The system reuses descriptor numbers,
// and closing a stale one could hit some other open file.
void Socket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Ends the traffic but keeps the descriptor open and owned, so its number cannot be reused while
// another thread is still waiting on it. Such a wait wakes up, and its read then sees the end of
// the stream.
void Socket::shutdown() const {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// A passed deadline gives 0, which makes poll() look once without waiting. With 2.3 ms left the
// cast gives 2 and the result is 3.
int millisecondsUntil(Clock::time_point deadline) {
    auto now = Clock::now();
    if (deadline <= now) return 0;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // Round up, so that a wait never ends before its deadline.
    ms += 1;
    // poll() takes an int. A longer wait is cut to INT_MAX and returns early, which waitFor and
    // acceptConnection make good by looping until the deadline.
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

IoResult connectTcp(const std::string& host, std::uint16_t port, Clock::time_point deadline,
                    Socket& out, std::string& error) {
    std::shared_ptr<Lookup> lookup;
    if (IoResult r = resolve(host, port, deadline, lookup, error); r != IoResult::Ok) return r;
    int lastError = 0;
    IoResult result = IoResult::Closed;
    // Addresses are tried in the order the resolver gave them, all against the one deadline.
    // `lastError` ends up with the latest recorded failure, which is the one the message reports.
    for (addrinfo* a = lookup->result; a; a = a->ai_next) {
        result = connectAddress(a->ai_addr, a->ai_addrlen, a->ai_family, deadline, out, lastError);
        if (result == IoResult::Ok) {
            // Sends small requests at once instead of holding them back to be merged with later
            // ones. A failure here costs only delay, so the result is not looked at.
            int on = 1;
            ::setsockopt(out.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return IoResult::Ok;
        }
        // The deadline is shared, so once it has passed nothing is left for the next address. If
        // the first of two addresses uses up 5 seconds out of 5, the second is not tried.
        if (result == IoResult::Timeout) break;
    }
    if (result == IoResult::Timeout)
        error = "no connection to " + host + ":" + std::to_string(port) + " within the time-out";
    else
        error = "cannot connect to " + host + ":" + std::to_string(port) + ": " +
                std::strerror(lastError ? lastError : ECONNREFUSED);
    return result == IoResult::Timeout ? IoResult::Timeout : IoResult::Closed;
}

IoResult connectLocal(const std::string& path, Clock::time_point deadline, Socket& out,
                      std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The last byte is kept for the terminating zero, which the zeroed structure provides. On
    // Linux, where sun_path has 108 bytes, a path of 107 characters passes and one of 108 is
    // refused.
    if (path.size() >= sizeof address.sun_path) {
        error = "the socket path \"" + path + "\" is too long";
        return IoResult::Error;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    int lastError = 0;
    IoResult r = connectAddress(reinterpret_cast<const sockaddr*>(&address), sizeof address,
                                AF_UNIX, deadline, out, lastError);
    if (r != IoResult::Ok)
        error = "cannot connect to " + path + ": " +
                (r == IoResult::Timeout ? std::string("time-out") : std::strerror(lastError));
    return r;
}

IoResult sendAll(int fd, std::string_view bytes, Clock::time_point deadline, std::size_t& sent) {
    // Kept up to date on every way out. RpcClient::call relies on it: a time-out with 0 bytes sent
    // leaves the stream usable, while one in mid-record does not.
    sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a signal that would end the
        // process. MSG_DONTWAIT keeps the deadline in force on sockets that are themselves
        // blocking, as those from acceptConnection are.
        ssize_t n =
            ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            // A send may take only part: if 60 of 100 bytes go out, the next round starts at byte
            // 60 with 40 left.
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (IoResult r = waitFor(fd, POLLOUT, deadline); r != IoResult::Ok) return r;
            continue;
        }
        // EBADF counts as Closed, so using a Socket that has been closed, whose descriptor is -1,
        // reads as a lost connection.
        return n < 0 && !connectionBroken(errno) && errno != EBADF ? IoResult::Error
                                                                   : IoResult::Closed;
    }
    return IoResult::Ok;
}

IoResult receiveSome(int fd, char* buffer, std::size_t max, Clock::time_point deadline,
                     std::size_t& got) {
    got = 0;
    // A receive of no bytes would return 0, which below means that the peer has closed.
    if (max == 0) return IoResult::Ok;
    for (;;) {
        // Tries before it waits, so data already there is returned without a poll, even after the
        // deadline. One successful receive ends the call, however little it brought.
        ssize_t n = ::recv(fd, buffer, max, MSG_DONTWAIT);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return IoResult::Ok;
        }
        if (n == 0) return IoResult::Closed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (IoResult r = waitFor(fd, POLLIN, deadline); r != IoResult::Ok) return r;
            continue;
        }
        return connectionBroken(errno) || errno == EBADF ? IoResult::Closed : IoResult::Error;
    }
}

IoResult awaitSome(int fd, char* buffer, std::size_t max, Clock::time_point deadline,
                   std::size_t& got) {
    got = 0;
    if (max == 0) return IoResult::Ok;
    // Waits first, which spares a receive bound to find nothing when the answer cannot be there
    // yet. Should the wake-up prove false, receiveSome waits on against the same deadline.
    if (IoResult r = waitFor(fd, POLLIN, deadline); r != IoResult::Ok) return r;
    return receiveSome(fd, buffer, max, deadline, got);
}

std::string peerAddress(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // An unconnected or closed descriptor gives an empty string, not an error.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return addressText(address);
}

std::string localAddress(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return addressText(address);
}

// Tells which port the system picked for a socket from listenTcp. 0 stands for a failure or for a
// family without ports.
std::uint16_t localPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

IoResult listenTcp(const std::string& address, Socket& out, std::string& error) {
    // The port stays zero, so bind() takes any free one. Both pointers look at this same storage,
    // and the family is filled in only once the text has parsed as that kind of address.
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        length = sizeof *v6;
    } else {
        error = "\"" + address + "\" is not a numeric address";
        return IoResult::Error;
    }
    Socket s(::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The calls stop at the first failure, so errno belongs to the step that failed.
    if (!s.valid() || ::bind(s.fd(), reinterpret_cast<const sockaddr*>(&storage), length) != 0 ||
        ::listen(s.fd(), 4) != 0) {
        error = "cannot listen on " + address + ": " + std::strerror(errno);
        return IoResult::Error;
    }
    out = std::move(s);
    return IoResult::Ok;
}

IoResult acceptConnection(int fd, Clock::time_point deadline, Socket& out) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Polls at least once even when the deadline has passed, so a connection already queued is
        // still accepted.
        int ready = ::poll(&p, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR) return IoResult::Error;
        if (ready > 0) {
            // On Linux, shutting down a listening socket raises POLLHUP, so this is how
            // Socket::shutdown from another thread ends the wait.
            if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return IoResult::Closed;
            int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                out = Socket(client);
                return IoResult::Ok;
            }
            // A client that gave up while queued, or a signal, is no fault of the listener; the
            // loop goes on until the deadline.
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) return IoResult::Error;
        }
        if (Clock::now() >= deadline) return IoResult::Timeout;
    }
}

}  // namespace rpc
