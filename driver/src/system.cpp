// Copyright the RX4160A project contributors; licensed under the MIT licence.
// IEEE 488.2 common commands, device clear, direct I/O and the status registers.
#include <cstdio>
#include <cstring>

#include "operation.h"

namespace {

using kprx4160::Command;

// Each of these texts is a complete message without parameters, passed unchanged to kprx4160::send
// by a wrapper below. The "*RST" one is also used while a session is opened, since kprx4160_init
// calls kprx4160_reset.
constexpr Command kReset{"*RST\n"};
constexpr Command kWait{"*WAI\n"};
constexpr Command kTrigger{"*TRG\n"};
// Without a question mark, "*OPC" gets no reply: it asks the instrument to flag completion in its
// standard event register. kprx4160_getOperComplete sends the query form instead.
constexpr Command kOperationComplete{"*OPC"};
constexpr Command kClearStatus{"*CLS"};

// Indexed by the register selector (kprx4160_STATUS_BYTE ...).
constexpr const char* kStatusRegisterQueries[] = {
    "*STB?", "*ESR?", "*SRE?", "*ESE?", "STAT:OPER:ENAB?", "STAT:OPER:COND?", "STAT:QUES:COND?",
};

// A text of `size` characters or more is cut to size - 1 and still terminated. The "%s" format
// keeps a percent sign in an instrument's reply from being taken as a conversion.
void copyBounded(ViChar* target, const char* text, std::size_t size) {
    std::snprintf(target, size, "%s", text);
}

// Compares character values directly, so a negative char is simply not a digit; std::isdigit would
// need a cast first.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where the parameter data at text[pos] ends: a quoted string (either quote; a doubled quote
// stays inside), a definite-length block (#<n><length><data>), an indefinite block (#0, to the
// end of the message), or any other character.
std::size_t skipDatum(const char* text, std::size_t pos) {
    // text[pos] must not be the terminator. The result is always beyond `pos` and never beyond the
    // terminator, which is what makes the loops of isQuery advance and end.
    const char c = text[pos];
    if (c == '"' || c == '\'') {
        // A doubled quote needs no case of its own: in "a""b" this call ends after the second
        // quote, and the next call starts at the third as if a new string followed.
        ++pos;
        while (text[pos] != '\0' && text[pos] != c) ++pos;
        // An unclosed string runs to the end of the text; stepping one further would pass the
        // terminator.
        return text[pos] == '\0' ? pos : pos + 1;
    }
    // Reading text[pos + 1] is within bounds because text[pos] is '#', so at worst it is the
    // terminator. A '#' before anything but a digit, as in "#H1F", is passed as a single
    // character.
    if (c == '#' && isDigit(text[pos + 1])) {
        const int digits = text[pos + 1] - '0';
        pos += 2;
        if (digits == 0) return std::strlen(text);
        std::size_t length = 0;
        // For "#15AB?CD;" one length digit gives length 5 with pos at 'A' (index 3), so the result
        // is index 8, the ';', and the '?' is skipped as data. At most nine digits are read, which
        // cannot overflow `length`.
        for (int i = 0; i < digits && isDigit(text[pos]); ++i, ++pos)
            length = length * 10 + static_cast<std::size_t>(text[pos] - '0');
        // A block that announces more data than the text holds ends at the terminator.
        const std::size_t rest = std::strlen(text + pos);
        return pos + (length < rest ? length : rest);
    }
    return pos + 1;
}

// Whether the instrument answers `command`: some header of it ends in '?'. A '?' inside a string
// or a block is data.
bool isQuery(const char* command) {
    // Each pass takes one header and then its parameters. For DISP "A?";*ESR? the first header
    // stops at the space, the quoted text is skipped whole, and the second pass finds the '?' that
    // ends *ESR.
    std::size_t pos = 0;
    while (command[pos] != '\0') {
        while (command[pos] == ' ' || command[pos] == '\t' || command[pos] == ';' ||
               command[pos] == '\n' || command[pos] == '\r')
            ++pos;
        while (command[pos] != '\0' && std::strchr(" \t\r\n;?\"'#", command[pos]) == nullptr) ++pos;
        // The header scan stops at '?', so one found here directly follows the header. In "FOO 1?"
        // the scan stops at the space instead, and the later '?' is passed over as parameter data.
        if (command[pos] == '?') return true;
        // Going datum by datum keeps a ';' or line feed inside a string or block from being
        // mistaken for the start of another header.
        while (command[pos] != '\0' && command[pos] != ';' && command[pos] != '\n')
            pos = skipDatum(command, pos);
    }
    return false;
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC kprx4160_reset(ViSession instrHndl) { return kprx4160::send(instrHndl, kReset); }
// "*WAI" makes the instrument hold back later commands until pending ones finish. It has no reply,
// so a return from here does not show that they have.
ViStatus _VI_FUNC kprx4160_wai(ViSession instrHndl) { return kprx4160::send(instrHndl, kWait); }
ViStatus _VI_FUNC kprx4160_trg(ViSession instrHndl) { return kprx4160::send(instrHndl, kTrigger); }
ViStatus _VI_FUNC kprx4160_setOperComplete(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kOperationComplete);
}
// "*CLS" empties the event registers and the error queue; the enable masks written by
// kprx4160_setStatusMask stay.
ViStatus _VI_FUNC kprx4160_clearStatusReg(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kClearStatus);
}

