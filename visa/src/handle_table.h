// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The top layer: every object a VISA handle names (resource-manager sessions, instrument
// sessions, find lists, events) lives in one table. Operations look their object up here and
// dispatch to it; a closed or unknown handle is VI_ERROR_INV_OBJECT. Closing an object closes
// everything opened through it.
//
// Every VISA call starts with a look-up, so it is an index and a check, without the table's lock:
// a handle is a slot number in its low 16 bits and the slot's generation above them. The slots
// live in chunks that, once made, stay where they are until the process ends; each slot holds its
// object in an atomic shared pointer, so a look-up racing a close gets the object or nothing.
// Insert and close take the table's lock.

#include <visa.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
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

    // Throws std::bad_alloc when every slot is taken.
    ViObject insert(std::shared_ptr<Object> object, ViObject owner);
    std::shared_ptr<Object> find(ViObject handle) const {
        const std::uint32_t index = handle & kIndexMask;
        const Slot* chunk = chunks_[index / kChunkSize].load(std::memory_order_acquire);
        if (!chunk) return nullptr;
        std::shared_ptr<Object> object = chunk[index % kChunkSize].object.load();
        if (!object || object->handle_ != handle) return nullptr;
        return object;
    }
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
    struct Slot {
        std::atomic<std::shared_ptr<Object>> object;
        std::uint32_t generation = 0;  // of the handle last given out; guarded by mutex_
    };
    static constexpr int kIndexBits = 16;
    static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
    static constexpr std::uint32_t kGenerations = 1u << (32 - kIndexBits);
    static constexpr std::uint32_t kChunkSize = 1024;
    static constexpr std::uint32_t kChunks = (kIndexMask + 1) / kChunkSize;
    // A freed slot waits until this many others have been freed after it, so that a closed
    // handle does not come back soon: only after this many closes times the generations.
    static constexpr std::size_t kReuseAfter = 1024;

    std::uint32_t takeSlot();  // under mutex_
    Slot& slot(std::uint32_t index) const {
        return chunks_[index / kChunkSize].load(std::memory_order_relaxed)[index % kChunkSize];
    }

    std::mutex mutex_;
    std::array<std::atomic<Slot*>, kChunks> chunks_{};
    std::uint32_t used_ = 0;           // slots ever handed out: 0 .. used_ - 1
    std::deque<std::uint32_t> freed_;  // closed slots, oldest first
    std::vector<std::uint32_t> live_;  // indices of the slots that hold an object
};

}  // namespace visa
