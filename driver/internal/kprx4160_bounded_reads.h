// Copyright the RX4160A project contributors; licensed under the MIT licence.
/* The reading-list queries with a capacity: the forms the front panel, which has the driver's
 * sources built in, reads into its fixed reading buffer with. Not exported by
 * libkprx4160_32 and not installed; the rest of the driver's internals stay in driver/src. */
#ifndef KPRX4160_BOUNDED_READS_HEADER
#define KPRX4160_BOUNDED_READS_HEADER

#include "kprx4160.h"

#if defined(__cplusplus)
extern "C" {
#endif

/* The reading-list queries with the capacity of `readings`: they store at most `capacity`
 * readings, set `count` to the number stored, and read and drop whatever the reply holds beyond
 * that. Otherwise they behave as kprx4160_read_Q, kprx4160_fetc_Q and kprx4160_timedFetch_Q. */
ViStatus kprx4160_readUpTo_Q(ViSession instrHndl, ViReal64 readings[], ViInt32 capacity,
                             ViPInt32 count);
ViStatus kprx4160_fetcUpTo_Q(ViSession instrHndl, ViReal64 readings[], ViInt32 capacity,
                             ViPInt32 count);
ViStatus kprx4160_timedFetchUpTo_Q(ViSession instrHndl, ViInt32 timeout, ViReal64 readings[],
                                   ViInt32 capacity, ViPInt32 count);

#if defined(__cplusplus)
}
#endif

#endif /* KPRX4160_BOUNDED_READS_HEADER */
