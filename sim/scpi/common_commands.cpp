// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scpi/common_commands.h"

#include "scpi/format.h"
#include "scpi/settings.h"

namespace sim::scpi {
namespace {

// Fills the command table with the rows that do not depend on the kind of device. Each helper adds
// one group of rows, and their handlers run later, when the engine executes a matching unit,
// acting on its StatusModel or its Instrument. The handlers keep references to the engine or to
// state inside it, so the engine must stay at its address once the rows are added. A handler that
// has to wait calls hold and is later run again from its first line.
void addEventCommands(Engine& engine) {
    StatusModel& status = engine.status();
    // Both masks are limited to whole numbers from 0 to 255, so the casts to eight bits lose
    // nothing. With bit 6 taken out, *SRE 255 is stored as 191.
    NumericSpec mask = NumericSpec::between(0, 255).whole().withoutMinMax();
    addNumericSetting(engine, {"*ESE", mask, [&status](Call&) { return status.eventStatusEnable; },
                               [&status](Call&, double v) {
                                   status.eventStatusEnable = static_cast<std::uint8_t>(v);
                               }});
    addNumericSetting(engine,
                      {"*SRE", mask, [&status](Call&) { return status.serviceRequestEnable; },
                       [&status](Call&, double v) {
                           // Bit 6 of the service request enable register is ignored (IEEE
                           // 488.2, 11.3.2.3).
                           status.serviceRequestEnable =
                               static_cast<std::uint8_t>(v) & ~stb::kRequestService;
                       }});
    engine.add({"*ESR?", [&status](Call& call) {
                    // The reply is made before the register is zeroed, so reading it also clears
                    // it.
                    call.reply(formatInteger(status.eventStatus));
                    status.eventStatus = 0;
                }});
    engine.add(
        {"*STB?", [&status](Call& call) { call.reply(formatInteger(status.statusByte())); }});
    engine.add({"*CLS", [&engine](Call&) {
                    engine.status().clear();
                    // Without this, an *OPC armed earlier would still set its bit in the register
                    // just cleared.
                    engine.cancelOperationComplete();
                }});
}

void addOperationComplete(Engine& engine) {
    engine.add({"*OPC", [&engine](Call&) { engine.armOperationComplete(); }});
    engine.add({"*OPC?", [&engine](Call& call) {
                    if (engine.instrument().operationPending()) {
                        // No reply is made while holding, so the repeated calls add only one "1"
                        // to the response.
                        call.hold();
                        return;
                    }
                    call.reply("1");
                }});
    engine.add({"*WAI", [&engine](Call& call) {
                    if (engine.instrument().operationPending()) call.hold();
                }});
}

void addDeviceCommands(Engine& engine) {
    engine.add(
        {"*IDN?", [&engine](Call& call) { call.reply(engine.instrument().identification()); }});
    engine.add({"*RST", [&engine](Call&) {
                    engine.cancelOperationComplete();
                    engine.instrument().reset();
                }});
    engine.add({"*TST?", [&engine](Call& call) {
                    const std::optional<int> result = engine.instrument().selfTest(call.step == 0);
                    // Set before the hold, so that only the first call passes begin as true and
                    // the later ones ask after the same test.
                    call.step = 1;
                    if (!result) {
                        call.hold();
                        return;
                    }
                    // This is not a command error, so the result is still answered and the units
                    // after it run.
                    if (*result != 0) call.fail(Error::SelfTestFailed);
                    call.reply(formatInteger(*result));
                }});
    engine.add({"*TRG", [&engine](Call& call) { engine.instrument().busTrigger(call); }});
}

void addRegisterGroup(Engine& engine, const std::string& name, RegisterGroup& group) {
    engine.add({"STATus:" + name + "[:EVENt]?",
                [&group](Call& call) { call.reply(formatInteger(group.takeEvent())); }});
    engine.add({"STATus:" + name + ":CONDition?",
                [&group](Call& call) { call.reply(formatInteger(group.condition)); }});
    addNumericSetting(
        engine,
        {"STATus:" + name + ":ENABle", NumericSpec::between(0, 65535).whole().withoutMinMax(),
         [&group](Call&) { return group.enable; },
         [&group](Call&, double v) { group.enable = static_cast<std::uint16_t>(v); }});
}

void addSystemCommands(Engine& engine) {
    StatusModel& status = engine.status();
    engine.add(
        {"SYSTem:ERRor[:NEXT]?", [&status](Call& call) { call.reply(status.errors.pop()); }});
    // A constant answer, with no reference to the engine.
    engine.add({"SYSTem:VERSion?", [](Call& call) { call.reply("1999.0"); }});
    addRegisterGroup(engine, "OPERation", status.operation);
    addRegisterGroup(engine, "QUEStionable", status.questionable);
    engine.add({"STATus:PRESet", [&status](Call&) { status.preset(); }});
}

}  // namespace

// The engine takes the first row that matches, so a row added before this call wins over one added
// here for the same header.
void addCommonCommands(Engine& engine) {
    addEventCommands(engine);
    addOperationComplete(engine);
    addDeviceCommands(engine);
    addSystemCommands(engine);
}

}  // namespace sim::scpi
