// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Every function of the driver's API as a row: how to call it on a session, with every output
// in a guarded buffer of the size the API documents. The fault-injection test and the driver's
// reply fuzzer both run the whole table.

#include <visa.h>

#include <ostream>
#include <vector>

#include "guarded_outputs.h"
#include "kprx4160_internal.h"

namespace faults {

// The resource every row talks to; the rows that open sessions themselves open this one.
inline constexpr const char* kInstrumentResource = "VXI0::24::INSTR";

// What one call gets: the session, the outputs, the room of the reading lists whose length the
// caller vouches for, and the time-out of the calls that take one (the session's own).
struct ApiCall {
    ApiCall(ViSession session, GuardedOutputs& outputs) : vi(session), out(outputs) {}

    ViSession vi;
    GuardedOutputs& out;
    ViInt32 listCapacity = 16;
    ViInt32 timeoutMs = 500;
    // Sessions a call opened (kprx4160_init, kprx4160_autoConnectToFirst); closed after it.
    std::vector<ViSession*> opened;

    ViSession* openedSession() {
        ViSession* session = out.one<ViSession>("instrHndl");
        *session = VI_NULL;
        opened.push_back(session);
        return session;
    }
    void closeOpened() {
        for (ViSession* session : opened) {
            if (*session != VI_NULL) kprx4160_close(*session);
        }
        opened.clear();
    }
};

struct ApiRow {
    const char* name;
    ViStatus (*call)(ApiCall&);
    // SCPI the instrument is sent first, so that the call can succeed (a measurement to fetch,
    // an unsecured calibration), or nullptr.
    const char* setUp = nullptr;
    // Opens sessions itself by resource name and scans the system, rather than use `vi`.
    bool opensSessions = false;
    // Reads the reading FIFO's registers (two readings, as the instruments of the tests hold);
    // no other function touches a register.
    bool readsFifo = false;
};

// A row shows as its function's name in test output.
inline void PrintTo(const ApiRow& row, std::ostream* os) { *os << row.name; }

// The exported functions of kprx4160.h and the capacity-bounded reading lists of the internal
// header, in the header's order.
const std::vector<ApiRow>& driverApi();

// The calibration security code the simulated instrument leaves the factory with.
inline constexpr const char* kFactorySecurityCode = "TQ8053";

}  // namespace faults
