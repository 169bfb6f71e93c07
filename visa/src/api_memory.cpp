// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Register access: viIn*, viOut*, the block moves, viMove, and the session's window (viMapAddress,
// viPeek*, viPoke*). Shared memory is not offered by any resource here.
#include "api.h"

#include <algorithm>
#include <cstring>

using namespace visa;

namespace {

// The entry point's own arguments come first, in the registers the caller passed them in, so that
// viIn16 and its kin are a jump here with the name added.
template <class T>
ViStatus inValue(ViSession vi, ViUInt16 space, ViBusAddress offset, T* value,
                 const char* operation) {
    // T is deduced from the caller's pointer and sizeof(T) is the access width, so a ViPUInt16
    // argument makes a 2-byte read.
    TraceCall trace(operation, vi);
    trace.number("space", space).number("offset", offset, TraceCall::Base::Hex);
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        // This is tested before the bus access because reading a register can change the device,
        // for example by taking a word from a FIFO.
        if (!value) return VI_ERROR_USER_BUF;
        ViUInt64 v = 0;
        ViStatus s = session.in(space, offset, sizeof(T), v);
        // The session hands back 64 bits whatever the width, and the cast keeps the low sizeof(T)
        // bytes. On an error *value is left as the caller had it.
        if (s >= 0) *value = static_cast<T>(v);
        trace.number("value", v, TraceCall::Base::Hex);
        return s;
    });
}

// The mirror of inValue. T is deduced from the value itself, so the parameter type of each viOut
// entry point decides how many bytes go out.
template <class T>
ViStatus outValue(const char* operation, ViSession vi, ViUInt16 space, ViBusAddress offset,
                  T value) {
    TraceCall trace(operation, vi);
    trace.number("space", space)
        .number("offset", offset, TraceCall::Base::Hex)
        .number("value", value, TraceCall::Base::Hex);
    // There is no pointer to check here, so the session's status is returned directly.
    return withSession(
        trace, vi, [&](Session& session) { return session.out(space, offset, sizeof(T), value); });
}

// Block moves: `length` elements of the buffer's width.
template <class T>
ViStatus moveIn(const char* operation, ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                ViBusSize length, T* buffer) {
    // Only the start of the move and its length are traced, not the elements.
    TraceCall trace(operation, vi);
    trace.number("space", space)
        .number("offset", offset, TraceCall::Base::Hex)
        .number("length", length);
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        // With a length of 0 nothing is stored, so a null buffer is acceptable then.
        if (!buffer && length > 0) return VI_ERROR_USER_BUF;
        // The session works out the register side and calls back with each element's index and
        // value. The buffer is filled by that index in whole elements: with T a ViUInt32, element
        // 3 lands 12 bytes into it.
        return session.moveIn(Session::Path::Source, space, offset, sizeof(T), length,
                              [buffer](ViBusSize i, ViUInt64 v) { buffer[i] = static_cast<T>(v); });
    });
}

template <class T>
ViStatus moveOut(const char* operation, ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                 ViBusSize length, const T* buffer) {
    // Works as moveIn does, with the direction reversed: the callback supplies values instead of
    // receiving them.
    TraceCall trace(operation, vi);
    trace.number("space", space)
        .number("offset", offset, TraceCall::Base::Hex)
        .number("length", length);
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        if (!buffer && length > 0) return VI_ERROR_USER_BUF;
        // Path::Destination goes with writes and Path::Source with reads, throughout this code.
        // The buffer's elements are unsigned, so widening them to 64 bits adds zeros and no sign
        // bits.
        return session.moveOut(Session::Path::Destination, space, offset, sizeof(T), length,
                               [buffer](ViBusSize i) { return ViUInt64(buffer[i]); });
    });
}

