// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A scratch file for a test, unique to the test process, removed with the object.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace driver_test {

class ScratchFile {
  public:
    explicit ScratchFile(const std::string& stem)
        : path_("/tmp/kprx4160_" + stem + "_" + std::to_string(::getpid()) + ".txt") {
        std::remove(path_.c_str());
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }

    // The whole file; empty when it does not exist.
    std::string contents() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    std::string path_;
};

}  // namespace driver_test