// A device clear is a bus operation and not a command text, so it goes to VISA directly, after the
// session check.
ViStatus _VI_FUNC kprx4160_dcl(ViSession instrHndl) {
    KPRX4160_TRY(kprx4160_invalidSession(instrHndl));
    KPRX4160_TRY(viClear(instrHndl));
    return kprx4160_checkInstrError(instrHndl);
}

// Both outputs are written only after the reply is read, the error check passes and the number
// parses; on an earlier failure they keep the caller's values.
ViStatus _VI_FUNC kprx4160_self_test(ViSession instrHndl, ViPInt16 testResult,
                                     ViChar testMessage[]) {
    if (testResult == nullptr) return VI_ERROR_PARAMETER2;
    if (testMessage == nullptr) return VI_ERROR_PARAMETER3;
    ViChar readBuf[kprx4160_READ_BUFF_SIZE];
    KPRX4160_TRY(kprx4160::queryReply(instrHndl, "*TST?", readBuf, sizeof readBuf));
    KPRX4160_TRY(kprx4160_checkInstrError(instrHndl));
    long long result = 0;
    KPRX4160_TRY(kprx4160::toInteger(readBuf, &result));
    *testResult = static_cast<ViInt16>(result);
    copyBounded(testMessage, *testResult != 0 ? "FAILED" : "PASSED", kprx4160_MESSAGE_BUFF_SIZE);
    return VI_SUCCESS;
}

// driverRev is filled before the exchange and blanked again if sending or reading fails. A failure
// of the last error check leaves both texts in place.
ViStatus _VI_FUNC kprx4160_revision_query(ViSession instrHndl, ViChar driverRev[],
                                          ViChar instrRev[]) {
    if (driverRev == nullptr) return VI_ERROR_PARAMETER2;
    if (instrRev == nullptr) return VI_ERROR_PARAMETER3;
    instrRev[0] = '\0';
    copyBounded(driverRev, kprx4160_DRIVER_REVISION, kprx4160_REVISION_BUFF_SIZE);
    ViStatus status = kprx4160::sendf(instrHndl, "%s", "*IDN?\n");
    if (status < VI_SUCCESS) {
        driverRev[0] = '\0';
        return status;
    }
    ViChar readBuf[kprx4160_READ_BUFF_SIZE];
    status = kprx4160_readInstrBuff(instrHndl, readBuf, sizeof readBuf);
    if (status < VI_SUCCESS) {
        driverRev[0] = '\0';
        return status;
    }
    // The firmware revision is the last field of the identification.
    if (const char* lastComma = std::strrchr(readBuf, ',')) {
        // A reply ending in ",A.01" and a line feed gives "A.01". Without any comma instrRev stays
        // empty, and that is not an error.
        copyBounded(instrRev, lastComma + 1, kprx4160_REVISION_BUFF_SIZE);
        instrRev[std::strcspn(instrRev, "\n")] = '\0';
    }
    return kprx4160_checkInstrError(instrHndl);
}

