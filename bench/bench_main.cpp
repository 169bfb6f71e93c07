// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rx_bench: every work timed by Google Benchmark, in wall-clock time, since the simulated device
// answers partly on a thread of its own.
#include <benchmark/benchmark.h>

#include "work.h"

int main(int argc, char** argv) {
    for (rxbench::WorkSpec& spec : rxbench::allWorks()) {
        const std::int64_t items = spec.items;
        benchmark::RegisterBenchmark(spec.name.c_str(),
                                     [make = spec.make, items](benchmark::State& state) {
                                         std::unique_ptr<rxbench::Work> work = make();
                                         const bool prepare = work->needsPrepare();
                                         for (auto _ : state) {
                                             if (prepare) {
                                                 state.PauseTiming();
                                                 work->prepare();
                                                 state.ResumeTiming();
                                             }
                                             work->run();
                                         }
                                         state.SetItemsProcessed(state.iterations() * items);
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
