// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// One measured path: what is timed (run) and what has to happen before each run without being
// timed (prepare, say refilling the reading FIFO that the run empties). The same works are timed
// by Google Benchmark (rx_bench) and counted in instructions under callgrind (rx_probe), so
// both figures measure exactly the same code.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rxbench {

class Work {
  public:
    virtual ~Work() = default;
    virtual bool needsPrepare() const { return false; }
    virtual void prepare() {}
    virtual void run() = 0;
};

struct WorkSpec {
    std::string name;    // "group/path", e.g. "driver/setter"
    std::int64_t items;  // readings or messages one run handles, for the per-item figures
    std::function<std::unique_ptr<Work>()> make;
};

// The works of each file, and all of them.
std::vector<WorkSpec> operationWorks();
std::vector<WorkSpec> readingWorks();
std::vector<WorkSpec> fifoWorks();
std::vector<WorkSpec> refreshWorks();
std::vector<WorkSpec> plotWorks();
std::vector<WorkSpec> callWorks();
std::vector<WorkSpec> allWorks();

// Keeps the compiler from dropping a result nobody reads.
template <typename T>
inline void keep(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

}  // namespace rxbench
