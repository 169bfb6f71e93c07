// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Register access (viIn*, viOut*, viMoveIn*, viMoveOut*); mapping and shared memory are not
// offered by any resource here.
#include "api.h"

#include <cstring>

using namespace visa;

namespace {

template <class T>
ViStatus inValue(const char* operation, ViSession vi, ViUInt16 space, ViBusAddress offset,
                 T* value) {
    TraceCall trace(operation, vi);
    trace.number("space", space).number("offset", offset, TraceCall::Base::Hex);
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        if (!value) return VI_ERROR_USER_BUF;
        ViUInt64 v = 0;
        ViStatus s = session.in(space, offset, sizeof(T), v);
        if (s >= 0) *value = static_cast<T>(v);
        trace.number("value", v, TraceCall::Base::Hex);
        return s;
    });
}

template <class T>
ViStatus outValue(const char* operation, ViSession vi, ViUInt16 space, ViBusAddress offset,
                  T value) {
    TraceCall trace(operation, vi);
    trace.number("space", space)
        .number("offset", offset, TraceCall::Base::Hex)
        .number("value", value, TraceCall::Base::Hex);
    return withSession(
        trace, vi, [&](Session& session) { return session.out(space, offset, sizeof(T), value); });
}

// Block moves: `length` elements; an increment of 0 keeps the address (a FIFO register).
template <class T>
ViStatus moveIn(const char* operation, ViSession vi, ViUInt16 space, ViBusAddress offset,
                ViBusSize length, T* buffer) {
    TraceCall trace(operation, vi);
    trace.number("space", space)
        .number("offset", offset, TraceCall::Base::Hex)
        .number("length", length);
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        if (!buffer && length > 0) return VI_ERROR_USER_BUF;
        ViInt32 increment;
        {
            std::lock_guard<std::mutex> guard(session.mutex);
            increment = session.attributes.sourceIncrement;
        }
        for (ViBusSize i = 0; i < length; ++i) {
            ViUInt64 v = 0;
            ViStatus s = session.in(space, offset + i * increment * sizeof(T), sizeof(T), v);
            if (s < 0) return s;
            buffer[i] = static_cast<T>(v);
        }
        return VI_SUCCESS;
    });
}

template <class T>
ViStatus moveOut(const char* operation, ViSession vi, ViUInt16 space, ViBusAddress offset,
                 ViBusSize length, const T* buffer) {
    TraceCall trace(operation, vi);
    trace.number("space", space)
        .number("offset", offset, TraceCall::Base::Hex)
        .number("length", length);
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        if (!buffer && length > 0) return VI_ERROR_USER_BUF;
        ViInt32 increment;
        {
            std::lock_guard<std::mutex> guard(session.mutex);
            increment = session.attributes.destinationIncrement;
        }
        for (ViBusSize i = 0; i < length; ++i) {
            ViStatus s =
                session.out(space, offset + i * increment * sizeof(T), sizeof(T), buffer[i]);
            if (s < 0) return s;
        }
        return VI_SUCCESS;
    });
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC viIn8(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt8 val8) {
    return inValue("viIn8", vi, space, offset, val8);
}
ViStatus _VI_FUNC viIn16(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt16 val16) {
    return inValue("viIn16", vi, space, offset, val16);
}
ViStatus _VI_FUNC viIn32(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt32 val32) {
    return inValue("viIn32", vi, space, offset, val32);
}
ViStatus _VI_FUNC viIn64(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt64 val64) {
    return inValue("viIn64", vi, space, offset, val64);
}
ViStatus _VI_FUNC viOut8(ViSession vi, ViUInt16 space, ViBusAddress offset, ViUInt8 val8) {
    return outValue("viOut8", vi, space, offset, val8);
}
ViStatus _VI_FUNC viOut16(ViSession vi, ViUInt16 space, ViBusAddress offset, ViUInt16 val16) {
    return outValue("viOut16", vi, space, offset, val16);
}
ViStatus _VI_FUNC viOut32(ViSession vi, ViUInt16 space, ViBusAddress offset, ViUInt32 val32) {
    return outValue("viOut32", vi, space, offset, val32);
}
ViStatus _VI_FUNC viOut64(ViSession vi, ViUInt16 space, ViBusAddress offset, ViUInt64 val64) {
    return outValue("viOut64", vi, space, offset, val64);
}

