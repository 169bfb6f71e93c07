// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Opening and closing sessions over and over holds on to no memory.
#include <malloc.h>

#include "simulated_instrument.h"

namespace driver_test {
namespace {

std::size_t heapInUse() { return mallinfo2().uordblks; }

ViStatus initAndClose(int cycles) {
    for (int i = 0; i < cycles; ++i) {
        ViSession session = VI_NULL;
        const ViStatus opened = kprx4160_init("VXI0::24::INSTR", VI_FALSE, VI_FALSE, &session);
        if (opened < VI_SUCCESS) return opened;
        const ViStatus closed = kprx4160_close(session);
        if (closed < VI_SUCCESS) return closed;
    }
    return VI_SUCCESS;
}

TEST(SessionMemory, TwentyThousandInitCloseCyclesLeaveTheHeapFlat) {
    ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
    ASSERT_EQ(initAndClose(1000), VI_SUCCESS);  // the library's own tables settle first
    const std::size_t before = heapInUse();
    ASSERT_EQ(initAndClose(20000), VI_SUCCESS);
    const std::size_t after = heapInUse();
    // A resource manager left open per cycle holds a few hundred bytes: megabytes here.
    EXPECT_LT(after > before ? after - before : 0, std::size_t{64 * 1024})
        << "before " << before << " after " << after;
}

}  // namespace
}  // namespace driver_test
