// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// An open RX4160A: identified, not reset, with the time-out of --timeout; closed at the end.

#include <string>

#include <vpptype.h>

#include "cli.h"

namespace rx4160 {

// Applies --trace and checks --timeout before any VISA call; a usage error gives its exit code.
int applyGlobalOptions(const Invocation& invocation);

// The I/O time-out of --timeout (or the driver's own) in milliseconds.
int timeoutMs(const Invocation& invocation);

class Session {
  public:
    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens `resource`; on failure reports it and returns its exit code.
    int open(const std::string& resource, const Invocation& invocation);
    ViSession handle() const { return handle_; }

  private:
    ViSession handle_ = VI_NULL;
};

}  // namespace rx4160
