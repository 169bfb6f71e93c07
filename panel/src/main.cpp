// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rxpanel: the RX4160A soft front panel. It takes no command-line arguments.
#include "startup.h"

int main() { return runFrontPanel(); }
