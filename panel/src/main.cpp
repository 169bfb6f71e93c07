// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rxpanel: the RX4160A soft front panel. Without arguments it is the operator's panel;
// `--screenshot FILE` writes a picture of the main window with one reading and ends.
#include <cstdio>
#include <cstring>

#include "screenshot_run.h"
#include "startup.h"

int main(int argc, char** argv) {
    if (argc == 1) return runFrontPanel();
    if (argc == 3 && std::strcmp(argv[1], "--screenshot") == 0) return runScreenshot(argv[2]);
    std::fprintf(stderr, "usage: rxpanel_32 [--screenshot FILE.png]\n");
    return 2;
}
