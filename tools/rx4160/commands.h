// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The commands of rx4160, one file per command or family.

#include "cli.h"

namespace rx4160 {

int runList(const Invocation& invocation);
int runIdn(const Invocation& invocation);
int runMeasure(const Invocation& invocation);
int runScpi(const Invocation& invocation);
int runStatus(const Invocation& invocation);
int runErrors(const Invocation& invocation);
int runConfigSave(const Invocation& invocation);
int runConfigLoad(const Invocation& invocation);

}  // namespace rx4160
