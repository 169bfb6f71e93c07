// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Opening and closing sessions, and finding the multimeters of the VXI system.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "instrument_identity.h"
#include "operation.h"
#include "scpi_log.h"
#include "visa_text.h"

namespace {

constexpr ViUInt16 kTwelveBits = 0xFFF;

// Both the "VXI" and the "GPIB-VXI" instrument resources.
constexpr const char* kScanExpression = "?*VXI[0-9]*::?*INSTR";

// Closes the sessions a failed step leaves open, then passes its status on.
ViStatus closeAndReturn(ViStatus status, ViSession first, ViSession second = VI_NULL,
                        ViSession third = VI_NULL) {
    if (first != VI_NULL) viClose(first);
    if (second != VI_NULL) viClose(second);
    if (third != VI_NULL) viClose(third);
    return status;
}

// The resource managers kprx4160_init opened, each for the one session it returned: only these
// does kprx4160_close close, never one a caller opened a session of its own through.
class InitManagers {
  public:
    bool add(ViSession rm) {
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            return managers_.insert(rm).second;
        } catch (...) {
            return false;
        }
    }
    bool remove(ViSession rm) {
        std::lock_guard<std::mutex> lock(mutex_);
        return managers_.erase(rm) == 1;
    }

  private:
    std::mutex mutex_;
    std::set<ViSession> managers_;
};

InitManagers initManagers;

struct ScanEntry {
    ViInt16 logicalAddress;
    ViInt16 slot;
    ViUInt16 interfaceNumber;
};

ViStatus readScanEntry(ViSession vi, ScanEntry& entry) {
    KPRX4160_TRY(viGetAttribute(vi, VI_ATTR_VXI_LA, &entry.logicalAddress));
    KPRX4160_TRY(viGetAttribute(vi, VI_ATTR_SLOT, &entry.slot));
    return viGetAttribute(vi, VI_ATTR_INTF_NUM, &entry.interfaceNumber);
}

// A LAN instrument has no VXI configuration registers to read: it is known by the model
// field of its "*IDN?" reply ("<maker>,<model>,<serial>,<revision>").
ViStatus checkIdentificationReply(ViSession vi) {
    ViChar reply[kprx4160_READ_BUFF_SIZE] = "";
    KPRX4160_TRY(kprx4160::queryReply(vi, "*IDN?\n", reply, sizeof reply));
    const char* model = std::strchr(reply, ',');
    if (model == nullptr) return kprx4160_IDN_RESPONSE_ERROR;
    ++model;
    const char* modelEnd = std::strchr(model, ',');
    if (modelEnd == nullptr) return kprx4160_IDN_RESPONSE_ERROR;
    const std::size_t length = static_cast<std::size_t>(modelEnd - model);
    if (length != std::strlen(kprx4160::kServedModel) ||
        std::strncmp(model, kprx4160::kServedModel, length) != 0)
        return kprx4160_MODEL_CODE_ERROR;
    return VI_SUCCESS;
}

bool isLanSession(ViSession vi) {
    ViUInt16 interfaceType = 0;
    return viGetAttribute(vi, VI_ATTR_INTF_TYPE, &interfaceType) >= VI_SUCCESS &&
           interfaceType == VI_INTF_TCPIP;
}

// A raw socket has no message end: replies end at their line feed, and the status byte is
// asked for with "*STB?" (VISA's IEEE 488.2 strings protocol).
ViStatus prepareSocketSession(ViSession vi) {
    ViChar resourceClass[VI_FIND_BUFLEN] = "";
    if (!isLanSession(vi) || viGetAttribute(vi, VI_ATTR_RSRC_CLASS, resourceClass) < VI_SUCCESS ||
        std::strcmp(resourceClass, "SOCKET") != 0)
        return VI_SUCCESS;
    KPRX4160_TRY(viSetAttribute(vi, VI_ATTR_TERMCHAR, '\n'));
    KPRX4160_TRY(viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE));
    return viSetAttribute(vi, VI_ATTR_IO_PROT, VI_PROT_4882_STRS);
}

}  // namespace

