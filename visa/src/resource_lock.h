// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The VISA lock of one resource, shared by every session of the process that opened it:
// exclusive locks (one session, nested) and shared locks (every session that presents the key,
// each nested). Sessions are known by their handles.

#include <visa.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace visa {

class ResourceLock {
  public:
    // viLock: waits up to `timeoutMs` for the lock. `requestedKey` may be null; `grantedKey`
    // receives the shared lock's key (empty for an exclusive lock).
    ViStatus lock(ViSession session, ViAccessMode type, ViUInt32 timeoutMs,
                  const char* requestedKey, std::string& grantedKey);
    // viUnlock: releases one level, exclusive before shared.
    ViStatus unlock(ViSession session);
    // Drops every lock of a closing session.
    void release(ViSession session);
    // Whether `session` holds the exclusive lock.
    bool holdsExclusive(ViSession session) const;
    // Whether `session` may do I/O now (no other session holds a lock that excludes it).
    bool allows(ViSession session) const {
        return !held_.load(std::memory_order_acquire) || allowsWhileHeld(session);
    }
    // VI_NO_LOCK, VI_EXCLUSIVE_LOCK or VI_SHARED_LOCK.
    ViAccessMode state() const;

  private:
    bool allowsWhileHeld(ViSession session) const;
    bool grantable(ViSession session, ViAccessMode type, const std::string& key) const;
    // Publishes whether any session holds a lock; called with the mutex held after each change.
    void noteHolders();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    ViSession exclusiveOwner_ = VI_NULL;
    unsigned exclusiveCount_ = 0;
    std::map<ViSession, unsigned> sharedHolders_;
    std::string sharedKey_;
    unsigned keySerial_ = 0;
    // Whether any lock is held, readable without the mutex: every I/O call asks allows(), and
    // while nobody locks the resource the answer needs no lock of its own.
    std::atomic<bool> held_{false};
};

}  // namespace visa
