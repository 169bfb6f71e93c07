// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Resource names and search expressions: the rest of the input as a name for viParseRsrc,
// viParseRsrcEx, viOpen and test-device registration, or as an expression for viFindRsrc, as the
// first byte chooses. Every call returns a status, and the texts it returns stay terminated
// inside VI_FIND_BUFLEN.
#include <rxvisa/testdevice.h>
#include <visa.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "guarded_outputs.h"

namespace {

ViSession resourceManager() {
    static ViSession rm = [] {
        ViSession session = VI_NULL;
        if (viOpenDefaultRM(&session) < VI_SUCCESS) fuzz::fail("no resource manager");
        return session;
    }();
    return rm;
}

// A text the library returned: terminated within its buffer.
void checkText(const ViChar* text, const char* what) {
    if (std::memchr(text, '\0', VI_FIND_BUFLEN) == nullptr)
        fuzz::fail(std::string(what) + " is not terminated");
}

void parse(const std::string& name, faults::GuardedOutputs& out) {
    ViUInt16 type = 0, number = 0;
    viParseRsrc(resourceManager(), name.c_str(), &type, &number);
    ViChar* className = out.text(VI_FIND_BUFLEN, "class");
    ViChar* expanded = out.text(VI_FIND_BUFLEN, "expanded name");
    ViChar* alias = out.text(VI_FIND_BUFLEN, "alias");
    if (viParseRsrcEx(resourceManager(), name.c_str(), &type, &number, className, expanded,
                      alias) >= VI_SUCCESS) {
        checkText(className, "class");
        checkText(expanded, "expanded name");
        checkText(alias, "alias");
    }
}

void find(const std::string& expression, faults::GuardedOutputs& out) {
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    ViChar* description = out.text(VI_FIND_BUFLEN, "description");
    if (viFindRsrc(resourceManager(), expression.c_str(), &list, &count, description) < VI_SUCCESS)
        return;
    checkText(description, "description");
    for (ViUInt32 i = 1; i < count && i < 64; ++i) {
        if (viFindNext(list, description) < VI_SUCCESS) break;
        checkText(description, "description");
    }
    viClose(list);
}

// A name that may reach the network: the fuzzer would make up hosts anywhere, and the tests talk
// to loopback only. Decided on the text as well as by the parser, so that a parser fault cannot
// let one through.
bool namesNetwork(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("TCPIP") != std::string::npos) return true;
    ViUInt16 type = 0, number = 0;
    return viParseRsrc(resourceManager(), name.c_str(), &type, &number) >= VI_SUCCESS &&
           type == VI_INTF_TCPIP;
}

void open(const std::string& name) {
    if (namesNetwork(name)) return;
    ViSession vi = VI_NULL;
    if (viOpen(resourceManager(), name.c_str(), VI_NULL, VI_NULL, &vi) >= VI_SUCCESS) viClose(vi);
}

void registerDevice(const std::string& name) {
    if (namesNetwork(name)) return;
    if (rxvisa::registerTestDevice(name, std::make_shared<rxvisa::TestDevice>()) == VI_SUCCESS) {
        open(name);
        rxvisa::unregisterTestDevice(name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t use = input.choice();
    // The C API takes terminated texts: the name ends at its first NUL.
    const std::string text = input.rest().c_str();
    faults::GuardedOutputs out;
    switch (use % 4) {
        case 0: parse(text, out); break;
        case 1: find(text, out); break;
        case 2: open(text); break;
        default: registerDevice(text); break;
    }
    for (const std::string& damage : out.damaged()) fuzz::fail(damage);
    return 0;
}
