// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The VISA library's formatted input: viScanf with each format the driver uses, chosen by the first
// byte and repeated as the driver's loops repeat it (the second byte), and the counted array and
// block forms, on hostile replies. Every call returns a status, stores only into its arguments,
// keeps each text inside its width and gives back no count beyond the capacity it was given.
#include <visa.h>

#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "guarded_outputs.h"
#include "scripted_replies.h"

namespace {

// One format and the arguments of one call of it, all in guarded buffers.
struct Format {
    const char* text;
    ViStatus (*scan)(ViSession vi, const char* format, faults::GuardedOutputs& out);
};

ViChar* format(const char* text) { return const_cast<ViChar*>(text); }

// A count argument holding `capacity`; a count given back beyond it is reported as damage.
ViInt32* capacity(faults::GuardedOutputs& out, ViInt32 capacity) {
    ViInt32* count = out.one<ViInt32>("count");
    *count = capacity;
    return count;
}
void checkCount(const ViInt32* count, ViInt32 capacity) {
    if (*count < 0 || *count > capacity) fuzz::fail("count beyond the capacity");
}

const Format kFormats[] = {
    // The error queue: the number, the comma, the text through the end of the reply.
    {"%ld, %1023t",
     [](ViSession vi, const char* f, faults::GuardedOutputs& out) {
         return viScanf(vi, format(f), out.one<long>("number"), out.text(1024, "text"));
     }},
    // A reading and the separator after it.
    {"%lg%c",
     [](ViSession vi, const char* f, faults::GuardedOutputs& out) {
         return viScanf(vi, format(f), out.one<double>("reading"), out.one<char>("separator"));
     }},
    // The rest of a reply, dropped.
    {"%*t",
     [](ViSession vi, const char* f, faults::GuardedOutputs&) { return viScanf(vi, format(f)); }},
    // The first token of the configuration.
    {"%63s",
     [](ViSession vi, const char* f, faults::GuardedOutputs& out) {
         return viScanf(vi, format(f), out.text(64, "token"));
     }},
    // Range and resolution of the configuration, the rest dropped.
    {"%lg, %lg%*t",
     [](ViSession vi, const char* f, faults::GuardedOutputs& out) {
         return viScanf(vi, format(f), out.one<double>("range"), out.one<double>("resolution"));
     }},
    // A reading list in one call, the rest dropped.
    {"%,#lf%*t",
     [](ViSession vi, const char* f, faults::GuardedOutputs& out) {
         ViInt32* count = capacity(out, 16);
         ViStatus s = viScanf(vi, format(f), count, out.array<double>(16, "readings"));
         checkCount(count, 16);
         return s;
     }},
    // Blocks of bytes and of little-endian doubles, and raw 16-bit words.
    {"%#b",
     [](ViSession vi, const char* f, faults::GuardedOutputs& out) {
         ViInt32* count = capacity(out, 24);
         ViStatus s = viScanf(vi, format(f), count, out.array<unsigned char>(24, "block"));
         checkCount(count, 24);
         return s;
     }},
    {"%!ol#Zb",
     [](ViSession vi, const char* f, faults::GuardedOutputs& out) {
         ViInt32* count = capacity(out, 3);
         ViStatus s = viScanf(vi, format(f), count, out.array<double>(3, "doubles"));
         checkCount(count, 3);
         return s;
     }},
    {"%#hy",
     [](ViSession vi, const char* f, faults::GuardedOutputs& out) {
         ViInt32* count = capacity(out, 5);
         ViStatus s = viScanf(vi, format(f), count, out.array<short>(5, "words"));
         checkCount(count, 5);
         return s;
     }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const Format& chosen = kFormats[input.choice() % std::size(kFormats)];
    const std::uint8_t repeat = input.choice();
    fuzz::ScriptedReplies instrument("VXI0::41::INSTR", input.parts(),
                                     fuzz::ScriptedReplies::Delivery::AtOnce, VI_TMO_IMMEDIATE);
    faults::GuardedOutputs out;
    // As the reading list reads reading after reading, until one fails.
    for (unsigned i = 0; i <= (repeat & 3u); ++i) {
        const ViStatus status = chosen.scan(instrument.session(), chosen.text, out);
        if (status < VI_SUCCESS) break;
    }
    // As the configuration query drops a reply it will not use.
    if (repeat & 4u) viFlush(instrument.session(), VI_READ_BUF);
    if (repeat & 8u) viFlush(instrument.session(), VI_READ_BUF_DISCARD);
    for (const std::string& damage : out.damaged())
        fuzz::fail(std::string(chosen.text) + ": " + damage);
    return 0;
}
