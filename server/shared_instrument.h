// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// One simulated instrument as the server's clients share it. The device has a single input
// buffer and a single output queue, so the server keeps each client's message exchange whole:
// one client at a time owns the exchange, from the program message until its response has been
// taken out of the device. Between two calls of a VXI-11 link (a write, then the read of its
// reply) the exchange stays the link's, but only for a while: a hold that has run out is taken
// over by the next client that asks, and the reply left in the device is discarded, never
// handed to anyone else. On top of that a VXI-11 link may hold the device lock, which keeps
// every other client out until it is released; a raw socket has no lock of its own and waits.
//
// Clients are known by a number the server gives each connection and each VXI-11 link.

#include <sim/device.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace sim::server {

using Clock = std::chrono::steady_clock;
using ClientId = std::uint64_t;

// A number no other connection or link of this process has (never 0).
ClientId newClientId();

class SharedInstrument {
  public:
    SharedInstrument(std::string deviceName, std::string resourceName,
                     std::shared_ptr<sim::Device> device);

    const std::string& deviceName() const { return deviceName_; }      // "inst0"
    const std::string& resourceName() const { return resourceName_; }  // "VXI0::24::INSTR"
    sim::Device& device() { return *device_; }

    enum class Wait { Granted, Locked, Timeout, Stopped };

    // Takes the exchange for `client`, waiting while another client's lock stands (until
    // `lockDeadline`, then Locked) and while another client owns the exchange (until
    // `exchangeDeadline`, then Timeout). Granted at once when `client` already owns it.
    Wait acquire(ClientId client, Clock::time_point lockDeadline,
                 Clock::time_point exchangeDeadline);
    // A raw socket's exchange: `work` runs with the exchange owned by `client`; it returns true
    // when the exchange is given up after it, having taken the whole response out of the device
    // (false keeps it, when its response could not be sent). A client that comes while
    // another's exchange runs leaves its work in a queue; the thread that runs an exchange runs
    // the queued ones after it, in turn, a bounded batch, before it goes back to its own client.
    // So the instrument passes from one exchange to the next without waiting each time for a
    // sleeping thread to wake, and the clients' threads only receive and send. Waits as long as
    // the instrument is locked or held by another client: Granted once `work` has run, Stopped.
    Wait exchange(ClientId client, const std::function<bool()>& work);
    // Keeps the exchange for `client` between its calls until `until`; after that another
    // client may take it over.
    void holdExchange(ClientId client, Clock::time_point until);
    // Gives the exchange up; a reply still in the device is discarded first.
    void releaseExchange(ClientId client);
    bool ownsExchange(ClientId client) const;

    // A device clear for everyone: the device forgets its messages, a held exchange is free
    // again, and waits that watch clears() end.
    void clear();
    // Counts the clears, so that a wait can tell one happened since it began.
    std::uint64_t clears() const;
    // Waits until a clear after `seen`, a stop, or `until`; true when one of the first two came.
    bool waitForClear(std::uint64_t seen, Clock::time_point until);

    // Whether another client holds the lock, for operations that need the lock but not the
    // exchange (status byte, trigger, clear); waits until `deadline` for it to go.
    Wait waitUnlocked(ClientId client, Clock::time_point deadline);

    // The VXI-11 device lock. lock() is Granted also when `client` holds it already.
    Wait lock(ClientId client, Clock::time_point deadline);
    bool unlock(ClientId client);  // false: `client` did not hold it

    // Everything `client` held goes: its connection or link is gone.
    void release(ClientId client);

    // Ends every wait (the server is stopping); waits from now on return Stopped.
    void stop();
    bool stopping() const;

  private:
    // A raw socket's exchange waiting for the instrument. It lives on its client's thread, which
    // sleeps on `state` until the exchange has run (kDone) or it is nudged to look again.
    struct Errand {
        static constexpr std::uint32_t kDone = 1;
        static constexpr std::uint32_t kSleeping = 2;  // the thread sleeps: a change must wake it
        static constexpr std::uint32_t kNudge = 4;     // added for each "look again"

        ClientId client = 0;
        const std::function<bool()>* work = nullptr;
        Errand* next = nullptr;  // in the inbox, then in the queue
        // When its thread will look again by itself, if it is first (under mutex_).
        Clock::time_point looksAt = Clock::time_point::max();
        std::atomic<std::uint32_t> state{0};
    };
    // How many exchanges one thread runs in a row before it hands the queue over.
    static constexpr int kBatch = 64;

    bool lockedByOther(ClientId client) const { return lockOwner_ != 0 && lockOwner_ != client; }
    bool mayTake(ClientId client) const {
        return !lockedByOther(client) &&
               (exchangeOwner_ == 0 || exchangeOwner_ == client || heldUntil_ <= Clock::now());
    }
    // Takes the exchange for `client`, for which mayTake holds; a reply that a run-out hold left
    // in the device goes first. Releases `guard` meanwhile.
    void take(std::unique_lock<std::mutex>& guard, ClientId client);

    // The queue of errands. An arriving one goes to the inbox without mutex_; the inbox is moved
    // to the end of the queue, under mutex_, by whoever looks at the queue.
    void post(Errand& errand);
    void drainInbox();  // under mutex_, as all that follows
    void unlink(Errand& errand);
    // Runs queued exchanges in turn, up to a batch, on the thread that took serving_; gives
    // serving_ up at the end.
    void serveQueue(std::unique_lock<std::mutex>& guard, const Errand& mine);
    // When the first errand's thread, waiting for the instrument, has to look again by itself:
    // at the end of another client's hold, unless a lock or a thread serving the queue stands.
    Clock::time_point firstLooksAt(const Errand& first) const;
    // Sleeps until the errand has run, is nudged, or `until`.
    static void await(Errand& errand, std::uint32_t seen, Clock::time_point until);
    static void nudge(Errand& errand);
    // Wakes the first queued errand (every one when the server stops) to look again.
    void wakeErrands();
    // Empties the device of a response nobody will read; the caller owns the exchange.
    void discardResponse();
    void passOnWakeUp();

    std::string deviceName_;
    std::string resourceName_;
    std::shared_ptr<sim::Device> device_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Waiters for the exchange have their own condition: a free exchange wakes one of them, not
    // every thread of every client, which would all contend for mutex_ only to wait again.
    std::condition_variable exchangeFree_;
    unsigned exchangeWaiters_ = 0;
    // Raw sockets' exchanges waiting: the inbox, newest first, and the queue, oldest first.
    std::atomic<Errand*> inbox_{nullptr};
    Errand* first_ = nullptr;
    Errand* last_ = nullptr;
    // A thread runs queued exchanges; taken without mutex_ by an arriving errand that finds
    // nobody at it.
    std::atomic<bool> serving_{false};
    ClientId exchangeOwner_ = 0;
    // Until when a held exchange is kept; max() while its owner is in a call.
    Clock::time_point heldUntil_ = Clock::time_point::max();
    std::uint64_t clears_ = 0;
    ClientId lockOwner_ = 0;
    std::atomic<bool> stopping_{false};  // read without mutex_ on every response read
};

}  // namespace sim::server
