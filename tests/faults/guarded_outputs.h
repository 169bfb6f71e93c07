// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Output buffers for a call into the driver, each with guard bytes on both sides, so that a write
// past a caller's buffer shows however small it is. Under AddressSanitizer the guards are also
// poisoned, so the sanitizer stops at the very store that overruns.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace faults {

class GuardedOutputs {
  public:
    GuardedOutputs() = default;
    GuardedOutputs(const GuardedOutputs&) = delete;
    GuardedOutputs& operator=(const GuardedOutputs&) = delete;
    ~GuardedOutputs();

    // Room for `count` values of T (their bytes preset to a pattern, so nothing reads as zero by
    // luck); valid until the outputs are destroyed.
    template <class T>
    T* array(std::size_t count, const char* what) {
        return static_cast<T*>(allocate(count * sizeof(T), what));
    }
    template <class T>
    T* one(const char* what) {
        return array<T>(1, what);
    }
    char* text(std::size_t size, const char* what) { return array<char>(size, what); }

    // The outputs whose guards were written, one line each; empty when every guard is whole.
    std::vector<std::string> damaged() const;

  private:
    struct Region {
        std::unique_ptr<unsigned char[]> storage;
        std::size_t size;
        std::size_t padded;  // the size rounded up to the guard's alignment
        std::string what;
    };
    void* allocate(std::size_t size, const char* what);

    std::vector<Region> regions_;
};

}  // namespace faults
