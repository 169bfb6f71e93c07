// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rx_probe <work> [runs]: runs one work under callgrind's control, so that only the runs
// themselves are counted (valgrind --tool=callgrind --collect-atstart=no). Set-up, a first
// untimed run and every prepare step stay outside the count. Without valgrind it just runs.
//     rx_probe --list    names every work
//     rx_probe --check   builds and runs every work once, with the checks their set-up makes
//                        (the refresh baseline sends what queryDMM sends, the reference decode
//                        gives what the driver gives); a failing check ends it with status 2
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "work.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rx_probe <work> [runs] | --list | --check\n");
        return 1;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    for (rxbench::WorkSpec& spec : rxbench::allWorks()) {
        if (std::strcmp(argv[1], "--list") == 0) {
            std::printf("%s %lld\n", spec.name.c_str(), static_cast<long long>(spec.items));
            continue;
        }
        if (std::strcmp(argv[1], "--check") == 0) {
            std::unique_ptr<rxbench::Work> work = spec.make();
            if (work->needsPrepare()) work->prepare();
            work->run();
            std::printf("ok %s\n", spec.name.c_str());
            continue;
        }
        if (spec.name != argv[1]) continue;
        std::unique_ptr<rxbench::Work> work = spec.make();
        if (work->needsPrepare()) work->prepare();
        work->run();  // first run: caches, lazily built tables, allocations that stay
        for (int i = 0; i < runs; ++i) {
            if (work->needsPrepare()) work->prepare();
            CALLGRIND_TOGGLE_COLLECT;
            work->run();
            CALLGRIND_TOGGLE_COLLECT;
        }
        std::printf("%s runs=%d items=%lld\n", spec.name.c_str(), runs,
                    static_cast<long long>(spec.items));
        return 0;
    }
    if (std::strcmp(argv[1], "--list") == 0 || std::strcmp(argv[1], "--check") == 0) return 0;
    std::fprintf(stderr, "rx_probe: no work named %s\n", argv[1]);
    return 1;
}
