// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rx4160-sim's start on a system description it cannot use: it ends at once with the reason,
// before it takes a port.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Outcome {
    int exitStatus = -1;
    std::string output;
};

// Starts the server on free ports with `system` as its description. A server that does start
// (or hangs) is ended by `timeout`, whose exit status 124 then fails the test.
Outcome startWith(const std::string& system) {
    std::string command = std::string("timeout 20 ") + RX4160_SIM +
                          " --socket-port 0 --vxi11-port 0 --abort-port 0 --portmapper-port 0"
                          " --system '" +
                          system + "' 2>&1 </dev/null";
    Outcome outcome;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
    int status = ::pclose(pipe);
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(ServerSystem, AFifoADeviceAndAnOversizedFileEndTheStartWithTheReason) {
    const std::string dir = ::testing::TempDir() + "/" + std::to_string(::getpid());
    const std::string fifo = dir + "-fifo-system";
    const std::string huge = dir + "-huge-system.txt";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(huge, std::ios::binary) << std::string((1 << 20) + 1, '#');
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {huge, "larger than 1048576 bytes"},
        {dir + "-missing-system.txt", "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Outcome outcome = startWith(c.path);
        EXPECT_EQ(outcome.exitStatus, 1) << outcome.output;
        EXPECT_NE(outcome.output.find("rx4160-sim: bad system description: " + c.path + ": "),
                  std::string::npos)
            << outcome.output;
        EXPECT_NE(outcome.output.find(c.reason), std::string::npos) << outcome.output;
    }
    ::unlink(fifo.c_str());
    ::unlink(huge.c_str());
}

}  // namespace
