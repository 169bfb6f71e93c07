// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "commands.h"
#include "failure.h"
#include "identity.h"
#include "output.h"
#include "session.h"

namespace rx4160 {

// Opens the instrument named by the first operand, queries its identity and prints it, as the bare
// reply line or as a one-row table, depending on the chosen format.
int runIdn(const Invocation& invocation) {
    Session session;
    if (int code = session.open(invocation.operands[0], invocation)) return code;
    Identity identity;
    if (int code = queryIdentity(session.handle(), identity)) return code;
    Table table{{"manufacturer", "model", "serial", "firmware"},
                {{Cell::of(identity.manufacturer), Cell::of(identity.model),
                  Cell::of(identity.serial), Cell::of(identity.firmware)}}};
    Format format = formatOf(invocation);
    // The plain format prints the reply string itself; the table built above serves the other
    // formats.
    if (format == Format::Table) {
        std::printf("%s\n", identity.reply.c_str());
        return kExitOk;
    }
    printTable(table, format, true);
    return kExitOk;
}

}  // namespace rx4160
