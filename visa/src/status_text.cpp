// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "status_text.h"

#include "text_util.h"
#include "trace.h"

#include <vpptype.h>

#include <cstdio>
#include <string>

namespace visa {
namespace {

const StatusEntry kStatuses[] = {
#define RXVISA_STATUS(name, text) {static_cast<ViStatus>(name), #name, text},
#include "status_table.inc"
#undef RXVISA_STATUS
};

}  // namespace

const StatusEntry* findStatus(ViStatus status) {
    for (const auto& e : kStatuses)
        if (e.value == status) return &e;
    return nullptr;
}

}  // namespace visa

using namespace visa;

// The object is not needed to describe a status (every code of this library means the same for
// every object), so any handle, VI_NULL included, gets a description.
extern "C" ViStatus _VI_FUNC viStatusDesc(ViObject vi, ViStatus status, ViChar desc[]) {
    TraceCall trace("viStatusDesc", vi);
    trace.number("status", static_cast<ViUInt32>(status), TraceCall::Base::Hex);
    if (!desc) return trace.finish(VI_ERROR_USER_BUF);
    const StatusEntry* e = findStatus(status);
    if (!e) {
        char text[96];
        std::snprintf(text, sizeof text, "Unknown status code 0x%08X.",
                      static_cast<unsigned>(status));
        copyOut(desc, VI_FIND_BUFLEN, text);
        return trace.finish(VI_WARN_UNKNOWN_STATUS);
    }
    std::string text = std::string(e->name) + ": " + e->text;
    copyOut(desc, VI_FIND_BUFLEN, text);
    return trace.finish(VI_SUCCESS);
}
