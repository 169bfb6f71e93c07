// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "guarded_outputs.h"

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define RX_GUARDS_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RX_GUARDS_POISONED 1
#endif
#endif

#if defined(RX_GUARDS_POISONED)
#include <sanitizer/asan_interface.h>
#define RX_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define RX_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define RX_POISON(address, size) ((void)(address), (void)(size))
#define RX_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace faults {
namespace {

// A multiple of the sanitizer's 8-byte granule and of every output type's alignment.
constexpr std::size_t kGuardSize = 64;
constexpr unsigned char kGuardByte = 0xA5;
constexpr unsigned char kFillByte = 0x5A;

bool whole(const unsigned char* guard, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (guard[i] != kGuardByte) return false;
    }
    return true;
}

}  // namespace

GuardedOutputs::~GuardedOutputs() {
    for (Region& region : regions_)
        RX_UNPOISON(region.storage.get(), region.padded + 2 * kGuardSize);
}

void* GuardedOutputs::allocate(std::size_t size, const char* what) {
    // The payload is rounded up to the granule, so that the guard after it starts on one; the
    // padding counts as guard too.
    const std::size_t padded = (size + 7) / 8 * 8;
    Region region{std::make_unique<unsigned char[]>(padded + 2 * kGuardSize), size, padded, what};
    unsigned char* base = region.storage.get();
    std::memset(base, kGuardByte, padded + 2 * kGuardSize);
    std::memset(base + kGuardSize, kFillByte, size);
    RX_POISON(base, kGuardSize);
    RX_POISON(base + kGuardSize + size, padded - size + kGuardSize);
    regions_.push_back(std::move(region));
    return base + kGuardSize;
}

std::vector<std::string> GuardedOutputs::damaged() const {
    std::vector<std::string> found;
    for (const Region& region : regions_) {
        unsigned char* base = region.storage.get();
        RX_UNPOISON(base, region.padded + 2 * kGuardSize);
        if (!whole(base, kGuardSize)) found.push_back(region.what + ": written before its start");
        const std::size_t after = region.padded - region.size + kGuardSize;
        if (!whole(base + kGuardSize + region.size, after))
            found.push_back(region.what + ": written past its end");
    }
    return found;
}

}  // namespace faults