extern "C" {

ViStatus kprx4160_checkInstrId(ViSession instrHndl) {
    if (isLanSession(instrHndl)) return checkIdentificationReply(instrHndl);
    ViUInt16 manufacturerId = 0;
    ViUInt16 modelCode = 0;
    KPRX4160_TRY(viGetAttribute(instrHndl, VI_ATTR_MANF_ID, &manufacturerId));
    KPRX4160_TRY(viGetAttribute(instrHndl, VI_ATTR_MODEL_CODE, &modelCode));
    const kprx4160::InstrumentIdentity& served = kprx4160::kServedInstrument;
    if ((manufacturerId & kTwelveBits) != served.manufacturerId)
        return kprx4160_MANUFACTURER_ID_ERROR;
    modelCode &= kTwelveBits;
    if (modelCode != served.modelCodes[0] && modelCode != served.modelCodes[1])
        return kprx4160_MODEL_CODE_ERROR;
    return VI_SUCCESS;
}

ViStatus _VI_FUNC kprx4160_init(const ViChar resourceName[], ViBoolean idQuery,
                                ViBoolean resetDevice, ViPSession instrHndl) {
    if (instrHndl == nullptr) return VI_ERROR_PARAMETER4;
    *instrHndl = VI_NULL;
    if (resourceName == nullptr || resourceName[0] == '\0') return VI_ERROR_PARAMETER1;
    KPRX4160_TRY(kprx4160::validate(idQuery, ViBoolean{0}, ViBoolean{1}, 2));
    KPRX4160_TRY(kprx4160::validate(resetDevice, ViBoolean{0}, ViBoolean{1}, 3));

    // The resource-manager session stays open after success: it owns the new session, and
    // kprx4160_close closes it with the session.
    ViSession rm = VI_NULL;
    KPRX4160_TRY(viOpenDefaultRM(&rm));
    ViSession vi = VI_NULL;
    ViStatus status =
        viOpen(rm, kprx4160::visaArgument<1>(viOpen, resourceName), VI_NULL, VI_NULL, &vi);
    if (status < VI_SUCCESS) return closeAndReturn(status, rm);
    // Closing the resource manager closes the new session too.
    status = viSetAttribute(vi, VI_ATTR_TMO_VALUE, kprx4160_INIT_TIMEOUT_MS);
    if (status < VI_SUCCESS) return closeAndReturn(status, rm);
    if ((status = prepareSocketSession(vi)) < VI_SUCCESS) return closeAndReturn(status, rm);
    if (idQuery == 1 && (status = kprx4160_checkInstrId(vi)) < VI_SUCCESS)
        return closeAndReturn(status, rm);
    if (resetDevice == 1 && (status = kprx4160_reset(vi)) < VI_SUCCESS) {
        // A reset that reached the instrument but not the log leaves a good session, which a
        // failure could not return: the next operation reports the log instead.
        if (!kprx4160::isLogFailure(status)) return closeAndReturn(status, rm);
        kprx4160::deferLogFailure(status);
    }
    // The clear comes after the reset, so the session starts with empty queues whatever "*RST"
    // left.
    status = viClear(vi);
    if (status < VI_SUCCESS) return closeAndReturn(status, rm);
    if (!initManagers.add(rm)) return closeAndReturn(kprx4160_ALLOCATION_ERROR, rm);
    *instrHndl = vi;
    return VI_SUCCESS;
}

ViStatus _VI_FUNC kprx4160_close(ViSession instrHndl) {
    ViSession rm = VI_NULL;
    const bool hasManager = viGetAttribute(instrHndl, VI_ATTR_RM_SESSION, &rm) >= VI_SUCCESS;
    const ViStatus status = viClose(instrHndl);
    if (status < VI_SUCCESS) return status;
    if (hasManager && initManagers.remove(rm)) {
        const ViStatus managerStatus = viClose(rm);
        if (managerStatus < VI_SUCCESS) return managerStatus;
    }
    return VI_SUCCESS;
}

}  // extern "C"