// `reply` becomes an empty string before anything is sent, and stays so for a command that is not
// a query.
ViStatus _VI_FUNC kprx4160_directIO(ViSession instrHndl, const ViChar command[], ViChar reply[]) {
    if (command == nullptr) return VI_ERROR_PARAMETER2;
    if (reply == nullptr) return VI_ERROR_PARAMETER3;
    reply[0] = '\0';
    // The length is measured up to the first zero byte, so the command must be text without one.
    KPRX4160_TRY(
        kprx4160_sendWSCmd(instrHndl, command, static_cast<ViUInt32>(std::strlen(command))));
    // Reading after a command that has no reply would wait for the timeout, while leaving a reply
    // unread would upset the next exchange.
    if (isQuery(command)) {
        // Read straight into the caller's buffer, which holds kprx4160_READ_BUFF_SIZE characters.
        KPRX4160_TRY(kprx4160_readInstrBuff(instrHndl, reply, kprx4160_READ_BUFF_SIZE));
        // Cut at the first line feed after other text; leading line feeds stay.
        const std::size_t leading = std::strspn(reply, "\n");
        // With two leading line feeds before "1.5", `leading` is 2 and the cut falls at index 5.
        // If there is no later line feed, the terminator is only written over itself.
        reply[leading + std::strcspn(reply + leading, "\n")] = '\0';
    }
    return kprx4160_checkInstrError(instrHndl);
}

ViStatus _VI_FUNC kprx4160_readStatusByte_Q(ViSession instrHndl, ViPInt16 statusByte) {
    KPRX4160_TRY(kprx4160_invalidSession(instrHndl));
    if (statusByte == nullptr) return VI_ERROR_PARAMETER2;
    *statusByte = 0;
    ViUInt16 polled = 0;
    KPRX4160_TRY(viReadSTB(instrHndl, &polled));
    *statusByte = static_cast<ViInt16>(polled);
    return kprx4160_checkInstrError(instrHndl);
}

// All three masks are checked before the first is sent, so a bad argument changes no register. A
// failure while sending can leave the earlier masks set. The last argument of validate is the
// parameter's position.
ViStatus _VI_FUNC kprx4160_setStatusMask(ViSession instrHndl, ViInt16 sreMask, ViInt16 eseMask,
                                         ViInt16 operEnableMask) {
    KPRX4160_TRY(kprx4160_invalidSession(instrHndl));
    KPRX4160_TRY(kprx4160::validate(sreMask, ViInt16{0}, ViInt16{255}, 2));
    KPRX4160_TRY(kprx4160::validate(eseMask, ViInt16{0}, ViInt16{255}, 3));
    KPRX4160_TRY(kprx4160::validate(operEnableMask, ViInt16{0}, ViInt16{255}, 4));
    KPRX4160_TRY(kprx4160::sendAndCheck(instrHndl, "*SRE %d", sreMask));
    KPRX4160_TRY(kprx4160::sendAndCheck(instrHndl, "*ESE %d", eseMask));
    return kprx4160::sendAndCheck(instrHndl, "STAT:OPER:ENAB %d", operEnableMask);
}

// Under IEEE 488.2 "*OPC?" is answered once pending operations are done, so this call waits for
// them, up to the session's timeout, instead of reporting 0 meanwhile.
ViStatus _VI_FUNC kprx4160_getOperComplete(ViSession instrHndl, ViPInt16 complete) {
    if (complete == nullptr) return VI_ERROR_PARAMETER2;
    KPRX4160_TRY(kprx4160::queryInteger(instrHndl, "*OPC?", complete));
    return kprx4160_checkInstrError(instrHndl);
}

ViStatus _VI_FUNC kprx4160_queryDeviceStatusReg(ViSession instrHndl, ViInt16 statusRegister,
                                                ViPInt32 registerValue) {
    // This check must come before the selector is used as an index into kStatusRegisterQueries,
    // which has no other bound.
    KPRX4160_TRY(kprx4160::validate(statusRegister, ViInt16{kprx4160_STATUS_REG_MIN},
                                    ViInt16{kprx4160_STATUS_REG_MAX}, 2));
    if (registerValue == nullptr) return VI_ERROR_PARAMETER3;
    ViChar readBuf[kprx4160_READ_BUFF_SIZE];
    // Reading the standard event register with "*ESR?" also clears it, so a second call may give a
    // different value.
    KPRX4160_TRY(kprx4160::queryReply(instrHndl, kStatusRegisterQueries[statusRegister], readBuf,
                                      sizeof readBuf));
    long long value = 0;
    // Only the low 16 bits are kept, without a sign: a reply of -32768 is returned as 32768.
    KPRX4160_TRY(kprx4160::toInteger(readBuf, &value));
    *registerValue = static_cast<ViInt32>(static_cast<unsigned long long>(value) & 0xFFFFu);
    return kprx4160_checkInstrError(instrHndl);
}

}  // extern "C"
