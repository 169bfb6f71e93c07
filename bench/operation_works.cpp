// Copyright the RX4160A project contributors; licensed under the MIT licence.
// One driver setter (its command and the "*ESR?" check) and one query with several results,
// beside the simulator's handling of the same messages.
#include <kprx4160.h>

#include "floor_work.h"

namespace rxbench {
namespace {

void setRange(ViSession vi) {
    check(kprx4160_voltDcRang(vi, VI_FALSE, 10.0), "kprx4160_voltDcRang");
}

void queryConfiguration(ViSession vi) {
    ViInt16 function = 0;
    ViBoolean autoRange = 0;
    ViReal64 range = 0;
    ViReal64 resolution = 0;
    check(kprx4160_conf_Q(vi, &function, &autoRange, &range, &resolution), "kprx4160_conf_Q");
    keep(range);
}

class DriverWork final : public Work {
  public:
    explicit DriverWork(SessionStep operation)
        : vi_(driverSession()), operation_(std::move(operation)) {
        check(kprx4160_reset(vi_), "kprx4160_reset");
    }
    void run() override { operation_(vi_); }

  private:
    ViSession vi_;
    SessionStep operation_;
};

WorkSpec driverWork(std::string name, SessionStep operation) {
    return {std::move(name), 1, [operation] { return std::make_unique<DriverWork>(operation); }};
}

}  // namespace

std::vector<WorkSpec> operationWorks() {
    return {
        driverWork("driver/setter", setRange),
        floorOf("sim/setter", 1, nullptr, setRange),
        driverWork("driver/conf_Q", queryConfiguration),
        floorOf("sim/conf_Q", 1, nullptr, queryConfiguration),
    };
}

}  // namespace rxbench
