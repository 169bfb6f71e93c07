// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "commands.h"
#include "failure.h"
#include "kprx4160.h"
#include "output.h"
#include "session.h"

namespace rx4160 {
namespace {

// The instrument's queue holds 20 entries; a device that never says "no error" is cut off.
constexpr int kMaxErrors = 100;

}  // namespace

int runErrors(const Invocation& invocation) {
    Session session;
    if (int code = session.open(invocation.operands[0], invocation)) return code;
    Table table{{"code", "message"}, {}};
    for (int n = 0; n < kMaxErrors; ++n) {
        ViInt32 code = 0;
        ViChar message[kprx4160_MESSAGE_BUFF_SIZE] = "";
        ViStatus status = kprx4160_error_query(session.handle(), &code, message);
        if (status < VI_SUCCESS) {
            printTable(table, formatOf(invocation), false, false);
            return failStatus(session.handle(), status, "error query");
        }
        if (code == 0) break;
        table.rows.push_back({Cell::of(static_cast<long>(code)), Cell::of(message)});
    }
    printTable(table, formatOf(invocation), false, false);
    return kExitOk;
}

}  // namespace rx4160
