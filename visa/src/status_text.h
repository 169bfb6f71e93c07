// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

#include <visa.h>

namespace visa {

struct StatusEntry {
    ViStatus value;
    const char* name;
    const char* text;
};

// The entry of a status, or nullptr for a code the library does not know.
const StatusEntry* findStatus(ViStatus status);

}  // namespace visa
