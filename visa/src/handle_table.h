// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The top layer: every object a VISA handle names (resource-manager sessions, instrument
// sessions, find lists, events) lives in one table. Operations look their object up here and
// dispatch to it; a closed or unknown handle is VI_ERROR_INV_OBJECT. Closing an object closes
// everything opened through it.
//
// Every VISA call starts with a look-up, so it is an index, one atomic add and a check, without
// the table's lock: a handle is a slot number in its low 16 bits and the slot's generation above
// them. The slots live in chunks that, once made, stay where they are until the process ends.
// Each slot has one atomic word: the generation of its object, whether the object is open, and
// how many calls hold it. A look-up counts itself in and gets the object only when generation and
// open state match; a close marks the slot closed under the table's lock, and whoever ends the
// last hold afterwards (the close itself, or a call that was still running) lets the table's
// reference go and frees the slot. So a look-up racing a close gets the object or nothing, and
// an object stays in memory while any call holds it. Insert and close take the table's lock.

#include <visa.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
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
    struct Slot;

  public:
    static HandleTable& instance() {
        static HandleTable* table = new HandleTable;  // outlives every session, see Registry
        return *table;
    }

    // An object held for the length of a call: it stays in memory until the Ref goes, even when
    // another thread closes it meanwhile. Empty for an unknown or closed handle.
    template <class T>
    class Ref {
      public:
        Ref() = default;
        Ref(Ref&& other) noexcept
            : slot_(std::exchange(other.slot_, nullptr)),
              object_(std::exchange(other.object_, nullptr)) {}
        Ref& operator=(Ref&& other) noexcept {
            Ref gone(std::move(*this));
            slot_ = std::exchange(other.slot_, nullptr);
            object_ = std::exchange(other.object_, nullptr);
            return *this;
        }
        ~Ref() {
            if (slot_) slot_->release();
        }
        explicit operator bool() const { return object_ != nullptr; }
        T* operator->() const { return object_; }
        T& operator*() const { return *object_; }

      private:
        friend class HandleTable;
        Slot* slot_ = nullptr;
        T* object_ = nullptr;
    };

    // Throws std::bad_alloc when every slot is taken.
    ViObject insert(std::shared_ptr<Object> object, ViObject owner);
    static Ref<Object> find(ViObject handle) {
        Ref<Object> held;
        held.slot_ = slotOf(handle);
        if (!held.slot_) return {};
        const std::uint64_t state = held.slot_->hold();
        if ((state & kIdentity) != openWord(handle)) return {};
        held.object_ = held.slot_->object.get();
        return held;
    }
    // Removes the object and, recursively, all it owns; false when the handle is unknown.
    // The removed objects are closed, owned ones first.
    bool close(ViObject handle);

    // Looks up an object of one kind: VI_ERROR_INV_OBJECT for an unknown handle,
    // VI_ERROR_NSUP_OPER for an object of another kind. The kind is in the slot's word, so that
    // the look-up a call makes is one test of that word.
    template <class T>
    static ViStatus get(ViObject handle, ObjectKind kind, Ref<T>& out) {
        out = Ref<T>();
        Slot* slot = slotOf(handle);
        if (!slot) return VI_ERROR_INV_OBJECT;
        const std::uint64_t state = slot->hold();
        if ((state & (kIdentity | kKinds)) != (openWord(handle) | kindBits(kind))) [[unlikely]] {
            slot->release();
            return (state & kIdentity) == openWord(handle) ? VI_ERROR_NSUP_OPER
                                                           : VI_ERROR_INV_OBJECT;
        }
        out.slot_ = slot;
        out.object_ = static_cast<T*>(slot->object.get());
        return VI_SUCCESS;
    }

  private:
    // A slot's word: the generation above kGenerationShift, then the two state bits, the kind of
    // the object last inserted, and the holds. A closing slot is no longer open and not yet free:
    // its object waits for the last hold to end.
    static constexpr int kGenerationShift = 32;
    static constexpr std::uint64_t kOpen = 1ull << 31;
    static constexpr std::uint64_t kClosing = 1ull << 30;
    static constexpr int kKindShift = 28;
    static constexpr std::uint64_t kKinds = 3ull << kKindShift;
    static constexpr std::uint64_t kHolds = (1ull << kKindShift) - 1;
    // What names an open object: its generation and the open bit.
    static constexpr std::uint64_t kIdentity = ~(kClosing | kKinds | kHolds);
    static_assert(static_cast<int>(ObjectKind::Event) <= 3, "a kind takes two bits of the word");

    static constexpr std::uint64_t openWord(ViObject handle) {
        return (std::uint64_t(handle >> kIndexBits) << kGenerationShift) | kOpen;
    }
    static constexpr std::uint64_t kindBits(ObjectKind kind) {
        return std::uint64_t(static_cast<unsigned>(kind)) << kKindShift;
    }

    struct Slot {
        // Counts a hold in; a look-up of a stale handle counts itself in too and goes again at
        // once. Returns the word as it was.
        std::uint64_t hold() { return state.fetch_add(1, std::memory_order_acquire); }
        void release() {
            if (state.fetch_sub(1, std::memory_order_acq_rel) & kClosing) [[unlikely]]
                retire(*this);
        }

        std::atomic<std::uint64_t> state{0};
        // Written by insert and by the one that retires the slot, when nobody else can read it.
        std::shared_ptr<Object> object;
        std::uint32_t index = 0;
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
    // The slot a handle's index names, or null when no slot of that index was ever made.
    static Slot* slotOf(ViObject handle) {
        const std::uint32_t index = handle & kIndexMask;
        Slot* chunk = chunks_[index / kChunkSize].load(std::memory_order_acquire);
        return chunk ? &chunk[index % kChunkSize] : nullptr;
    }
    static Slot& slot(std::uint32_t index) {
        return chunks_[index / kChunkSize].load(std::memory_order_relaxed)[index % kChunkSize];
    }
    // The slot whose open object has this handle, or null; under mutex_, which every change of
    // the open state takes.
    Slot* openSlot(ViObject handle) const;
    // Frees a closing slot once no hold is left; exactly one caller does it. `retire` is the same
    // out of line, so that ending a hold stays a few instructions inline.
    void retireIfUnheld(Slot& slot);
    static void retire(Slot& slot);

    // Static, so that a look-up needs no instance: the chunks are made under mutex_.
    static inline constinit std::array<std::atomic<Slot*>, kChunks> chunks_{};
    std::mutex mutex_;
    std::uint32_t used_ = 0;           // slots ever handed out: 0 .. used_ - 1
    std::deque<std::uint32_t> freed_;  // retired slots, oldest first
    std::vector<std::uint32_t> live_;  // indices of the slots that hold an open object
};

}  // namespace visa
