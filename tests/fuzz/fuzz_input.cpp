// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const std::string& reason) {
    std::fprintf(stderr, "fuzz target failed: %s\n", reason.c_str());
    std::abort();
}

}  // namespace fuzz
