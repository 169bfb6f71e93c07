// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Every function of the driver's API as a row: how to call it on a session, with every output
// in a guarded buffer of the size the API documents. The fault-injection test and the driver's
// reply fuzzer both run the whole table.

#include <visa.h>

#include <vector>

#include "guarded_outputs.h"
#include "kprx4160_internal.h"

namespace faults {

// The resource every row talks to; the rows that open sessions themselves open this one.
inline constexpr const char* kInstrumentResource = "VXI0::24::INSTR";

// What one call gets: the session, the outputs, and the room of the reading lists whose length
// the caller vouches for.
struct ApiCall {
    ViSession vi = VI_NULL;
    GuardedOutputs& out;
    ViInt32 listCapacity = 16;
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
    // The reads of the reading FIFO's registers the call makes on the FIFO the fault test sets up
    // (two readings); no other function reads registers.
    unsigned fifoRegisterReads = 0;
};

// The exported functions of kprx4160.h and the capacity-bounded reading lists of the internal
// header, in the header's order.
const std::vector<ApiRow>& driverApi();

// The calibration security code the simulated instrument leaves the factory with.
inline constexpr const char* kFactorySecurityCode = "TQ8053";

}  // namespace faults