ViStatus _VI_FUNC viIn8Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViPUInt8 val8) {
    return inValue("viIn8Ex", vi, space, offset, val8);
}
ViStatus _VI_FUNC viIn16Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViPUInt16 val16) {
    return inValue("viIn16Ex", vi, space, offset, val16);
}
ViStatus _VI_FUNC viIn32Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViPUInt32 val32) {
    return inValue("viIn32Ex", vi, space, offset, val32);
}
ViStatus _VI_FUNC viIn64Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViPUInt64 val64) {
    return inValue("viIn64Ex", vi, space, offset, val64);
}
ViStatus _VI_FUNC viOut8Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViUInt8 val8) {
    return outValue("viOut8Ex", vi, space, offset, val8);
}
ViStatus _VI_FUNC viOut16Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViUInt16 val16) {
    return outValue("viOut16Ex", vi, space, offset, val16);
}
ViStatus _VI_FUNC viOut32Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViUInt32 val32) {
    return outValue("viOut32Ex", vi, space, offset, val32);
}
ViStatus _VI_FUNC viOut64Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViUInt64 val64) {
    return outValue("viOut64Ex", vi, space, offset, val64);
}

ViStatus _VI_FUNC viMoveIn8(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length,
                            ViAUInt8 buf8) {
    return moveIn("viMoveIn8", vi, space, offset, length, buf8);
}
ViStatus _VI_FUNC viMoveIn16(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length,
                             ViAUInt16 buf16) {
    return moveIn("viMoveIn16", vi, space, offset, length, buf16);
}
ViStatus _VI_FUNC viMoveIn32(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length,
                             ViAUInt32 buf32) {
    return moveIn("viMoveIn32", vi, space, offset, length, buf32);
}
ViStatus _VI_FUNC viMoveIn64(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length,
                             ViAUInt64 buf64) {
    return moveIn("viMoveIn64", vi, space, offset, length, buf64);
}
ViStatus _VI_FUNC viMoveOut8(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length,
                             ViAUInt8 buf8) {
    return moveOut("viMoveOut8", vi, space, offset, length, buf8);
}
ViStatus _VI_FUNC viMoveOut16(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length,
                              ViAUInt16 buf16) {
    return moveOut("viMoveOut16", vi, space, offset, length, buf16);
}
ViStatus _VI_FUNC viMoveOut32(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length,
                              ViAUInt32 buf32) {
    return moveOut("viMoveOut32", vi, space, offset, length, buf32);
}
ViStatus _VI_FUNC viMoveOut64(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length,
                              ViAUInt64 buf64) {
    return moveOut("viMoveOut64", vi, space, offset, length, buf64);
}

ViStatus _VI_FUNC viMoveIn8Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViBusSize length,
                              ViAUInt8 buf8) {
    return moveIn("viMoveIn8Ex", vi, space, offset, length, buf8);
}
ViStatus _VI_FUNC viMoveIn16Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                               ViBusSize length, ViAUInt16 buf16) {
    return moveIn("viMoveIn16Ex", vi, space, offset, length, buf16);
}
ViStatus _VI_FUNC viMoveIn32Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                               ViBusSize length, ViAUInt32 buf32) {
    return moveIn("viMoveIn32Ex", vi, space, offset, length, buf32);
}
ViStatus _VI_FUNC viMoveIn64Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                               ViBusSize length, ViAUInt64 buf64) {
    return moveIn("viMoveIn64Ex", vi, space, offset, length, buf64);
}
ViStatus _VI_FUNC viMoveOut8Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                               ViBusSize length, ViAUInt8 buf8) {
    return moveOut("viMoveOut8Ex", vi, space, offset, length, buf8);
}
ViStatus _VI_FUNC viMoveOut16Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                                ViBusSize length, ViAUInt16 buf16) {
    return moveOut("viMoveOut16Ex", vi, space, offset, length, buf16);
}
ViStatus _VI_FUNC viMoveOut32Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                                ViBusSize length, ViAUInt32 buf32) {
    return moveOut("viMoveOut32Ex", vi, space, offset, length, buf32);
}
ViStatus _VI_FUNC viMoveOut64Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                                ViBusSize length, ViAUInt64 buf64) {
    return moveOut("viMoveOut64Ex", vi, space, offset, length, buf64);
}

