// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The read-back of an instrument's whole configuration into its record: a fixed series of
// queries, each storing straight into its field. The first failing query is reported with
// errorPopup and ends the routine; the fields stored before it keep their new values.

#include "uut_record.h"

inline constexpr int kDioBufferSize = 512;

// The direct command last sent by a panel routine and its reply (a reply longer than the buffer
// is cut).
extern char dioCommand[kDioBufferSize];
extern char dioReply[kDioBufferSize];

// Everything but the linear-calibration values; ends with the four routines below.
void queryDMM(UutRecord* uut);
void queryDMMcal(UutRecord* uut);
void queryDMMcalLin(UutRecord* uut);
// Keeps functionOrigin as its caller set it.
void queryDMMcalc(UutRecord* uut);
void queryDMMtrig(UutRecord* uut);
void queryDMMstatRegs(UutRecord* uut);

// The direct-command step: formats the command into dioCommand, names it, sends it with
// kprx4160_directIO and leaves the reply in dioReply; a failure is reported as callFailed does.
bool directCommandFailed(const UutRecord& uut, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Conversions of a direct command's reply: a decimal integer, and a real truncated toward zero.
// A reply that is no number gives 0; values beyond the 32-bit range are clamped to it.
ViInt32 replyAsInteger(const char* reply);
ViInt32 replyAsTruncatedReal(const char* reply);
