// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "tool_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Starts the tool as a child process, gathers its two output streams through pipes until both are
// closed, then collects its exit status and running time. One thread does it all: the poll loop
// also enforces the time limit and calls the caller's hook, so a slow hook delays both. The
// remaining functions supply the temporary files that tests pass to the tool by path.
extern char** environ;

namespace tools_test {

ToolResult runTool(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   int limitMs, const std::function<void()>& whileRunning,
                   int whileRunningAfterMs) {
    ToolResult result;
    std::vector<std::string> argv = {RX4160_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (const std::string& add : env) {
        // The prefix keeps its equals sign, so that A= does not match AB=. The inherited entry is
        // dropped first, as a name listed twice would leave open which value the child sees.
        // Entries must contain an equals sign.
        std::string name = add.substr(0, add.find('=') + 1);
        std::erase_if(envp, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        envp.push_back(add);
    }
    // These arrays point into the strings of argv and envp, which must not change from here on.
    // They are complete before fork, so the child has nothing to allocate before execve. Both need
    // the closing null pointer.
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : envp) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        ADD_FAILURE() << "pipe";
        return result;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(err[0]);
        ::close(out[1]);
        ::close(err[1]);
        ::execve(RX4160_TOOL, cargv.data(), cenv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // An empty function counts as already called.
    bool hookDone = !whileRunning;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    while (open > 0) {
        // Checked once a round, so a silent tool is caught too. After the kill, waitpid below
        // still collects the child, and exitCode becomes -1.
        if (elapsedMs() > limitMs) {
            ::kill(pid, SIGKILL);
            ADD_FAILURE() << "rx4160 did not end within " << limitMs << " ms";
            break;
        }
        if (!hookDone && elapsedMs() >= whileRunningAfterMs) {
            whileRunning();
            hookDone = true;
        }
        // The 20 ms bound brings the loop back to the limit and the hook even when nothing is
        // printed. An interrupted poll just starts another round.
        if (::poll(fds, 2, 20) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report POLLHUP without POLLIN; it must still be read, because the
            // read of 0 bytes is what ends it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe is not reported again.
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
        }
    }
    // A descriptor is still open here only if the time limit ended the loop.
    for (pollfd& p : fds) {
        if (p.fd >= 0) ::close(p.fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A normal end gives the tool's own code, or 127 if it could not be executed; an end by signal
    // gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string tempPath(const std::string& name) {
    // The process id keeps test programs running side by side apart, the serial number the calls
    // within one of them.
    static int serial = 0;
    return ::testing::TempDir() + "/rx4160-tool-" + std::to_string(::getpid()) + "-" +
           std::to_string(++serial) + "-" + name;
}

SystemFile::SystemFile(const std::string& lines) : path_(tempPath("system.txt")) {
    writeText(path_, lines);
}

SystemFile::~SystemFile() { std::remove(path_.c_str()); }

// A file that cannot be opened yields an empty string, not an error, so the caller's comparison is
// what fails.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

}  // namespace tools_test
