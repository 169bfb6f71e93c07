// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rx_net_client: our driver through our VISA library doing the comparison's work on a resource
// of the simulator server (TCPIP SOCKET or VXI-11 INSTR).
//
//     rx_net_client <resource> query <runs>               kprx4160_sampCoun_Q ("SAMP:COUN?",
//                                                         "*ESR?")
//     rx_net_client <resource> fetch <runs> <count>       kprx4160_fetc_Q of <count> readings
//     rx_net_client <resource> read <runs> <count>        the same messages without the
//                                                         conversion: "FETC?" and its whole
//                                                         reply by viRead, then "*ESR?" and its
//                                                         reply: the transport alone
//     rx_net_client <resource> from_chars <runs> <count>  the reply to "FETC?" read once, then
//                                                         std::from_chars over it, timed alone
//
// After two untimed runs, prints one line of JSON as rx_raw_client does.
#include <kprx4160.h>
#include <visa.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "reading_text.h"

namespace {

constexpr int kWarmUpRuns = 2;

[[noreturn]] void fail(const char* what, ViStatus status) {
    std::fprintf(stderr, "rx_net_client: %s failed with status 0x%08X\n", what,
                 static_cast<unsigned>(status));
    std::exit(2);
}

void check(ViStatus status, const char* what) {
    if (status < VI_SUCCESS) fail(what, status);
}

void writeMessage(ViSession vi, const char* message) {
    const ViUInt32 length = static_cast<ViUInt32>(std::strlen(message));
    ViUInt32 written = 0;
    check(viWrite(vi, reinterpret_cast<ViConstBuf>(message), length, &written), "viWrite");
    if (written != length) fail("viWrite's count", static_cast<ViStatus>(written));
}

std::string readWholeReply(ViSession vi) {
    std::string reply;
    for (;;) {
        char chunk[65536];
        ViUInt32 got = 0;
        const ViStatus status = viRead(vi, reinterpret_cast<ViPBuf>(chunk), sizeof chunk, &got);
        check(status, "viRead");
        reply.append(chunk, got);
        if (status != VI_SUCCESS_MAX_CNT) return reply;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(
            stderr, "usage: rx_net_client <resource> query|fetch|read|from_chars <runs> [count]\n");
        return 1;
    }
    const std::string work = argv[2];
    const int runs = std::atoi(argv[3]);
    const int count = argc > 4 ? std::atoi(argv[4]) : 0;
    if (runs < 1 || (work != "query" && count < 1)) {
        std::fprintf(stderr, "rx_net_client: runs and count must be positive\n");
        return 1;
    }

    // Not reset: the comparison prepared the measurement that the fetch reads. Identification is
    // not the work measured, and a socket has no message end, so its reads end at the line feed.
    ViSession vi = VI_NULL;
    check(kprx4160_init(argv[1], VI_FALSE, VI_FALSE, &vi), "kprx4160_init");
    ViChar resourceClass[VI_FIND_BUFLEN] = "";
    check(viGetAttribute(vi, VI_ATTR_RSRC_CLASS, resourceClass),
          "viGetAttribute VI_ATTR_RSRC_CLASS");
    if (std::strcmp(resourceClass, "SOCKET") == 0) {
        check(viSetAttribute(vi, VI_ATTR_TERMCHAR, '\n'), "viSetAttribute VI_ATTR_TERMCHAR");
        check(viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE),
              "viSetAttribute VI_ATTR_TERMCHAR_EN");
    }
    std::vector<ViReal64> readings(static_cast<std::size_t>(std::max(count, 1)));
    std::string text;
    std::function<void()> step;
    if (work == "query") {
        step = [vi] {
            ViInt32 sampleCount = 0;
            check(kprx4160_sampCoun_Q(vi, &sampleCount), "kprx4160_sampCoun_Q");
        };
    } else if (work == "fetch") {
        step = [vi, &readings, count] {
            ViInt32 stored = 0;
            check(kprx4160_fetc_Q(vi, readings.data(), &stored), "kprx4160_fetc_Q");
            if (stored != count) fail("the fetch's count", stored);
        };
    } else if (work == "read") {
        step = [vi, count, checked = false]() mutable {
            writeMessage(vi, "FETC?\n");
            const std::string reply = readWholeReply(vi);
            // Once, in a run not timed: every reading but the last is followed by a comma.
            if (!checked && std::count(reply.begin(), reply.end(), ',') != count - 1)
                fail("the reply's count of readings", VI_ERROR_INV_RESPONSE);
            checked = true;
            writeMessage(vi, "*ESR?\n");
            readWholeReply(vi);
        };
    } else if (work == "from_chars") {
        writeMessage(vi, "FETC?\n");
        text = readWholeReply(vi);
        step = [&text, &readings, count] {
            if (rxbench::parseReadings(text, readings.data(), readings.size()) !=
                static_cast<std::size_t>(count))
                fail("from_chars over the reply", VI_ERROR_INV_RESPONSE);
        };
    } else {
        std::fprintf(stderr, "rx_net_client: no work named %s\n", work.c_str());
        return 1;
    }

    std::vector<double> times;
    for (int run = -kWarmUpRuns; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        step();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        if (run >= 0) times.push_back(took.count());
    }
    kprx4160_close(vi);
    std::sort(times.begin(), times.end());
    std::printf("{\"client\": \"rx\", \"runs\": %d, \"median_us\": %.3f, \"min_us\": %.3f}\n", runs,
                times[times.size() / 2], times.front());
    return 0;
}
