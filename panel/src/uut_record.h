// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// One open multimeter (unit under test): its session, its identity and a mirror of every
// setting as the instrument last reported it. The refresh fills it, the displays draw from it,
// and every callback takes its session from it. A new record is all zeros and empty texts.

#include <kprx4160.h>

// Capacities of the record's texts, terminator included.
inline constexpr int kRsrcNameSize = 256;
inline constexpr int kRevisionSize = 1024;
inline constexpr int kSecCodeSize = kprx4160_SECURITY_CODE_MAX + 1;

inline constexpr int kMfgTestCount = 36;     // manufacturing tests 0 to 35
inline constexpr int kMfgTableEntries = 16;  // entries of tests 10, 11 and 12
inline constexpr int kTtlLines = 8;

struct UutRecord {
    // Session and identity.
    ViSession instrHndl;
    ViChar rsrcName[kRsrcNameSize];
    ViChar driverRev[kRevisionSize];
    ViChar instrRev[kRevisionSize];
    ViInt16 slot;

    // Calibration.
    ViChar secCode[kSecCodeSize];
    ViInt32 calStoreCount;
    ViInt16 calSecState;
    ViReal64 calGain;
    ViReal64 calOffset;
    ViInt16 calNumber;
    ViReal64 calZeroValue;
    ViInt16 calLfr;

    // Manufacturing tests, indexed by test number; tests 10, 11 and 12 are tables of their own,
    // so their places in mfgTest stay unused.
    ViInt32 mfgTest[kMfgTestCount];
    ViInt32 mfgTest10[kMfgTableEntries];
    ViInt32 mfgTest11[kMfgTableEntries];
    ViInt32 mfgTest12[kMfgTableEntries];

    // Sample system.
    ViInt32 sampleCount;
    ViInt16 sampleSource;
    ViReal64 sampleTimer;

    // Status registers.
    ViInt16 statusByte;
    ViInt32 regStatusByte;
    ViInt32 regEvent;
    ViInt32 regSrEnable;
    ViInt32 regEsEnable;
    ViInt32 regOperEnable;
    ViInt32 regOperCondition;
    ViInt32 regQuesCondition;

    // Measurement configuration.
    ViInt16 function;
    ViInt16 autoRange;
    ViReal64 range;
    ViReal64 resolution;

    // Calculate.
    ViInt32 averageCount;
    ViReal64 average;
    ViReal64 maximum;
    ViReal64 minimum;
    ViInt16 calcFunc;
    ViReal64 calcLowerLimit;
    ViInt16 calcLowerLimitTtlt;
    ViReal64 calcUpperLimit;
    ViInt16 calcUpperLimitTtlt;
    ViReal64 calcNullOffset;
    ViInt16 calcState;
    ViInt16 calcNoRead;

    // Input, math, integration and trace.
    ViReal64 bandDet;
    ViInt32 readingCount;
    ViInt16 formatOverflow;
    ViInt16 inputSource;
    ViInt16 mathState;
    ViReal64 mathFactor;
    ViReal64 mathOffset;
    ViReal64 aperture;
    ViReal64 nplc;
    ViInt16 rangeDelayAuto;
    ViReal64 rangeDelay;
    ViInt16 traceFeed;
    ViInt32 traceFeedIndex;

    // Trigger.
    ViBoolean trigBuffer;
    ViInt32 trigCount;
    ViBoolean trigDelayAuto;
    ViReal64 trigDelay;
    ViInt16 trigSlope;
    ViInt16 trigSource;
    ViInt16 ttltOutput[kTtlLines];
    ViInt16 outpPolarity;
};

// The on/off fields are 16-bit signed while the driver's queries return ViBoolean, its unsigned
// twin; the language lets an object be accessed through the unsigned form of its type, so a
// query can store straight into the field.
inline ViPBoolean asBoolean(ViInt16& field) { return reinterpret_cast<ViPBoolean>(&field); }
