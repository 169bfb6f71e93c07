// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The only code of the driver that writes to or reads from the instrument's message channel.
#include <cstring>

#include "operation.h"
#include "scpi_log.h"
#include "visa_text.h"

namespace {

// "*ESR?" bits that make an operation fail (IEEE 488.2): query error 0x04, execution error 0x10,
// command error 0x20. A device-dependent error (0x08) does not.
constexpr unsigned kFailingEventBits = 0x34;

// The look-up's working copy of a reply: 79 characters and the terminator.
constexpr std::size_t kFindIndexCopySize = 80;

// Reads and drops what is left of a reply that did not fit the caller's buffer.
ViStatus dropRestOfReply(ViSession vi) {
    ViStatus status = VI_SUCCESS_MAX_CNT;
    while (status == VI_SUCCESS_MAX_CNT) {
        ViByte scratch[kprx4160_READ_BUFF_SIZE];
        ViUInt32 got = 0;
        status = viRead(vi, scratch, sizeof scratch, &got);
    }
    return status < VI_SUCCESS ? status : VI_SUCCESS;
}

// A session whose messages have no END (a raw socket): commands quoted without a line feed
// need one to be a message at all.
bool carriesNoEnd(ViSession vi) {
    ViChar resourceClass[VI_FIND_BUFLEN] = "";
    return viGetAttribute(vi, VI_ATTR_RSRC_CLASS, resourceClass) >= VI_SUCCESS &&
           std::strcmp(resourceClass, "SOCKET") == 0;
}

}  // namespace

extern "C" {

ViStatus kprx4160_invalidSession(ViSession instrHndl) {
    return instrHndl == VI_NULL ? VI_ERROR_INV_OBJECT : VI_SUCCESS;
}

ViStatus kprx4160_invalidIntegerRange(ViInt16 value, ViInt16 min, ViInt16 max, ViStatus error) {
    return value < min || value > max ? error : VI_SUCCESS;
}

ViStatus kprx4160_invalidLongIntegerRange(ViInt32 value, ViInt32 min, ViInt32 max, ViStatus error) {
    return value < min || value > max ? error : VI_SUCCESS;
}

ViStatus kprx4160_invalidRealRange(ViReal64 value, ViReal64 min, ViReal64 max, ViStatus error) {
    // Written so that a NaN, for which every comparison is false, fails.
    return min <= value && value <= max ? VI_SUCCESS : error;
}

ViStatus kprx4160_sendWSCmd(ViSession instrHndl, const ViChar cmd[], ViUInt32 len) {
    KPRX4160_TRY(kprx4160_invalidSession(instrHndl));
    if (cmd == nullptr || cmd[0] == '\0') return VI_ERROR_PARAMETER2;
    if (len == 0) return VI_ERROR_PARAMETER3;
    // A raw socket has no END: the line feed ends the message there. It goes in the same write
    // as the command, so that the message is one send and one segment.
    const bool needsLineFeed = cmd[len - 1] != '\n' && carriesNoEnd(instrHndl);
    ViChar withLineFeed[kprx4160_SEND_BUFF_SIZE + 1];
    const ViChar* message = cmd;
    ViUInt32 messageLength = len;
    if (needsLineFeed && len < sizeof withLineFeed) {
        std::memcpy(withLineFeed, cmd, len);
        withLineFeed[len] = '\n';
        message = withLineFeed;
        messageLength = len + 1;
    }
    ViUInt32 written = 0;
    KPRX4160_TRY(
        viWrite(instrHndl, kprx4160::visaArgument<1>(viWrite, message), messageLength, &written));
    if (written != messageLength) return kprx4160_WRITE_ERROR;
    if (needsLineFeed && message == cmd) {
        // Longer than any command the driver builds: the line feed follows on its own.
        KPRX4160_TRY(viWrite(instrHndl, kprx4160::visaArgument<1>(viWrite, "\n"), 1, &written));
        if (written != 1) return kprx4160_WRITE_ERROR;
    }
    kprx4160::logCommand(cmd, len);
    return VI_SUCCESS;
}

ViStatus kprx4160_readInstrBuff(ViSession instrHndl, ViChar buf[], ViUInt32 count) {
    KPRX4160_TRY(kprx4160_invalidSession(instrHndl));
    if (buf == nullptr) return VI_ERROR_PARAMETER2;
    if (count == 0) return VI_ERROR_PARAMETER3;
    // One character less than the buffer holds, so that the terminator always fits.
    ViUInt32 got = 0;
    const ViStatus status = viRead(instrHndl, reinterpret_cast<ViPBuf>(buf), count - 1, &got);
    KPRX4160_TRY(status);
    buf[got < count ? got : count - 1] = '\0';
    if (status == VI_SUCCESS_MAX_CNT) return dropRestOfReply(instrHndl);
    return VI_SUCCESS;
}

ViStatus kprx4160_checkInstrError(ViSession instrHndl) {
    static const ViChar query[] = "*ESR?";
    KPRX4160_TRY(kprx4160_sendWSCmd(instrHndl, query, sizeof query - 1));
    ViChar readBuf[kprx4160_READ_BUFF_SIZE];
    KPRX4160_TRY(kprx4160_readInstrBuff(instrHndl, readBuf, sizeof readBuf));
    long long reply = 0;
    KPRX4160_TRY(kprx4160::toInteger(readBuf, &reply));
    const unsigned eventStatus = static_cast<unsigned>(reply) & 0xFFu;
    // Every operation that writes ends here, its exchange done: the place to report a command
    // that reached the instrument but not the log. A failed command is the worse news.
    const ViStatus logFailure = kprx4160::takeLogFailure();
    if ((eventStatus & kFailingEventBits) != 0) return kprx4160_INSTRUMENT_ERROR;
    return logFailure;
}

ViStatus kprx4160_findIndex(const ViChar* const table[], ViInt16 last, const ViChar reply[],
                            ViPInt16 index) {
    if (table == nullptr) return VI_ERROR_PARAMETER1;
    if (reply == nullptr) return VI_ERROR_PARAMETER3;
    if (index == nullptr) return VI_ERROR_PARAMETER4;
    std::size_t length = strnlen(reply, kFindIndexCopySize);
    if (length >= kFindIndexCopySize) return kprx4160_NOT_IN_LIST_ERROR;
    ViChar text[kFindIndexCopySize];
    std::memcpy(text, reply, length);
    if (length > 0 && text[length - 1] == '\n') --length;
    text[length] = '\0';
    for (ViInt16 i = 0; i <= last; ++i) {
        if (std::strcmp(table[i], text) == 0) {
            *index = i;
            return VI_SUCCESS;
        }
    }
    return kprx4160_NOT_IN_LIST_ERROR;
}

}  // extern "C"