// An element of the caller's memory (VI_LOCAL_SPACE, whose offsets are addresses).
ViUInt64 loadLocal(ViBusAddress64 base, unsigned width, ViBusSize index) {
    // The pointer is to bytes, so the index is scaled by hand: width 4 and index 3 read from base
    // + 12.
    const auto* at = reinterpret_cast<const unsigned char*>(base) + index * width;
    switch (width) {
        case 1: return *at;
        case 2: {
            ViUInt16 v;
            // memcpy is used because the caller's address need not be aligned for the type, and
            // dereferencing a misaligned pointer is undefined. The single byte above has no such
            // problem.
            std::memcpy(&v, at, 2);
            return v;
        }
        case 4: {
            ViUInt32 v;
            std::memcpy(&v, at, 4);
            return v;
        }
        // This case stands for width 8. The function does not check the width itself and relies on
        // move having passed it through validWidth first.
        default: {
            ViUInt64 v;
            std::memcpy(&v, at, 8);
            return v;
        }
    }
}

// The counterpart of loadLocal, with the same addressing and the same reliance on a checked width.
void storeLocal(ViBusAddress64 base, unsigned width, ViBusSize index, ViUInt64 value) {
    auto* at = reinterpret_cast<unsigned char*>(base) + index * width;
    switch (width) {
        case 1: *at = static_cast<ViUInt8>(value); break;
        case 2: {
            // The cast keeps the low bytes: 0x12345678 stored at width 2 becomes 0x5678. Copying
            // straight from value instead would pick the wrong bytes on a big-endian machine.
            auto v = static_cast<ViUInt16>(value);
            std::memcpy(at, &v, 2);
            break;
        }
        case 4: {
            auto v = static_cast<ViUInt32>(value);
            std::memcpy(at, &v, 4);
            break;
        }
        // value already has the full 8 bytes, so it needs no narrowed copy.
        default: std::memcpy(at, &value, 8); break;
    }
}

// Each width is tested alone here. Whether the two widths of a move agree is a separate question
// with its own status in move.
bool validWidth(ViUInt16 width) {
    return width == VI_WIDTH_8 || width == VI_WIDTH_16 || width == VI_WIDTH_32 ||
           width == VI_WIDTH_64;
}

