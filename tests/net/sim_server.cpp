// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "sim_server.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs the simulator as a child process and learns its endpoints from what it writes to standard
// output. The constructor forks, collects output until the ready line appears, then takes the
// ports from the lines gathered so far. A failed start leaves pid_ at -1, so callers ask running()
// before they use a port. stop() and kill() both reap the child and set pid_ back to -1, so a
// later call or the destructor signals nothing.
extern char** environ;

namespace net_test {
namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 10000;

// Looks for the key followed by an equals sign anywhere in the line: with key "core", a line
// holding core=4001 gives 4001. A missing key gives 0; text that is not a number makes stoul
// throw.
std::uint16_t valueAfter(const std::string& line, const std::string& key) {
    std::size_t at = line.find(key + "=");
    if (at == std::string::npos) return 0;
    return static_cast<std::uint16_t>(std::stoul(line.substr(at + key.size() + 1)));
}

}  // namespace

SimServer::SimServer(std::vector<std::string> extraArgs) {
    static int serial = 0;
    logPath_ = ::testing::TempDir() + "/rx4160-sim-" + std::to_string(::getpid()) + "-" +
               std::to_string(++serial) + ".log";
    std::remove(logPath_.c_str());
    std::vector<std::string> args = {RX4160_SIM, "--socket-port", "0",     "--vxi11-port",
                                     "0",        "--abort-port",  "0",     "--portmapper-port",
                                     "0",        "--log",         logPath_};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // argv points into the strings of args, so args must not change from here until execve.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) return;
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // A test that crashes or is killed takes its server with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // pid reveals that case.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execve(RX4160_SIM, argv.data(), environ);
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        ADD_FAILURE() << "cannot start " << RX4160_SIM;
        return;
    }
    pid_ = pid;
    std::string text;
    char buffer[512];
    bool ready = false;
    while (!ready) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, kStartTimeoutMs) <= 0) break;
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // Zero is end of file: the parent has closed its own write end, so a child that exits
        // early ends the wait at once.
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        ready = text.find("ready address=") != std::string::npos;
    }
    ::close(out[0]);
    if (!ready) {
        ADD_FAILURE() << "rx4160-sim did not start: " << text << log();
        kill();
        return;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        // Without a final newline, npos minus start still exceeds what is left, and substr stops
        // at the end of the text.
        std::string line = text.substr(start, nl - start);
        start = nl == std::string::npos ? text.size() : nl + 1;
        if (line.rfind("instrument ", 0) == 0) socketPorts_.push_back(valueAfter(line, "socket"));
        if (line.rfind("vxi11 ", 0) == 0) {
            corePort_ = valueAfter(line, "core");
            abortPort_ = valueAfter(line, "abort");
        }
        if (line.rfind("portmapper ", 0) == 0) portmapperPort_ = valueAfter(line, "port");
    }
}

SimServer::~SimServer() {
    if (pid_ > 0) stop();
    std::remove(logPath_.c_str());
}

std::string SimServer::socketResource(std::size_t instrument) const {
    return "TCPIP0::127.0.0.1::" + std::to_string(socketPort(instrument)) + "::SOCKET";
}

std::string SimServer::vxi11Resource(const std::string& device) const {
    return "TCPIP0::127.0.0.1::" + device + "::INSTR";
}

int SimServer::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    for (int waited = 0; waited < kStopTimeoutMs; waited += 10) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, so the loop polls every 10 ms, about 1000
        // times, before it resorts to SIGKILL.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill();
    return -1;
}

void SimServer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // The pid is reaped and may be reused by the system, so it must not be signalled again.
    pid_ = -1;
}

std::string SimServer::log() const {
    std::ifstream in(logPath_);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace net_test
