// Copyright the RX4160A project contributors; licensed under the MIT licence.
/* Routines under the exported API: the command channel every operation is built from, the
 * argument validators, the identification check, and (kprx4160_bounded_reads.h, which the front
 * panel includes) capacity-bounded forms of the reading-list queries. Not part of the library's
 * public interface. */
#ifndef KPRX4160_INTERNAL_HEADER
#define KPRX4160_INTERNAL_HEADER

#include "kprx4160.h"
#include "kprx4160_bounded_reads.h"

#if defined(__cplusplus)
extern "C" {
#endif

/* VI_ERROR_INV_OBJECT for a null session; nothing else is checked. */
ViStatus kprx4160_invalidSession(ViSession instrHndl);

/* `error` when value lies outside min..max (inclusive), else VI_SUCCESS. A real that is not a
 * number is outside every range. */
ViStatus kprx4160_invalidIntegerRange(ViInt16 value, ViInt16 min, ViInt16 max, ViStatus error);
ViStatus kprx4160_invalidLongIntegerRange(ViInt32 value, ViInt32 min, ViInt32 max, ViStatus error);
ViStatus kprx4160_invalidRealRange(ViReal64 value, ViReal64 min, ViReal64 max, ViStatus error);

/* Writes `len` characters of `cmd`; appends the command to the SCPI log while the log is on. */
ViStatus kprx4160_sendWSCmd(ViSession instrHndl, const ViChar cmd[], ViUInt32 len);

/* Reads one reply into `buf` (room for `count` characters) and terminates it inside `buf`.
 * A reply that does not fit is cut, and the rest of it is read and dropped so that the next
 * query gets its own reply. */
ViStatus kprx4160_readInstrBuff(ViSession instrHndl, ViChar buf[], ViUInt32 count);

/* Asks "*ESR?"; kprx4160_INSTRUMENT_ERROR when a query, execution or command error is flagged,
 * VI_ERROR_INV_RESPONSE when the reply holds no number. */
ViStatus kprx4160_checkInstrError(ViSession instrHndl);

/* Index of the first of table[0..last] equal to `reply` without one trailing line feed; a reply
 * longer than the look-up's 79-character working copy equals no entry. */
ViStatus kprx4160_findIndex(const ViChar* const table[], ViInt16 last, const ViChar reply[],
                            ViPInt16 index);

/* Compares the session's VXI manufacturer identification and model code with the served
 * instrument's. */
ViStatus kprx4160_checkInstrId(ViSession instrHndl);

#if defined(__cplusplus)
}
#endif

#endif /* KPRX4160_INTERNAL_HEADER */
