// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Readings taken straight from the reading FIFO through the module's A16 registers, without the
// message channel.
#include "operation.h"

namespace {

constexpr ViBusAddress kReadingHighWord = 0x20;  // raw bits 16..23, scale code, flags
constexpr ViBusAddress kReadingLowWord = 0x22;   // raw bits 0..15
constexpr ViBusAddress kFifoStatus = 0x24;       // bit 0 set while the FIFO is empty

constexpr ViUInt16 kFifoEmptyBit = 0x0001;
constexpr ViUInt16 kFlagMinusBit = 1u << 13;
constexpr ViUInt16 kFlagPlusBit = 1u << 14;

// The bipolar codes are offset by 2^22 so that the unsigned 24-bit raw reading becomes signed.
constexpr double kBipolar = 4194304.0;

struct Scale {
    double offset;
    double factor;
};

// Indexed by the scale code of the high word (bits 8..12).
constexpr Scale kScales[32] = {
    {0, 0.0},           {kBipolar, 3e-8}, {kBipolar, 3e-7}, {kBipolar, 3e-6}, {kBipolar, 3e-5},
    {kBipolar, 7.5e-5}, {0, 1.5e-8},      {0, 1.5e-7},      {0, 1.5e-6},      {0, 1.5e-5},
    {0, 3.7e-5},        {0, 2.5e-6},      {0, 2.5e-5},      {0, 2.5e-4},      {0, 2.5e-3},
    {0, 0.025},         {0, 0.25},        {0, 2.5},         {0, 2.5e-6},      {0, 2.5e-5},
    {0, 2.5e-4},        {0, 2.5e-3},      {0, 0.025},       {0, 0.25},        {0, 2.5},
    {0, 2.5e-4},        {kBipolar, 3e-9}, {kBipolar, 3e-8}, {kBipolar, 3e-7}, {0, 1.5e-9},
    {0, 1.5e-8},        {0, 1.5e-7},
};

ViStatus readWord(ViSession vi, ViBusAddress offset, ViUInt16& word) {
    return viIn16(vi, VI_A16_SPACE, offset, &word);
}

ViReal64 readingValue(ViUInt16 highWord, ViUInt16 lowWord) {
    const unsigned raw = (static_cast<unsigned>(highWord & 0xFF) << 16) | lowWord;
    const Scale& scale = kScales[(highWord >> 8) & 0x1F];
    return (static_cast<double>(raw) - scale.offset) * scale.factor;
}

ViInt16 readingFlag(ViUInt16 highWord) {
    if (highWord & kFlagMinusBit) return -1;
    if (highWord & kFlagPlusBit) return 1;
    return 0;
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC kprx4160_reg_read(ViSession instrHndl, ViReal64 readings[],
                                    ViInt16 readingFlags[], ViPInt32 numReadings,
                                    ViInt32 maxReadings) {
    if (readings == nullptr) return VI_ERROR_PARAMETER2;
    if (readingFlags == nullptr) return VI_ERROR_PARAMETER3;
    if (numReadings == nullptr) return VI_ERROR_PARAMETER4;
    if (maxReadings < 0) return VI_ERROR_PARAMETER5;
    *numReadings = 0;
    const ViInt32 limit = maxReadings == 0 ? kprx4160_FIFO_DEFAULT_READINGS : maxReadings;

    ViUInt16 status = 0;
    KPRX4160_TRY(readWord(instrHndl, kFifoStatus, status));
    if (status & kFifoEmptyBit) return kprx4160_FIFO_EMPTY_ERROR;
    while (!(status & kFifoEmptyBit) && *numReadings < limit) {
        ViUInt16 highWord = 0;
        ViUInt16 lowWord = 0;
        KPRX4160_TRY(readWord(instrHndl, kReadingHighWord, highWord));
        KPRX4160_TRY(readWord(instrHndl, kReadingLowWord, lowWord));
        readings[*numReadings] = readingValue(highWord, lowWord);
        readingFlags[*numReadings] = readingFlag(highWord);
        ++*numReadings;
        KPRX4160_TRY(readWord(instrHndl, kFifoStatus, status));
    }
    if (maxReadings != 0 && *numReadings < maxReadings) return kprx4160_FEWER_READINGS_ERROR;
    if (!(status & kFifoEmptyBit)) return kprx4160_FIFO_NOT_EMPTY_ERROR;
    return VI_SUCCESS;
}

}  // extern "C"
