// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "handle_table.h"

#include <algorithm>
#include <new>

namespace visa {

HandleTable& HandleTable::instance() {
    static HandleTable* table = new HandleTable;  // outlives every session, see Registry
    return *table;
}

std::uint32_t HandleTable::takeSlot() {
    if (freed_.size() > kReuseAfter || (used_ > kIndexMask && !freed_.empty())) {
        std::uint32_t index = freed_.front();
        freed_.pop_front();
        return index;
    }
    if (used_ > kIndexMask) throw std::bad_alloc();
    std::uint32_t index = used_;
    if (index % kChunkSize == 0)
        chunks_[index / kChunkSize].store(new Slot[kChunkSize], std::memory_order_release);
    ++used_;
    return index;
}

ViObject HandleTable::insert(std::shared_ptr<Object> object, ViObject owner) {
    std::lock_guard<std::mutex> guard(mutex_);
    live_.reserve(live_.size() + 1);
    std::uint32_t index = takeSlot();
    Slot& s = slot(index);
    // Generation 0 is never used, so no handle is VI_NULL.
    s.generation = s.generation + 1 < kGenerations ? s.generation + 1 : 1;
    ViObject handle = (s.generation << kIndexBits) | index;
    object->handle_ = handle;
    object->owner_ = owner;
    s.object.store(std::move(object));
    live_.push_back(index);
    return handle;
}

bool HandleTable::close(ViObject handle) {
    std::vector<std::shared_ptr<Object>> removed;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto object = find(handle);
        if (!object) return false;
        removed.push_back(std::move(object));
        // Owned objects, breadth first; each round looks for children of the ones just removed.
        for (std::size_t i = 0; i < removed.size(); ++i) {
            ViObject parent = removed[i]->handle();
            for (std::uint32_t index : live_) {
                auto child = slot(index).object.load();
                if (child && child->owner() == parent) removed.push_back(std::move(child));
            }
        }
        for (const auto& r : removed) {
            std::uint32_t index = r->handle() & kIndexMask;
            slot(index).object.store(nullptr);
            live_.erase(std::find(live_.begin(), live_.end(), index));
            freed_.push_back(index);
        }
    }
    for (auto r = removed.rbegin(); r != removed.rend(); ++r) (*r)->close();
    return true;
}

}  // namespace visa
