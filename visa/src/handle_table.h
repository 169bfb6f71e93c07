// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The top layer: every object a VISA handle names (resource-manager sessions, instrument
// sessions, find lists, events) lives in one table. Operations look their object up here and
// dispatch to it; a closed or unknown handle is VI_ERROR_INV_OBJECT. Closing an object closes
// everything opened through it. The table has its own lock, held only for look-up and change.

#include <visa.h>

#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace visa {

enum class ObjectKind { ResourceManager, Session, FindList, Event };

class Object {
  public:
    explicit Object(ObjectKind kind) : kind_(kind) {}
    virtual ~Object() = default;
    ObjectKind kind() const { return kind_; }
    ViObject handle() const { return handle_; }
    // The object it was opened through (VI_NULL for a resource manager).
    ViObject owner() const { return owner_; }
    // Called once, after the object has left the table, without the table's lock.
    virtual void close() {}

  private:
    friend class HandleTable;
    ObjectKind kind_;
    ViObject handle_ = VI_NULL;
    ViObject owner_ = VI_NULL;
};

class HandleTable {
  public:
    static HandleTable& instance();

    ViObject insert(std::shared_ptr<Object> object, ViObject owner);
    std::shared_ptr<Object> find(ViObject handle) const;
    // Removes the object and, recursively, all it owns; false when the handle is unknown.
    // The removed objects are closed, owned ones first.
    bool close(ViObject handle);

    // Looks up an object of one kind: VI_ERROR_INV_OBJECT for an unknown handle,
    // VI_ERROR_NSUP_OPER for an object of another kind.
    template <class T>
    ViStatus get(ViObject handle, ObjectKind kind, std::shared_ptr<T>& out) const {
        auto object = find(handle);
        if (!object) return VI_ERROR_INV_OBJECT;
        if (object->kind() != kind) return VI_ERROR_NSUP_OPER;
        out = std::static_pointer_cast<T>(std::move(object));
        return VI_SUCCESS;
    }

  private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<ViObject, std::shared_ptr<Object>> objects_;
    ViObject next_ = 1;
};

}  // namespace visa