// viMove: between the caller's memory and a register space, or between two places of the
// register space, which goes through a small staging block so that a long FIFO drain needs no
// buffer of its length.
ViStatus move(const char* operation, ViSession vi, ViUInt16 srcSpace, ViBusAddress64 srcOffset,
              ViUInt16 srcWidth, ViUInt16 destSpace, ViBusAddress64 destOffset, ViUInt16 destWidth,
              ViBusSize length) {
    // After the argument checks there are four routes: memory to memory, register space to memory,
    // memory to register space, and register space to register space. The first three return
    // early, so the staging loop at the end serves only the last.
    TraceCall trace(operation, vi);
    trace.number("srcSpace", srcSpace)
        .number("srcOffset", srcOffset, TraceCall::Base::Hex)
        .number("srcWidth", srcWidth)
        .number("destSpace", destSpace)
        .number("destOffset", destOffset, TraceCall::Base::Hex)
        .number("destWidth", destWidth)
        .number("length", length);
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        // The order decides the status. Widths 3 and 3 are equal but invalid and give
        // VI_ERROR_INV_WIDTH, while 2 and 4 are both valid and give VI_ERROR_NSUP_VAR_WIDTH.
        if (!validWidth(srcWidth) || !validWidth(destWidth)) return VI_ERROR_INV_WIDTH;
        if (srcWidth != destWidth) return VI_ERROR_NSUP_VAR_WIDTH;
        // The VISA width codes are the byte counts 1, 2, 4 and 8, so the code serves directly as
        // the element size.
        const unsigned width = srcWidth;
        const bool srcLocal = srcSpace == VI_LOCAL_SPACE;
        const bool destLocal = destSpace == VI_LOCAL_SPACE;
        // In local space the offset is a pointer, so 0 means null and is refused when there is
        // something to move. In a register space 0 is an ordinary offset and passes.
        if (length > 0 && ((srcLocal && srcOffset == 0) || (destLocal && destOffset == 0)))
            return VI_ERROR_USER_BUF;
        if (srcLocal && destLocal) {
            // A copy that stays within the caller's memory is offered only on VXI resources. The
            // check must precede the memmove so that a refused call changes nothing.
            if (!session.resource().name().isVxi()) return VI_ERROR_NSUP_OPER;
            // memmove allows the two ranges to overlap. The length is in elements, so 10 elements
            // of width 4 copy 40 bytes. The session's increments play no part on this route.
            std::memmove(reinterpret_cast<void*>(destOffset),
                         reinterpret_cast<const void*>(srcOffset), length * width);
            return VI_SUCCESS;
        }
        // One side is plain memory, so a single session call covers the whole length and each
        // value goes straight to its place without staging. The local side is packed, element i at
        // i * width.
        if (destLocal)
            return session.moveIn(
                Session::Path::Source, srcSpace, srcOffset, width, length,
                [&](ViBusSize i, ViUInt64 v) { storeLocal(destOffset, width, i, v); });
        // The same in the other direction, with loadLocal supplying each element as the session
        // asks for it.
        if (srcLocal)
            return session.moveOut(Session::Path::Destination, destSpace, destOffset, width, length,
                                   [&](ViBusSize i) { return loadLocal(srcOffset, width, i); });
        // The stage holds 64 values of 8 bytes, 512 bytes of stack, whatever the element width is.
        constexpr ViBusSize kStage = 64;
        ViUInt64 stage[kStage];
        ViInt32 srcStep;
        ViInt32 destStep;
        {
            // Both increments are copied under the mutex, so they are a matching pair. The inner
            // scope releases the lock before the transfers, which may take long, and every block
            // offset below uses this one snapshot.
            std::lock_guard<SessionLocks> guard(session.mutex);
            srcStep = session.attributes.sourceIncrement;
            destStep = session.attributes.destinationIncrement;
        }
        // A length of 150 is moved as 64, 64 and 22 elements. A length of 0 skips the loop and
        // succeeds without touching the bus.
        for (ViBusSize done = 0; done < length;) {
            const ViBusSize n = std::min(kStage, length - done);
            // The session steps within a block, and this offset places the start of the block.
            // With width 4 and an increment of 1 the second block starts 256 bytes on; with an
            // increment of 0 each block starts at the same register, as draining a FIFO needs.
            ViStatus s =
                session.moveIn(Session::Path::Source, srcSpace, srcOffset + done * width * srcStep,
                               width, n, [&](ViBusSize i, ViUInt64 v) { stage[i] = v; });
            // A failure ends the move at once. Blocks already written stay written, and the status
            // alone does not tell how many there were.
            if (s < 0) return s;
            // The block is written out before the next one is read, because the same stage is
            // reused. The destination steps by its own increment, so a FIFO can be drained into
            // consecutive addresses.
            s = session.moveOut(Session::Path::Destination, destSpace,
                                destOffset + done * width * destStep, width, n,
                                [&](ViBusSize i) { return stage[i]; });
            if (s < 0) return s;
            // Advances only after both halves have succeeded, so done counts elements that have
            // reached the destination.
            done += n;
        }
        return VI_SUCCESS;
    });
}

template <class T>
void peek(ViSession vi, ViAddr address, T* value) {
    // There is no status to return, so a null pointer simply ends the call.
    if (!value) return;
    // A peek outside the window reads all ones, as a bus read that nothing answers does.
    ViUInt64 v = ~ViUInt64(0);
    // v lives outside the lambda so that its value is still there to store afterwards. The status
    // returned inside has no reader.
    guarded([&]() -> ViStatus {
        Ref<Session> session;
        // A failed lookup leaves v at its initial all ones. A refused peek sets it again, so the
        // result does not depend on what session->peek left in v.
        if (lookupSession(vi, session) >= 0 && !session->peek(address, sizeof(T), v))
            v = ~ViUInt64(0);
        return VI_SUCCESS;
    });
    *value = static_cast<T>(v);
}

