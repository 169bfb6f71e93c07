// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "commands.h"
#include "failure.h"
#include "kprx4160.h"
#include "output.h"
#include "session.h"

namespace rx4160 {
namespace {

// Reads the instrument's status registers one after another and prints each as a number and as the
// names of its set bits. kRegisters ties a printed name and a driver selector to the bit table
// that explains the value; runStatus walks it in order and hands each value to decode. The rows
// are printed after the last read, so a failed read leaves only the error message.
struct Bit {
    long mask;
    const char* name;
};

// IEEE 488.2 status byte and standard event register; the instrument's operation and
// questionable conditions.
const std::vector<Bit> kStatusByteBits = {{4, "error queue"},        {8, "questionable"},
                                          {16, "message available"}, {32, "event status"},
                                          {64, "service request"},   {128, "operation"}};
const std::vector<Bit> kEventBits = {
    {1, "operation complete"}, {2, "request control"}, {4, "query error"},   {8, "device error"},
    {16, "execution error"},   {32, "command error"},  {64, "user request"}, {128, "power on"}};
const std::vector<Bit> kOperationBits = {
    {16, "measuring"}, {32, "waiting for trigger"}, {64, "waiting for arm"}};
const std::vector<Bit> kQuestionableBits = {{2048, "lower limit failed"},
                                            {4096, "upper limit failed"}};

// A condition or event register and its enable register can share one bit table. bits must point
// to a table, since runStatus dereferences it for each row.
struct Register {
    const char* name;
    ViInt16 selector;
    const std::vector<Bit>* bits;
};

// The event register first: every driver call ends by reading (and so clearing) it.
const Register kRegisters[] = {
    {"event_status", kprx4160_EVENT_REG, &kEventBits},
    {"status_byte", kprx4160_STATUS_BYTE, &kStatusByteBits},
    {"service_request_enable", kprx4160_SERVICE_REQUEST_ENABLE, &kStatusByteBits},
    {"event_status_enable", kprx4160_EVENT_STATUS_ENABLE, &kEventBits},
    {"operation_enable", kprx4160_OPERATION_ENABLE, &kOperationBits},
    {"operation_condition", kprx4160_OPERATION_CONDITION, &kOperationBits},
    {"questionable_condition", kprx4160_QUESTIONABLE_CONDITION, &kQuestionableBits},
};

// Names are joined in table order: 36 with kStatusByteBits is 4 + 32 and gives "error queue, event
// status". Zero gives an empty text.
std::string decode(long value, const std::vector<Bit>& bits) {
    std::string text;
    long known = 0;
    for (const Bit& bit : bits) {
        known |= bit.mask;
        if (value & bit.mask) text += (text.empty() ? "" : ", ") + std::string(bit.name);
    }
    // Set bits without a name are kept as one number: 17 with kOperationBits, whose masks add up
    // to 112, gives "measuring, other 1".
    if (value & ~known) {
        text += (text.empty() ? "" : ", ") + std::string("other ") + std::to_string(value & ~known);
    }
    return text;
}

}  // namespace

int runStatus(const Invocation& invocation) {
    Session session;
    if (int code = session.open(invocation.operands[0], invocation)) return code;
    Table table{{"register", "value", "bits"}, {}};
    for (const Register& reg : kRegisters) {
        ViInt32 value = 0;
        ViStatus status = kprx4160_queryDeviceStatusReg(session.handle(), reg.selector, &value);
        if (status < VI_SUCCESS) {
            return failStatus(session.handle(), status, std::string("reading ") + reg.name);
        }
        table.rows.push_back({Cell::of(reg.name), Cell::of(static_cast<long>(value)),
                              Cell::of(decode(value, *reg.bits))});
    }
    printTable(table, formatOf(invocation));
    return kExitOk;
}

}  // namespace rx4160
