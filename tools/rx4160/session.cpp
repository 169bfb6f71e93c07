// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "session.h"

#include <cstdlib>

#include <visa.h>

#include "failure.h"
#include "kprx4160.h"
#include "numbers.h"

namespace rx4160 {
namespace {

// Applies the global options and owns the driver session. applyGlobalOptions has to run before
// Session::open, because it reports a bad --timeout, which timeoutMs does not, and sets the trace
// variable that opening reads. The destructor closes whatever handle is left.
constexpr long kTimeoutMinMs = 1;
constexpr long kTimeoutMaxMs = 3600000;

}  // namespace

int applyGlobalOptions(const Invocation& invocation) {
    if (invocation.has("--timeout")) {
        long ms = 0;
        if (!parseInteger(invocation.value("--timeout"), kTimeoutMinMs, kTimeoutMaxMs, ms)) {
            return fail(kExitUsage,
                        "--timeout must be a whole number of milliseconds from 1 to 3600000");
        }
    }
    // Our VISA library reads RXVISA_TRACE at each viOpenDefaultRM, which kprx4160_init and the
    // scan call; another VISA ignores it.
    if (invocation.has("--trace")) {
        std::string path = invocation.value("--trace");
        if (path.empty()) return fail(kExitUsage, "--trace needs a file name");
        ::setenv("RXVISA_TRACE", path.c_str(), 1);
    }
    return kExitOk;
}

int timeoutMs(const Invocation& invocation) {
    long ms = kprx4160_INIT_TIMEOUT_MS;
    if (invocation.has("--timeout")) {
        // A refused text leaves ms at the driver's default.
        parseInteger(invocation.value("--timeout"), kTimeoutMinMs, kTimeoutMaxMs, ms);
    }
    return static_cast<int>(ms);
}

Session::~Session() {
    if (handle_ != VI_NULL) kprx4160_close(handle_);
}

int Session::open(const std::string& resource, const Invocation& invocation) {
    ViStatus status = kprx4160_init(resource.c_str(), VI_TRUE, VI_FALSE, &handle_);
    // VISA errors are negative; warnings are positive and count as success here.
    if (status < VI_SUCCESS) {
        // Cleared so that the destructor does not close a session that never opened.
        handle_ = VI_NULL;
        return failStatus(VI_NULL, status, "cannot open " + resource);
    }
    if (invocation.has("--timeout")) {
        status = viSetAttribute(handle_, VI_ATTR_TMO_VALUE,
                                static_cast<ViAttrState>(timeoutMs(invocation)));
        // handle_ stays set on this path: failStatus is given it, and the destructor closes it
        // later.
        if (status < VI_SUCCESS) return failStatus(handle_, status, "cannot set the time-out");
    }
    return kExitOk;
}

}  // namespace rx4160
