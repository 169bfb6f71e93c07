// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A driver session to the simulated RX4160A of the built-in VXI system (VXI0::24::INSTR), opened
// with identification check and reset as a program would, and the simulator's own controls for
// what a test sets at the instrument's inputs.

#include <gtest/gtest.h>
#include <visa.h>

#include <memory>
#include <string>

#include "kprx4160_internal.h"
#include "rxvisa/testdevice.h"
#include "sim/rx4160.h"

namespace driver_test {

class SimulatedInstrument : public ::testing::Test {
  protected:
    static constexpr const char* kResource = "VXI0::24::INSTR";

    void SetUp() override {
        ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
        ASSERT_EQ(kprx4160_init(kResource, VI_TRUE, VI_TRUE, &vi), VI_SUCCESS);
        controls = sim::rx4160Controls(rxvisa::simulatedDevice(kResource));
        ASSERT_NE(controls, nullptr);
    }

    void TearDown() override {
        if (vi != VI_NULL) kprx4160_close(vi);
    }

    // The instrument's oldest queued error, as the driver reports it.
    std::pair<ViInt32, std::string> oldestError() {
        ViInt32 code = 0;
        ViChar text[kprx4160_MESSAGE_BUFF_SIZE] = "";
        EXPECT_EQ(kprx4160_error_query(vi, &code, text), VI_SUCCESS);
        return {code, text};
    }

    ViSession vi = VI_NULL;
    std::shared_ptr<sim::Rx4160Controls> controls;
};

}  // namespace driver_test