// Moves between two address spaces, window mapping and shared memory need hardware that no
// resource here has.
ViStatus _VI_FUNC viMove(ViSession vi, ViUInt16, ViBusAddress, ViUInt16, ViUInt16, ViBusAddress,
                         ViUInt16, ViBusSize) {
    return unsupported("viMove", vi);
}
ViStatus _VI_FUNC viMoveAsync(ViSession vi, ViUInt16, ViBusAddress, ViUInt16, ViUInt16,
                              ViBusAddress, ViUInt16, ViBusSize, ViPJobId jobId) {
    if (jobId) *jobId = 0;
    return unsupported("viMoveAsync", vi);
}
ViStatus _VI_FUNC viMoveEx(ViSession vi, ViUInt16, ViBusAddress64, ViUInt16, ViUInt16,
                           ViBusAddress64, ViUInt16, ViBusSize) {
    return unsupported("viMoveEx", vi);
}
ViStatus _VI_FUNC viMoveAsyncEx(ViSession vi, ViUInt16, ViBusAddress64, ViUInt16, ViUInt16,
                                ViBusAddress64, ViUInt16, ViBusSize, ViPJobId jobId) {
    if (jobId) *jobId = 0;
    return unsupported("viMoveAsyncEx", vi);
}
ViStatus _VI_FUNC viMapAddress(ViSession vi, ViUInt16, ViBusAddress, ViBusSize, ViBoolean, ViAddr,
                               ViPAddr address) {
    if (address) *address = nullptr;
    return unsupported("viMapAddress", vi);
}
ViStatus _VI_FUNC viMapAddressEx(ViSession vi, ViUInt16, ViBusAddress64, ViBusSize, ViBoolean,
                                 ViAddr, ViPAddr address) {
    if (address) *address = nullptr;
    return unsupported("viMapAddressEx", vi);
}
ViStatus _VI_FUNC viUnmapAddress(ViSession vi) { return unsupported("viUnmapAddress", vi); }

ViStatus _VI_FUNC viMemAlloc(ViSession vi, ViBusSize, ViPBusAddress offset) {
    if (offset) *offset = 0;
    return unsupported("viMemAlloc", vi);
}
ViStatus _VI_FUNC viMemFree(ViSession vi, ViBusAddress) { return unsupported("viMemFree", vi); }
ViStatus _VI_FUNC viMemAllocEx(ViSession vi, ViBusSize, ViPBusAddress64 offset) {
    if (offset) *offset = 0;
    return unsupported("viMemAllocEx", vi);
}
ViStatus _VI_FUNC viMemFreeEx(ViSession vi, ViBusAddress64) {
    return unsupported("viMemFreeEx", vi);
}

// viPeek and viPoke dereference an address that viMapAddress returned. As no window can be
// mapped, no address is valid: a peek reads all ones, as a bus read that nothing answers does,
// and a poke writes nothing. Neither touches the memory at `address`.
void _VI_FUNC viPeek8(ViSession, ViAddr, ViPUInt8 val8) {
    if (val8) *val8 = 0xFF;
}
void _VI_FUNC viPeek16(ViSession, ViAddr, ViPUInt16 val16) {
    if (val16) *val16 = 0xFFFF;
}
void _VI_FUNC viPeek32(ViSession, ViAddr, ViPUInt32 val32) {
    if (val32) *val32 = 0xFFFFFFFFu;
}
void _VI_FUNC viPeek64(ViSession, ViAddr, ViPUInt64 val64) {
    if (val64) *val64 = ~ViUInt64(0);
}
void _VI_FUNC viPoke8(ViSession, ViAddr, ViUInt8) {}
void _VI_FUNC viPoke16(ViSession, ViAddr, ViUInt16) {}
void _VI_FUNC viPoke32(ViSession, ViAddr, ViUInt32) {}
void _VI_FUNC viPoke64(ViSession, ViAddr, ViUInt64) {}

}  // extern "C"
