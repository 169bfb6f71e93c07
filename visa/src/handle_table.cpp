// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "handle_table.h"

#include <mutex>

namespace visa {

HandleTable& HandleTable::instance() {
    static HandleTable* table = new HandleTable;  // outlives every session, see Registry
    return *table;
}

ViObject HandleTable::insert(std::shared_ptr<Object> object, ViObject owner) {
    std::unique_lock<std::shared_mutex> guard(mutex_);
    // Handles are not reused until the 32-bit counter wraps, so a stale handle stays invalid.
    while (next_ == VI_NULL || objects_.count(next_)) ++next_;
    ViObject handle = next_++;
    object->handle_ = handle;
    object->owner_ = owner;
    objects_.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<Object> HandleTable::find(ViObject handle) const {
    std::shared_lock<std::shared_mutex> guard(mutex_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second;
}

bool HandleTable::close(ViObject handle) {
    std::vector<std::shared_ptr<Object>> removed;
    {
        std::unique_lock<std::shared_mutex> guard(mutex_);
        auto it = objects_.find(handle);
        if (it == objects_.end()) return false;
        removed.push_back(it->second);
        objects_.erase(it);
        // Owned objects, breadth first; each round looks for children of the ones just removed.
        for (std::size_t i = 0; i < removed.size(); ++i) {
            ViObject parent = removed[i]->handle();
            for (auto child = objects_.begin(); child != objects_.end();) {
                if (child->second->owner() == parent) {
                    removed.push_back(child->second);
                    child = objects_.erase(child);
                } else {
                    ++child;
                }
            }
        }
    }
    for (auto r = removed.rbegin(); r != removed.rend(); ++r) (*r)->close();
    return true;
}

}  // namespace visa