template <class T>
void poke(ViSession vi, ViAddr address, T value) {
    // A poke outside the window writes nothing.
    guarded([&]() -> ViStatus {
        // An unknown session is ignored in silence, since poke has no way to report it. The result
        // of session->poke is dropped for the same reason.
        Ref<Session> session;
        if (lookupSession(vi, session) >= 0) session->poke(address, sizeof(T), value);
        return VI_SUCCESS;
    });
}

ViStatus mapAddress(const char* operation, ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                    ViBusSize size, ViBoolean access, ViPAddr address) {
    // Shared by viMapAddress and viMapAddressEx, with operation telling them apart in the trace.
    TraceCall trace(operation, vi);
    trace.number("space", space)
        .number("offset", offset, TraceCall::Base::Hex)
        .number("size", size);
    // Cleared before withSession runs, so a caller that ignores the status of an early failure
    // holds null and not an old window address.
    if (address) *address = nullptr;
    return withSession(trace, vi, [&](Session& session) -> ViStatus {
        if (!address) return VI_ERROR_USER_BUF;
        // Only the owner's access is defined.
        if (access != VI_FALSE) return VI_ERROR_INV_ACC_MODE;
        // The session writes the window's address straight into the caller's variable. That
        // address is meant for viPeek and viPoke on the same session.
        return session.mapWindow(space, offset, size, *address);
    });
}

}  // namespace

