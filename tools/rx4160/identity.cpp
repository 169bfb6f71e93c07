// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "identity.h"

#include "failure.h"
#include "kprx4160.h"

namespace rx4160 {

// Asks the instrument for its identity and splits the reply at its first three commas; a failed
// query returns before identity is touched, and otherwise the old contents are dropped first, so
// fields that a short reply lacks come out empty.
int queryIdentity(ViSession session, Identity& identity) {
    ViChar reply[kprx4160_READ_BUFF_SIZE] = "";
    ViStatus status = kprx4160_directIO(session, "*IDN?\n", reply);
    if (status < VI_SUCCESS) return failStatus(session, status, "identification query");
    identity = Identity{};
    identity.reply = reply;
    std::string* fields[] = {&identity.manufacturer, &identity.model, &identity.serial,
                             &identity.firmware};
    std::size_t start = 0;
    for (std::string* field : fields) {
        // Without a further comma, end is the size and start becomes size + 1, which ends the loop
        // here.
        if (start > identity.reply.size()) break;
        std::size_t comma = identity.reply.find(',', start);
        // The fourth field takes the rest, commas included: "A,B,C,1,2" gives firmware "1,2".
        bool last = field == fields[3];
        std::size_t end = (comma == std::string::npos || last) ? identity.reply.size() : comma;
        *field = identity.reply.substr(start, end - start);
        start = end + 1;
    }
    return kExitOk;
}

}  // namespace rx4160
