// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The simulator's own handling of what a driver operation sends: the operation's messages,
// learned once, replayed straight into a multimeter outside VISA. This is the floor an
// in-process driver operation is compared with.

#include <sim/device.h>

#include "bench_system.h"
#include "work.h"

namespace rxbench {

class FloorWork final : public Work {
  public:
    // `setup` puts the floor device in the state the operation was learned in.
    FloorWork(std::vector<std::string> setup, std::vector<std::string> messages)
        : device_(makeFloorDevice()), messages_(std::move(messages)) {
        replay(*device_, setup);
    }
    void run() override { replay(*device_, messages_); }

  private:
    std::shared_ptr<sim::Device> device_;
    std::vector<std::string> messages_;
};

// A work spec for the floor of `operation`, run from the state `prepare` leaves. The floor
// device is brought to that state by replaying what `prepare` sends.
inline WorkSpec floorOf(std::string name, std::int64_t items, SessionStep prepare,
                        SessionStep operation) {
    return {std::move(name), items, [prepare, operation] {
                std::vector<std::string> setup =
                    prepare ? messagesOf(nullptr, prepare) : std::vector<std::string>{};
                return std::make_unique<FloorWork>(std::move(setup),
                                                   messagesOf(prepare, operation));
            }};
}

}  // namespace rxbench
