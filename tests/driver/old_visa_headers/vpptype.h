// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The project's own VISA header in the shape of VISA headers before version 5, which declare
// no constant text or buffer types: viWrite takes ViBuf, viOpen ViRsrc, viFindRsrc and viScanf
// ViString. Only for the check that the driver compiles against such headers.
// VXIplug&play instrument-driver types and status codes (VPP-3.4): the header a driver's own
// header includes instead of visa.h.
#ifndef __VPPTYPE_HEADER__
#define __VPPTYPE_HEADER__

#include "visatype.h"

#define VI_ON (1)
#define VI_OFF (0)

/* Completion codes of instrument drivers. */
#define VI_WARN_NSUP_ID_QUERY (0x3FFC0101L)
#define VI_WARN_NSUP_RESET (0x3FFC0102L)
#define VI_WARN_NSUP_SELF_TEST (0x3FFC0103L)
#define VI_WARN_NSUP_ERROR_QUERY (0x3FFC0104L)
#define VI_WARN_NSUP_REV_QUERY (0x3FFC0105L)

/* Error codes of instrument drivers. */
#define VI_ERROR_PARAMETER1 (_VI_ERROR + 0x3FFC0001L)
#define VI_ERROR_PARAMETER2 (_VI_ERROR + 0x3FFC0002L)
#define VI_ERROR_PARAMETER3 (_VI_ERROR + 0x3FFC0003L)
#define VI_ERROR_PARAMETER4 (_VI_ERROR + 0x3FFC0004L)
#define VI_ERROR_PARAMETER5 (_VI_ERROR + 0x3FFC0005L)
#define VI_ERROR_PARAMETER6 (_VI_ERROR + 0x3FFC0006L)
#define VI_ERROR_PARAMETER7 (_VI_ERROR + 0x3FFC0007L)
#define VI_ERROR_PARAMETER8 (_VI_ERROR + 0x3FFC0008L)
#define VI_ERROR_FAIL_ID_QUERY (_VI_ERROR + 0x3FFC0011L)
#define VI_ERROR_INV_RESPONSE (_VI_ERROR + 0x3FFC0012L)

/* Instrument-specific codes: errors from 0xBFFC0800, warnings from 0x3FFC0800. */
#define VI_INSTR_WARNING_OFFSET (0x3FFC0800L)
#define VI_INSTR_ERROR_OFFSET (_VI_ERROR + 0x3FFC0800L)

#endif /* __VPPTYPE_HEADER__ */
