// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "handle_table.h"

#include <algorithm>
#include <new>

namespace visa {

// Runs under mutex_. A freed slot is reused once more than kReuseAfter are queued, or earlier when
// all 65536 indices have been handed out; otherwise an unused index is taken.
std::uint32_t HandleTable::takeSlot() {
    if (freed_.size() > kReuseAfter || (used_ > kIndexMask && !freed_.empty())) {
        std::uint32_t index = freed_.front();
        freed_.pop_front();
        return index;
    }
    if (used_ > kIndexMask) throw std::bad_alloc();
    std::uint32_t index = used_;
    if (index % kChunkSize == 0) {
        Slot* chunk = new Slot[kChunkSize];
        for (std::uint32_t i = 0; i < kChunkSize; ++i) chunk[i].index = index + i;
        // The indices are filled in before this release store, which pairs with the acquire load
        // in slotOf. Index 2048 makes chunk 2, for slots 2048 to 3071.
        chunks_[index / kChunkSize].store(chunk, std::memory_order_release);
    }
    ++used_;
    return index;
}

ViObject HandleTable::insert(std::shared_ptr<Object> object, ViObject owner) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Reserved first, so that the push_back below cannot throw once the slot is open.
    live_.reserve(live_.size() + 1);
    std::uint32_t index = takeSlot();
    Slot& s = slot(index);
    std::uint64_t state = s.state.load(std::memory_order_relaxed);
    // Generation 0 is never used, so no handle is VI_NULL.
    auto generation = static_cast<std::uint32_t>(state >> kGenerationShift);
    // Generation 65535 wraps to 1. Slot 5 last used at generation 1 now gives handle 0x20005.
    generation = generation + 1 < kGenerations ? generation + 1 : 1;
    ViObject handle = (generation << kIndexBits) | index;
    object->handle_ = handle;
    object->owner_ = owner;
    s.object = std::move(object);
    // Holds counted now are look-ups of stale handles, each about to go again.
    std::uint64_t open = openWord(handle) | kindBits(s.object->kind());
    // The release order publishes the object to a look-up whose hold reads this word.
    while (!s.state.compare_exchange_weak(state, open | (state & kHolds), std::memory_order_release,
                                          std::memory_order_relaxed)) {}
    live_.push_back(index);
    return handle;
}

HandleTable::Slot* HandleTable::openSlot(ViObject handle) const {
    const std::uint32_t index = handle & kIndexMask;
    // Keeps slot() from indexing a chunk that was never made.
    if (index >= used_) return nullptr;
    Slot& s = slot(index);
    std::uint64_t state = s.state.load(std::memory_order_relaxed);
    return (state & kIdentity) == openWord(handle) ? &s : nullptr;
}

bool HandleTable::close(ViObject handle) {
    std::vector<std::shared_ptr<Object>> removed;
    std::vector<Slot*> closing;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        Slot* first = openSlot(handle);
        if (!first) return false;
        removed.push_back(first->object);
        // Owned objects, breadth first; each round looks for children of the ones just removed.
        for (std::size_t i = 0; i < removed.size(); ++i) {
            ViObject parent = removed[i]->handle();
            for (std::uint32_t index : live_) {
                const std::shared_ptr<Object>& child = slot(index).object;
                if (child->owner() == parent) removed.push_back(child);
            }
        }
        // Reserved before any slot changes state, so the push_back in the loop cannot throw
        // halfway.
        closing.reserve(removed.size());
        for (const auto& r : removed) {
            std::uint32_t index = r->handle() & kIndexMask;
            Slot& s = slot(index);
            // The close holds the slot like a call, and lets it go below like one.
            s.hold();
            // Flips open to closing in one step and leaves the hold count alone.
            s.state.fetch_xor(kOpen | kClosing, std::memory_order_acq_rel);
            live_.erase(std::find(live_.begin(), live_.end(), index));
            closing.push_back(&s);
        }
    }
    // Outside the guard's scope, because a last release takes mutex_ again in retireIfUnheld.
    for (Slot* s : closing) s->release();
    // Parents precede their children in the list, so walking it backwards closes owned objects
    // first. Other calls may still hold an object here.
    for (auto r = removed.rbegin(); r != removed.rend(); ++r) (*r)->close();
    return true;
}

void HandleTable::retire(Slot& s) { instance().retireIfUnheld(s); }

void HandleTable::retireIfUnheld(Slot& s) {
    std::uint64_t state = s.state.load(std::memory_order_acquire);
    while ((state & kClosing) && (state & kHolds) == 0) {
        // Clearing kClosing picks the single caller that frees the slot. If a stale look-up counts
        // itself in first, the exchange fails and that look-up's release retires the slot instead.
        if (s.state.compare_exchange_weak(state, state & ~kClosing, std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
            // Declared before the guard, so it is destroyed after the unlock and an object's
            // destructor never runs under mutex_.
            std::shared_ptr<Object> last = std::move(s.object);
            std::lock_guard<std::mutex> guard(mutex_);
            freed_.push_back(s.index);
            return;
        }
    }
}

}  // namespace visa
