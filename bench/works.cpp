// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "work.h"

namespace rxbench {

#ifndef RXBENCH_WITH_PANEL
// Built without the front panel (no Qt 6): its refresh is not measured.
std::vector<WorkSpec> refreshWorks() { return {}; }
std::vector<WorkSpec> plotWorks() { return {}; }
#endif

std::vector<WorkSpec> allWorks() {
    std::vector<WorkSpec> all;
    for (auto group :
         {operationWorks, readingWorks, fifoWorks, refreshWorks, plotWorks, callWorks}) {
        std::vector<WorkSpec> works = group();
        all.insert(all.end(), std::make_move_iterator(works.begin()),
                   std::make_move_iterator(works.end()));
    }
    return all;
}

}  // namespace rxbench
