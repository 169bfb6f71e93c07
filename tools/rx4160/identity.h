// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

#include <string>

#include <vpptype.h>

namespace rx4160 {

// The four fields of "*IDN?"; missing fields stay empty.
struct Identity {
    std::string reply;
    std::string manufacturer;
    std::string model;
    std::string serial;
    std::string firmware;
};

// Asks "*IDN?"; on failure reports it and returns its exit code.
int queryIdentity(ViSession session, Identity& identity);

}  // namespace rx4160
