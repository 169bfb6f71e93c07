// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Runs the built rx4160 as a user would: arguments, extra environment, stdout, stderr, exit code.

#include <functional>
#include <string>
#include <vector>

namespace tools_test {

struct ToolResult {
    int exitCode = -1;  // -1: killed, or did not end within the limit
    std::string out;
    std::string err;
    double seconds = 0.0;
};

// `env` entries are NAME=VALUE, added to the test's environment. `whileRunning` is called once,
// shortly after the start, while the tool runs (to break its connection, say).
ToolResult runTool(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   int limitMs = 60000, const std::function<void()>& whileRunning = {},
                   int whileRunningAfterMs = 0);

// A simulated system description in a temporary file, removed at the end of the test.
class SystemFile {
  public:
    explicit SystemFile(const std::string& lines);
    ~SystemFile();
    std::string env() const { return "RXVISA_SYSTEM=" + path_; }

  private:
    std::string path_;
};

std::string tempPath(const std::string& name);
std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

}  // namespace tools_test
