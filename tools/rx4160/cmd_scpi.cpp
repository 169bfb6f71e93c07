// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <cstdio>

#include "commands.h"
#include "failure.h"
#include "kprx4160.h"
#include "scpi_rule.h"
#include "session.h"

namespace rx4160 {

int runScpi(const Invocation& invocation) {
    std::string command = invocation.operands[1];
    if (command.empty()) return fail(kExitUsage, "scpi: the command is empty");
    // A socket carries no message end: the line feed ends the program message.
    if (command.back() != '\n') command += '\n';
    if (command.size() >= kprx4160_SEND_BUFF_SIZE) {
        return fail(kExitUsage, "scpi: the command is longer than " +
                                    std::to_string(kprx4160_SEND_BUFF_SIZE - 2) + " characters");
    }
    Session session;
    if (int code = session.open(invocation.operands[0], invocation)) return code;
    ViChar reply[kprx4160_READ_BUFF_SIZE] = "";
    ViStatus status = kprx4160_directIO(session.handle(), command.c_str(), reply);
    if (status < VI_SUCCESS) return failStatus(session.handle(), status, "scpi");
    if (isQuery(command)) std::printf("%s\n", reply);
    return kExitOk;
}

}  // namespace rx4160