namespace {

// The scan of kprx4160_scanChassis. `firstGpibVxi` tells the kind of the first entry's
// resource, which `gpibVxi` (the last entry's) does not.
ViStatus scanChassis(ViInt16 logicalAddress[], ViInt16 slot[], ViInt16 interfaceNumber[],
                     ViPInt16 numFound, ViPInt16 gpibVxi, ViInt16& firstGpibVxi) {
    if (logicalAddress == nullptr) return VI_ERROR_PARAMETER1;
    if (slot == nullptr) return VI_ERROR_PARAMETER2;
    if (interfaceNumber == nullptr) return VI_ERROR_PARAMETER3;
    if (numFound == nullptr) return VI_ERROR_PARAMETER4;
    if (gpibVxi == nullptr) return VI_ERROR_PARAMETER5;
    *numFound = 0;
    *gpibVxi = 0;

    ViSession rm = VI_NULL;
    KPRX4160_TRY(viOpenDefaultRM(&rm));
    ViFindList list = VI_NULL;
    ViUInt32 remaining = 0;
    ViChar resource[VI_FIND_BUFLEN] = "";
    ViStatus status = viFindRsrc(rm, kprx4160::visaArgument<1>(viFindRsrc, kScanExpression), &list,
                                 &remaining, resource);
    if (status < VI_SUCCESS) return closeAndReturn(status, rm);

    while (remaining > 0 && *numFound < kprx4160_SCAN_MAX_ENTRIES) {
        ViSession vi = VI_NULL;
        status = viOpen(rm, resource, VI_NULL, VI_NULL, &vi);
        if (status < VI_SUCCESS) return closeAndReturn(status, list, rm);
        ScanEntry entry{};
        status = readScanEntry(vi, entry);
        if (status < VI_SUCCESS) return closeAndReturn(status, vi, list, rm);
        // A device that is not this multimeter (or does not say what it is) is skipped.
        if (kprx4160_checkInstrId(vi) == VI_SUCCESS) {
            *gpibVxi = std::toupper(static_cast<unsigned char>(resource[0])) == 'V' ? 0 : 1;
            if (*numFound == 0) firstGpibVxi = *gpibVxi;
            logicalAddress[*numFound] = entry.logicalAddress;
            slot[*numFound] = entry.slot;
            interfaceNumber[*numFound] = static_cast<ViInt16>(entry.interfaceNumber);
            ++*numFound;
        }
        viClose(vi);
        if (--remaining == 0) break;
        status = viFindNext(list, resource);
        if (status < VI_SUCCESS) return closeAndReturn(status, list, rm);
    }
    return closeAndReturn(VI_SUCCESS, list, rm);
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC kprx4160_scanChassis(ViInt16 logicalAddress[], ViInt16 slot[],
                                       ViInt16 interfaceNumber[], ViPInt16 numFound,
                                       ViPInt16 gpibVxi) {
    ViInt16 firstGpibVxi = 0;
    return scanChassis(logicalAddress, slot, interfaceNumber, numFound, gpibVxi, firstGpibVxi);
}

ViStatus _VI_FUNC kprx4160_autoConnectToFirst(ViPSession instrHndl) {
    if (instrHndl == nullptr) return VI_ERROR_PARAMETER1;
    ViInt16 logicalAddress[kprx4160_SCAN_MAX_ENTRIES];
    ViInt16 slot[kprx4160_SCAN_MAX_ENTRIES];
    ViInt16 interfaceNumber[kprx4160_SCAN_MAX_ENTRIES];
    ViInt16 numFound = 0;
    ViInt16 gpibVxi = 0;
    ViInt16 firstGpibVxi = 0;
    KPRX4160_TRY(
        scanChassis(logicalAddress, slot, interfaceNumber, &numFound, &gpibVxi, firstGpibVxi));
    if (numFound == 0) return VI_ERROR_RSRC_NFOUND;
    // The first multimeter on its own interface: the scan's gpibVxi describes the last one.
    ViChar name[VI_FIND_BUFLEN];
    std::snprintf(name, sizeof name,
                  firstGpibVxi == 1 ? "GPIB-VXI%d::%d::INSTR" : "VXI%d::%d::INSTR",
                  interfaceNumber[0], logicalAddress[0]);
    return kprx4160_init(name, 1, 1, instrHndl);
}

}  // extern "C"
