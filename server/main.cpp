// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rx4160-sim: the simulated VXI system as a LAN instrument server.
#include "server.h"
#include "server_options.h"
#include "sim/command_list.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

// Runs the server as one process, from parsing the options to a stop by signal. Requests that only
// print something (help, the command list, the plan) are answered and end the process before the
// log is opened or the server built. Otherwise the stop signals are blocked, the server starts on
// its own threads, its endpoints go to stdout, and the main thread sleeps until a signal ends the
// wait. The exit code is 2 for bad options, 1 when planning, logging or starting fails, and 0
// otherwise.
int main(int argc, char** argv) {
    using namespace sim::server;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<ServerOptions> options = parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "rx4160-sim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options->listCommands) {
        std::fputs(sim::commandList().c_str(), stdout);
        return 0;
    }
    // Set before either path below loads instruments and before the server starts its threads,
    // because setenv() must not run while another thread reads the environment.
    if (!options->systemFile.empty()) ::setenv("RXVISA_SYSTEM", options->systemFile.c_str(), 1);
    if (options->listOnly) {
        if (!Server::printPlan(*options, stdout, error)) {
            std::fprintf(stderr, "rx4160-sim: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    std::FILE* log = stderr;
    if (!options->logFile.empty()) {
        log = std::fopen(options->logFile.c_str(), "a");
        if (!log) {
            std::fprintf(stderr, "rx4160-sim: cannot open the log %s: %s\n",
                         options->logFile.c_str(), std::strerror(errno));
            return 1;
        }
    }

    // Every thread started from here on leaves SIGINT and SIGTERM to the wait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a socket whose peer has gone then fails with EPIPE for that connection instead of
    // killing the whole process.
    std::signal(SIGPIPE, SIG_IGN);

    Server server(*options, log);
    if (!server.start(error)) {
        std::fprintf(stderr, "rx4160-sim: %s\n", error.c_str());
        server.stop();
        return 1;
    }
    server.printEndpoints(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    if (log != stderr) std::fclose(log);
    return 0;
}