extern "C" {

// This and the other viIn entry points differ only in the pointer type, which selects the access
// width, and in the name traced.
ViStatus _VI_FUNC viIn8(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt8 val8) {
    return inValue(vi, space, offset, val8, "viIn8");
}
ViStatus _VI_FUNC viIn16(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt16 val16) {
    return inValue(vi, space, offset, val16, "viIn16");
}
ViStatus _VI_FUNC viIn32(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt32 val32) {
    return inValue(vi, space, offset, val32, "viIn32");
}
ViStatus _VI_FUNC viIn64(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt64 val64) {
    return inValue(vi, space, offset, val64, "viIn64");
}
// The type of val8 alone makes this a 1-byte write, so changing a parameter type in this group
// would change the bus access.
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
    return inValue(vi, space, offset, val8, "viIn8Ex");
}
ViStatus _VI_FUNC viIn16Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViPUInt16 val16) {
    return inValue(vi, space, offset, val16, "viIn16Ex");
}
ViStatus _VI_FUNC viIn32Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViPUInt32 val32) {
    return inValue(vi, space, offset, val32, "viIn32Ex");
}
ViStatus _VI_FUNC viIn64Ex(ViSession vi, ViUInt16 space, ViBusAddress64 offset, ViPUInt64 val64) {
    return inValue(vi, space, offset, val64, "viIn64Ex");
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

// Lengths in this group count elements, not bytes: a length of 100 fills 100 bytes here but 400 in
// viMoveIn32.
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
// The buffer type is not const in the signature, but moveOut takes it as const and only reads from
// it.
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

// moveIn and moveOut take a ViBusAddress64, so these forms and the plain ones above run the same
// code and differ only in the offset type of the signature.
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

// The arguments are two triples of space, offset and width, source first. The length counts
// elements and applies to both sides.
ViStatus _VI_FUNC viMove(ViSession vi, ViUInt16 srcSpace, ViBusAddress srcOffset, ViUInt16 srcWidth,
                         ViUInt16 destSpace, ViBusAddress destOffset, ViUInt16 destWidth,
                         ViBusSize length) {
    return move("viMove", vi, srcSpace, srcOffset, srcWidth, destSpace, destOffset, destWidth,
                length);
}
ViStatus _VI_FUNC viMoveEx(ViSession vi, ViUInt16 srcSpace, ViBusAddress64 srcOffset,
                           ViUInt16 srcWidth, ViUInt16 destSpace, ViBusAddress64 destOffset,
                           ViUInt16 destWidth, ViBusSize length) {
    return move("viMoveEx", vi, srcSpace, srcOffset, srcWidth, destSpace, destOffset, destWidth,
                length);
}
// Asynchronous moves belong with the other asynchronous operations.
ViStatus _VI_FUNC viMoveAsync(ViSession vi, ViUInt16, ViBusAddress, ViUInt16, ViUInt16,
                              ViBusAddress, ViUInt16, ViBusSize, ViPJobId jobId) {
    // The job id is zeroed so that the caller is not left with an old one to wait on. The other
    // arguments are unnamed because they are not examined.
    if (jobId) *jobId = 0;
    return unsupported("viMoveAsync", vi);
}
ViStatus _VI_FUNC viMoveAsyncEx(ViSession vi, ViUInt16, ViBusAddress64, ViUInt16, ViUInt16,
                                ViBusAddress64, ViUInt16, ViBusSize, ViPJobId jobId) {
    if (jobId) *jobId = 0;
    return unsupported("viMoveAsyncEx", vi);
}

// The suggested address is ignored, so callers must use the one stored through address.
ViStatus _VI_FUNC viMapAddress(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize size,
                               ViBoolean access, ViAddr /*suggested*/, ViPAddr address) {
    return mapAddress("viMapAddress", vi, space, offset, size, access, address);
}
ViStatus _VI_FUNC viMapAddressEx(ViSession vi, ViUInt16 space, ViBusAddress64 offset,
                                 ViBusSize size, ViBoolean access, ViAddr /*suggested*/,
                                 ViPAddr address) {
    return mapAddress("viMapAddressEx", vi, space, offset, size, access, address);
}
// Takes no address, because the session holds the window itself.
ViStatus _VI_FUNC viUnmapAddress(ViSession vi) {
    TraceCall trace("viUnmapAddress", vi);
    return withSession(trace, vi, [](Session& session) { return session.unmapWindow(); });
}

// Shared memory needs a memory space that no resource here has.
ViStatus _VI_FUNC viMemAlloc(ViSession vi, ViBusSize, ViPBusAddress offset) {
    // Cleared although the call is refused, so that the caller does not take an old value for an
    // allocated offset.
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

// viPeek and viPoke act through the session's window; they return nothing, so an address
// outside it reads all ones and writes nothing. Neither touches the memory at `address`.
void _VI_FUNC viPeek8(ViSession vi, ViAddr address, ViPUInt8 val8) { peek(vi, address, val8); }
// The pointer type sets the width here too, so a miss reads 0xFFFF in this form and 0xFF in
// viPeek8.
void _VI_FUNC viPeek16(ViSession vi, ViAddr address, ViPUInt16 val16) { peek(vi, address, val16); }
void _VI_FUNC viPeek32(ViSession vi, ViAddr address, ViPUInt32 val32) { peek(vi, address, val32); }
void _VI_FUNC viPeek64(ViSession vi, ViAddr address, ViPUInt64 val64) { peek(vi, address, val64); }
// The type of the value sets the width of the write, as it does for viOut.
void _VI_FUNC viPoke8(ViSession vi, ViAddr address, ViUInt8 val8) { poke(vi, address, val8); }
void _VI_FUNC viPoke16(ViSession vi, ViAddr address, ViUInt16 val16) { poke(vi, address, val16); }
void _VI_FUNC viPoke32(ViSession vi, ViAddr address, ViUInt32 val32) { poke(vi, address, val32); }
void _VI_FUNC viPoke64(ViSession vi, ViAddr address, ViUInt64 val64) { poke(vi, address, val64); }

}  // extern "C"
