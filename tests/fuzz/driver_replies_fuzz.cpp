// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The driver's reply handling: one function of the API, chosen by the first byte, against an
// instrument whose every reply is fuzz input (wrong numbers, missing quotes, huge lines, NULs, no
// line end). Whatever the replies, the call returns VI_SUCCESS or an error, never a warning, and
// writes nothing outside the caller's buffers.
#include <cstdint>
#include <vector>

#include "driver_api.h"
#include "fuzz_input.h"
#include "scripted_replies.h"

namespace {

// The rows that work on the session they are given; the ones that open sessions by name would
// wait out the driver's own time-out on every missing reply.
const std::vector<const faults::ApiRow*>& rows() {
    static const std::vector<const faults::ApiRow*> rows = [] {
        std::vector<const faults::ApiRow*> selected;
        for (const faults::ApiRow& row : faults::driverApi()) {
            if (!row.opensSessions) selected.push_back(&row);
        }
        return selected;
    }();
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const faults::ApiRow& row = *rows()[input.choice() % rows().size()];
    fuzz::ScriptedReplies instrument(faults::kInstrumentResource, input.parts(),
                                     fuzz::ScriptedReplies::Delivery::PerQuery, VI_TMO_IMMEDIATE);

    faults::GuardedOutputs out;
    faults::ApiCall call(instrument.session(), out);
    // A reading takes two characters at the least: its digit and the separator after it.
    call.listCapacity = static_cast<ViInt32>(instrument.replyBytes() / 2 + 2);
    call.timeoutMs = 1;
    const ViStatus status = row.call(call);
    if (status > VI_SUCCESS) fuzz::fail(std::string(row.name) + " returned a warning");
    for (const std::string& damage : out.damaged())
        fuzz::fail(std::string(row.name) + ": " + damage);
    return 0;
}
