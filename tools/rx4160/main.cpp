// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rx4160: the command line on the RX4160A driver.
#include "cli.h"
#include "failure.h"
#include "session.h"

int main(int argc, char** argv) {
    rx4160::Parsed parsed = rx4160::parseCommandLine(argc, argv);
    if (parsed.exitCode != rx4160::kExitOk) return parsed.exitCode;
    if (parsed.help) {
        if (parsed.invocation.command) {
            rx4160::printCommandHelp(*parsed.invocation.command);
        } else {
            rx4160::printToolHelp();
        }
        return rx4160::kExitOk;
    }
    int code = rx4160::applyGlobalOptions(parsed.invocation);
    if (code != rx4160::kExitOk) return code;
    return parsed.invocation.command->run(parsed.invocation);
}
