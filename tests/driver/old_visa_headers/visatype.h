// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The project's own VISA header in the shape of VISA headers before version 5, which declare
// no constant text or buffer types: viWrite takes ViBuf, viOpen ViRsrc, viFindRsrc and viScanf
// ViString. Only for the check that the driver compiles against such headers.
// Fundamental VISA types (VPP-4.3.2) for 64-bit Linux: 32-bit handles, statuses and counts,
// 64-bit attribute states and bus addresses. The guard is the standard one, so that this header
// and a vendor's never define the types twice in one translation unit.
#ifndef __VISATYPE_HEADER__
#define __VISATYPE_HEADER__

#include <limits.h>
#include <stdarg.h>

#if defined(_WIN64)
#define _VI_FAR
#define _VI_FUNC __fastcall
#define _VI_FUNCC __fastcall
#define _VI_FUNCH __fastcall
#define _VI_SIGNED signed
#elif defined(_WIN32)
#define _VI_FAR
#define _VI_FUNC __stdcall
#define _VI_FUNCC __cdecl
#define _VI_FUNCH __stdcall
#define _VI_SIGNED signed
#else
#define _VI_FAR
#define _VI_FUNC
#define _VI_FUNCC
#define _VI_FUNCH
#define _VI_SIGNED signed
#endif

#define _VI_ERROR (-2147483647L - 1)
#define _VI_PTR _VI_FAR*

#if defined(__GNUC__) && (__GNUC__ >= 3)
#define _VI_INT64_UINT64_DEFINED
typedef unsigned long long ViUInt64;
typedef _VI_SIGNED long long ViInt64;
#elif defined(_MSC_VER)
#define _VI_INT64_UINT64_DEFINED
typedef unsigned __int64 ViUInt64;
typedef _VI_SIGNED __int64 ViInt64;
#endif
#if defined(_VI_INT64_UINT64_DEFINED)
typedef ViUInt64 _VI_PTR ViPUInt64;
typedef ViUInt64 _VI_PTR ViAUInt64;
typedef ViInt64 _VI_PTR ViPInt64;
typedef ViInt64 _VI_PTR ViAInt64;
#endif

#if defined(LONG_MAX) && (LONG_MAX > 0x7FFFFFFFL)
#define _VISA_ENV_IS_64_BIT
typedef unsigned int ViUInt32;
typedef _VI_SIGNED int ViInt32;
#else
typedef unsigned long ViUInt32;
typedef _VI_SIGNED long ViInt32;
#endif
typedef ViUInt32 _VI_PTR ViPUInt32;
typedef ViUInt32 _VI_PTR ViAUInt32;
typedef ViInt32 _VI_PTR ViPInt32;
typedef ViInt32 _VI_PTR ViAInt32;

typedef unsigned short ViUInt16;
typedef ViUInt16 _VI_PTR ViPUInt16;
typedef ViUInt16 _VI_PTR ViAUInt16;
typedef _VI_SIGNED short ViInt16;
typedef ViInt16 _VI_PTR ViPInt16;
typedef ViInt16 _VI_PTR ViAInt16;

typedef unsigned char ViUInt8;
typedef ViUInt8 _VI_PTR ViPUInt8;
typedef ViUInt8 _VI_PTR ViAUInt8;
typedef _VI_SIGNED char ViInt8;
typedef ViInt8 _VI_PTR ViPInt8;
typedef ViInt8 _VI_PTR ViAInt8;

typedef char ViChar;
typedef ViChar _VI_PTR ViPChar;
typedef ViChar _VI_PTR ViAChar;

typedef unsigned char ViByte;
typedef ViByte _VI_PTR ViPByte;
typedef ViByte _VI_PTR ViAByte;

typedef void _VI_PTR ViAddr;
typedef ViAddr _VI_PTR ViPAddr;
typedef ViAddr _VI_PTR ViAAddr;

typedef float ViReal32;
typedef ViReal32 _VI_PTR ViPReal32;
typedef ViReal32 _VI_PTR ViAReal32;

typedef double ViReal64;
typedef ViReal64 _VI_PTR ViPReal64;
typedef ViReal64 _VI_PTR ViAReal64;

typedef ViPByte ViBuf;
typedef ViPByte ViPBuf;
typedef ViPByte _VI_PTR ViABuf;

typedef ViPChar ViString;
typedef ViPChar ViPString;
typedef ViPChar _VI_PTR ViAString;

typedef ViString ViRsrc;
typedef ViString ViPRsrc;
typedef ViString _VI_PTR ViARsrc;

typedef ViUInt16 ViBoolean;
typedef ViBoolean _VI_PTR ViPBoolean;
typedef ViBoolean _VI_PTR ViABoolean;

typedef ViInt32 ViStatus;
typedef ViStatus _VI_PTR ViPStatus;
typedef ViStatus _VI_PTR ViAStatus;

typedef ViUInt32 ViVersion;
typedef ViVersion _VI_PTR ViPVersion;
typedef ViVersion _VI_PTR ViAVersion;

typedef ViUInt32 ViObject;
typedef ViObject _VI_PTR ViPObject;
typedef ViObject _VI_PTR ViAObject;

typedef ViObject ViSession;
typedef ViSession _VI_PTR ViPSession;
typedef ViSession _VI_PTR ViASession;

typedef ViUInt32 ViAttr;

#ifndef _VI_CONST_STRING_DEFINED
#define _VI_CONST_STRING_DEFINED
#endif

#define VI_NULL (0)
#define VI_TRUE (1)
#define VI_FALSE (0)

#define VI_SUCCESS (0L)

/* Backward-compatibility aliases of the convention macros. */
#define VISAFN _VI_FUNC
#define ViPtr _VI_PTR

/* The ABI that PyVISA and vendor drivers expect of a 64-bit Linux library. */
#if defined(__cplusplus) && (__cplusplus >= 201103L)
static_assert(sizeof(ViUInt32) == 4, "ViUInt32 must be 32 bits");
static_assert(sizeof(ViStatus) == 4, "ViStatus must be 32 bits");
static_assert(sizeof(ViSession) == 4, "ViSession must be 32 bits");
static_assert(sizeof(ViBoolean) == 2, "ViBoolean must be 16 bits");
#elif defined(__STDC_VERSION__) && (__STDC_VERSION__ >= 201112L)
_Static_assert(sizeof(ViUInt32) == 4, "ViUInt32 must be 32 bits");
_Static_assert(sizeof(ViStatus) == 4, "ViStatus must be 32 bits");
_Static_assert(sizeof(ViSession) == 4, "ViSession must be 32 bits");
_Static_assert(sizeof(ViBoolean) == 2, "ViBoolean must be 16 bits");
#endif

#endif /* __VISATYPE_HEADER__ */
