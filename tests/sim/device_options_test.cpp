// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include "device_helpers.h"
#include "sim/rx4160_identity.h"

namespace {

using simtest::makeDevice;

// The multimeter gets its address from the third argument of makeDevice and everything else from
// defaults, so a changed default for slot, name or identity shows up here.
TEST(DeviceOptions, DefaultsGiveTheIdentityOfEachKind) {
    auto dmm = makeDevice("rx4160", {}, 24);
    const sim::VxiIdentity& id = dmm->identity();
    // The identity constants hold the low 12 bits of the word, and the device puts its class bits
    // in the top four, 0xB for the manufacturer and 0xF for the model.
    EXPECT_EQ(id.manufacturerId, 0xB000 | sim::identity::kManufacturerId);
    EXPECT_EQ(id.modelCode, 0xF000 | sim::identity::kModelCode);
    EXPECT_EQ(id.manufacturerName, sim::identity::kMakerName);
    EXPECT_EQ(id.modelName, "RX4160A");
    EXPECT_EQ(id.slot, 2);
    EXPECT_EQ(id.logicalAddress, 24);
    // The controls handle tests true for a multimeter and false for a controller, further down, so
    // check it before use where the kind is not known.
    EXPECT_TRUE(sim::rx4160Controls(dmm));

    auto controller = makeDevice("controller", {}, 0);
    EXPECT_EQ(controller->identity().modelCode, 0xF000 | sim::identity::kControllerModelCode);
    EXPECT_EQ(controller->identity().slot, 0);
    EXPECT_FALSE(sim::rx4160Controls(controller));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the reply open.
    EXPECT_EQ(simtest::query(*controller, "*IDN?").rfind("RX Project,RXC100", 0), 0u);
}

TEST(DeviceOptions, CommonKeysSetSlotAddressAndIdentity) {
    // No logical address is passed here, so makeDevice hands over -1 and the "la" key alone
    // decides it. An address that disagrees with "la" is refused in the last test of this file.
    auto dmm =
        makeDevice("rx4160", {{"slot", "5"}, {"manf", "0x123"}, {"model", "0x417"}, {"la", "8"}});
    EXPECT_EQ(dmm->identity().slot, 5);
    EXPECT_EQ(dmm->identity().logicalAddress, 8);
    EXPECT_EQ(dmm->identity().manufacturerId, 0xB123);  // 12 bits get the class bits
    EXPECT_EQ(dmm->identity().modelCode, 0xF417);
    // Both values need more than 12 bits: 4096 is 0x1000, the first number that does. They are
    // therefore taken as complete words and get no class bits. The key accepts hexadecimal and
    // decimal.
    auto whole = makeDevice("controller", {{"manf", "0x1FFF"}, {"model", "4096"}});
    EXPECT_EQ(whole->identity().manufacturerId, 0x1FFF);  // a whole register word stays as given
    EXPECT_EQ(whole->identity().modelCode, 0x1000);
    std::uint16_t word = 0;
    // The registers at 0 and 2 must read back the same words that identity() reports, class bits
    // included. A register that cannot be read is reported by a false return, as at 0x30.
    ASSERT_TRUE(dmm->readRegister16(0, word));
    EXPECT_EQ(word, 0xB123);
    ASSERT_TRUE(dmm->readRegister16(2, word));
    EXPECT_EQ(word, 0xF417);
    EXPECT_FALSE(dmm->readRegister16(0x30, word));
}

TEST(DeviceOptions, DeviceOptionsReachTheInstrument) {
    // The values differ from what a device has without them, such as the serial number, so a key
    // that is accepted but dropped on the way fails a check below.
    auto dmm = makeDevice("rx4160", {{"serial", "SN42"},
                                     {"security_code", "ABC"},
                                     {"line_freq", "50"},
                                     {"cal_count", "7"},
                                     {"selftest", "3"},
                                     {"volt_dc", "-1.5"},
                                     {"clock", "manual"},
                                     {"noise", "0"}});
    EXPECT_EQ(simtest::query(*dmm, "*IDN?"), "RX Project,RX4160A,SN42,A.02.03");
    EXPECT_EQ(simtest::query(*dmm, "CAL:LFR?;NUMB?"), "50;7");
    // The query helper cannot be used for this: the clock is manual, so the self-test does not
    // finish until the test advances it, and reading at once would only run into the timeout.
    simtest::send(*dmm, "*TST?");
    sim::rx4160Controls(dmm)->advanceClock(std::chrono::seconds(2));
    EXPECT_EQ(simtest::readResponse(*dmm), "3");
    // Reading the error also removes it from the queue, which leaves the queue empty for the
    // security code check further down.
    EXPECT_EQ(simtest::query(*dmm, "SYST:ERR?"), "-330,\"Self-test failed\"");
    // This is the code a multimeter has by default. It must fail here because the option replaced
    // it, and it leaves the one -224 error read below. In #13ABC the 1 says that one digit of
    // length follows, and the 3 that three bytes do.
    simtest::send(*dmm, "CAL:SEC:STAT 0,#16TQ8053");
    simtest::send(*dmm, "CAL:SEC:STAT 0,#13ABC");
    EXPECT_EQ(simtest::query(*dmm, "CAL:SEC:STAT?"), "0");
    EXPECT_EQ(simtest::query(*dmm, "SYST:ERR?"),
              "-224,\"Illegal parameter value;incorrect security code\"");
    auto controls = sim::rx4160Controls(dmm);
    // An exact comparison is sound because -1.5 has an exact binary form.
    EXPECT_EQ(
        controls->input(sim::Rx4160Controls::Channel::A, sim::Rx4160Controls::Function::VoltageDc),
        -1.5);
}

// Several rows sit just past a limit: slot 13 against 12, address 256 against 255, and 0x10000
// against a 16-bit word. An la of -1 means that no address comes with the configuration, so only
// the row with both 8 and 24 tests the conflict.
TEST(DeviceOptions, BadConfigurationIsRefusedWithAReason) {
    const struct {
        const char* name;
        const char* kind;
        std::map<std::string, std::string> options;
        std::int16_t la;
        const char* reason;
    } cases[] = {
        {"unknown kind", "dmm", {}, -1, "unknown device kind \"dmm\""},
        {"unknown key", "rx4160", {{"volts", "1"}}, -1, "rx4160: unknown key \"volts\""},
        {"controller takes no inputs",
         "controller",
         {{"volt_dc", "1"}},
         -1,
         "unknown key \"volt_dc\""},
        {"not a number", "rx4160", {{"volt_dc", "five"}}, -1, "bad value \"five\" for volt_dc"},
        {"number with junk", "rx4160", {{"noise", "2ppm"}}, -1, "bad value \"2ppm\" for noise"},
        {"slot out of range",
         "rx4160",
         {{"slot", "13"}},
         -1,
         "for slot: expected an integer from 0 to 12"},
        {"negative resistance", "rx4160", {{"res", "-1"}}, -1, "for res"},
        {"manufacturer id too wide", "rx4160", {{"manf", "0x10000"}}, -1, "for manf"},
        {"la differs from the resource name",
         "rx4160",
         {{"la", "8"}},
         24,
         "la=8 differs from the logical address 24"},
        {"logical address too high", "rx4160", {}, 256, "logical address 256 is above 255"},
        {"line frequency", "rx4160", {{"line_freq", "55"}}, -1, "line_freq must be 50, 60 or 400"},
        {"clock", "rx4160", {{"clock", "fast"}}, -1, "expected real or manual"},
        {"time scale", "rx4160", {{"time_scale", "0"}}, -1, "for time_scale"},
        {"security code too long",
         "rx4160",
         {{"security_code", "ABCDEFGHIJKLM"}},
         -1,
         "for security_code"},
        {"security code with a blank",
         "rx4160",
         {{"security_code", "A B"}},
         -1,
         "for security_code"},
        {"infinite input", "rx4160", {{"volt_dc", "inf"}}, -1, "for volt_dc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // createDevice is called directly because makeDevice itself expects a device and would
        // fail the test on a refusal.
        EXPECT_FALSE(sim::createDevice(sim::DeviceConfig{c.kind, c.la, c.options}, error));
        // Each reason is only a fragment of the message, so the wording around it may change
        // without touching the table.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
