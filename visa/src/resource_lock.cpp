// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "resource_lock.h"

#include "transport.h"

#include <cstring>

namespace visa {

// Called with mutex_ held, as the condition lock() waits for. A session's own locks do not block
// its exclusive request: the only shared holder may add an exclusive lock, but with a second
// shared holder it has to wait.
bool ResourceLock::grantable(ViSession session, ViAccessMode type, const std::string& key) const {
    if (exclusiveCount_ > 0 && exclusiveOwner_ != session) return false;
    if (type == VI_EXCLUSIVE_LOCK) {
        for (const auto& entry : sharedHolders_)
            if (entry.first != session) return false;
        return true;
    }
    // Without a key a session may only start a new shared lock or nest its own.
    if (key.empty()) return sharedHolders_.empty() || sharedHolders_.count(session) > 0;
    // A given key must equal the current one even for a session that already holds the shared
    // lock, so nesting with a different key is not granted.
    return sharedHolders_.empty() || key == sharedKey_;
}

ViStatus ResourceLock::lock(ViSession session, ViAccessMode type, ViUInt32 timeoutMs,
                            const char* requestedKey, std::string& grantedKey) {
    grantedKey.clear();
    if (type != VI_EXCLUSIVE_LOCK && type != VI_SHARED_LOCK) return VI_ERROR_INV_LOCK_TYPE;
    std::string key;
    if (type == VI_SHARED_LOCK && requestedKey) {
        // The key must fit a buffer of VI_FIND_BUFLEN characters together with its terminator.
        if (std::strlen(requestedKey) >= VI_FIND_BUFLEN) return VI_ERROR_INV_ACCESS_KEY;
        key = requestedKey;
    }

    std::unique_lock<std::mutex> guard(mutex_);
    auto deadline = deadlineAfter(timeoutMs);
    // The condition is tested before any sleep, so a free lock is granted even with a zero
    // timeout. The mutex is released while waiting, which lets unlock() and release() in.
    if (!changed_.wait_until(guard, deadline, [&] { return grantable(session, type, key); })) {
        // With no exclusive lock in place, a shared request that brings a key can only have failed
        // because the key differs from sharedKey_, so the key is reported rather than the timeout.
        if (type == VI_SHARED_LOCK && !key.empty() && exclusiveCount_ == 0)
            return VI_ERROR_INV_ACCESS_KEY;
        return timeoutMs == VI_TMO_IMMEDIATE ? VI_ERROR_RSRC_LOCKED : VI_ERROR_TMO;
    }
    if (type == VI_EXCLUSIVE_LOCK) {
        exclusiveOwner_ = session;
        const bool nested = ++exclusiveCount_ > 1;
        noteHolders();
        return nested ? VI_SUCCESS_NESTED_EXCLUSIVE : VI_SUCCESS;
    }
    // The first shared holder fixes the key for all who join later. Without a requested key one is
    // made from the serial number, "rxvisa-shared-1" the first time.
    if (sharedHolders_.empty())
        sharedKey_ = key.empty() ? "rxvisa-shared-" + std::to_string(++keySerial_) : key;
    grantedKey = sharedKey_;
    const bool nested = ++sharedHolders_[session] > 1;
    noteHolders();
    return nested ? VI_SUCCESS_NESTED_SHARED : VI_SUCCESS;
}

// A session holding one exclusive and one shared level gives up the exclusive one first and gets
// VI_SUCCESS_NESTED_SHARED; the second call returns VI_SUCCESS and a third VI_ERROR_SESN_NLOCKED.
ViStatus ResourceLock::unlock(ViSession session) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto shared = sharedHolders_.find(session);
    if (exclusiveCount_ > 0 && exclusiveOwner_ == session) {
        if (--exclusiveCount_ == 0) exclusiveOwner_ = VI_NULL;
    } else if (shared != sharedHolders_.end()) {
        if (--shared->second == 0) {
            sharedHolders_.erase(shared);
            if (sharedHolders_.empty()) sharedKey_.clear();
        }
    } else {
        return VI_ERROR_SESN_NLOCKED;
    }
    noteHolders();
    // Waiters want different kinds of lock, so all are woken and each tests its own condition
    // again.
    changed_.notify_all();
    if (exclusiveCount_ > 0 && exclusiveOwner_ == session) return VI_SUCCESS_NESTED_EXCLUSIVE;
    if (sharedHolders_.count(session)) return VI_SUCCESS_NESTED_SHARED;
    return VI_SUCCESS;
}

// Drops all nesting levels at once, and is harmless for a session that holds nothing.
void ResourceLock::release(ViSession session) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (exclusiveOwner_ == session) {
        exclusiveOwner_ = VI_NULL;
        exclusiveCount_ = 0;
    }
    if (sharedHolders_.erase(session) && sharedHolders_.empty()) sharedKey_.clear();
    noteHolders();
    changed_.notify_all();
}

// The release store pairs with the acquire load in allows(). A change to the holders without this
// call would leave allows() answering from a stale flag.
void ResourceLock::noteHolders() {
    held_.store(exclusiveCount_ > 0 || !sharedHolders_.empty(), std::memory_order_release);
}

bool ResourceLock::holdsExclusive(ViSession session) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return exclusiveCount_ > 0 && exclusiveOwner_ == session;
}

// Decides again under the mutex, since the lock may have been given up after held_ was read; with
// no holder left the answer is yes.
bool ResourceLock::allowsWhileHeld(ViSession session) const {
    std::lock_guard<std::mutex> guard(mutex_);
    if (exclusiveCount_ > 0) return exclusiveOwner_ == session;
    return sharedHolders_.empty() || sharedHolders_.count(session) > 0;
}

// An exclusive lock hides shared ones held at the same time.
ViAccessMode ResourceLock::state() const {
    std::lock_guard<std::mutex> guard(mutex_);
    if (exclusiveCount_ > 0) return VI_EXCLUSIVE_LOCK;
    return sharedHolders_.empty() ? VI_NO_LOCK : VI_SHARED_LOCK;
}

}  // namespace visa
