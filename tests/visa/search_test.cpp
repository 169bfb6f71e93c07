// Copyright the RX4160A project contributors; licensed under the MIT licence.
// viFindRsrc over a system of test devices: the regular part, the attribute part, and
// expressions that must be refused.
#include "visa_test_support.h"

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Searches a fixed set of seven test devices and compares the names found, in order, with the
// expected lists. SetUp empties the simulated system and registers the devices, so each test
// starts from the same set. The table tests go through findAll, which returns the names and hands
// back the final status; the tests of errors and of list handling call viFindRsrc and viFindNext
// directly. Changing a device's name, slot, manufacturer or model in SetUp changes what many rows
// must expect.
class SearchTest : public visa_test::VisaTest {
  protected:
    void SetUp() override {
        VisaTest::SetUp();
        // A description holding just a comment defines no devices, which keeps the built-in
        // controller and multimeter out of the results.
        useSystem("# nothing simulated: only the test devices below\n");
        // The expected lists follow the order of these calls, and vectors compare element by
        // element, so a new device belongs at the matching place in both.
        add("VXI0::0::INSTR", 0xFF6, 0, "Slot-0 controller");
        add("VXI0::24::INSTR", 0xFF6, 2, "RX4160A");
        add("GPIB-VXI0::8::INSTR", 0xFF6, 3, "RX4160A");
        // The differing manufacturer is what lets the attribute tests tell this instrument from
        // its neighbour at address 8.
        add("GPIB-VXI0::16::INSTR", 0x123, 4, "Counter");
        add("GPIB0::5::INSTR", 0, -1, "");
        add("TCPIP0::1.2.3.4::inst0::INSTR", 0, -1, "");
        add("TCPIP0::1.2.3.4::5025::SOCKET", 0, -1, "");
    }

    // No logical address is passed in. The attribute tests still expect one for the VXI and
    // GPIB-VXI devices, so it has to come from the resource name.
    void add(const std::string& name, std::uint16_t manf, std::int16_t slot,
             const std::string& model) {
        rxvisa::TestDeviceIdentity id;
        id.manufacturerId = manf;
        id.slot = slot;
        id.modelName = model;
        addDevice(name, id);
    }
};

TEST_F(SearchTest, RegularPartMatchesWholeNamesCaseInsensitively) {
    struct Case {
        const char* what;
        const char* expression;
        Names expected;
    };
    // "?" stands for any one character, and "*" and "+" repeat the item before them. In the first
    // row, "GPIB-VXI0::8::INSTR" matches with "?*" taking "GPIB-", "[0-9]*" taking "0" and the
    // second "?*" taking "8::". Without a leading "?*", as in "VXI?*INSTR", the GPIB-VXI names
    // drop out because the match must begin at the first character.
    const Case cases[] = {
        {"the driver's scan selects exactly the VXI and GPIB-VXI instruments",
         "?*VXI[0-9]*::?*INSTR",
         {"VXI0::0::INSTR", "VXI0::24::INSTR", "GPIB-VXI0::8::INSTR", "GPIB-VXI0::16::INSTR"}},
        {"every instrument, as PyVISA lists them",
         "?*::INSTR",
         {"VXI0::0::INSTR", "VXI0::24::INSTR", "GPIB-VXI0::8::INSTR", "GPIB-VXI0::16::INSTR",
          "GPIB0::5::INSTR", "TCPIP0::1.2.3.4::inst0::INSTR"}},
        {"a match starts at the beginning", "VXI?*INSTR", {"VXI0::0::INSTR", "VXI0::24::INSTR"}},
        {"GPIB[0-9] is not GPIB-VXI", "GPIB[0-9]::?*INSTR", {"GPIB0::5::INSTR"}},
        {"case does not matter", "gpib-vxi0::?*", {"GPIB-VXI0::8::INSTR", "GPIB-VXI0::16::INSTR"}},
        {"an exact name", "vxi0::24::instr", {"VXI0::24::INSTR"}},
        {"alternation of whole expressions",
         "VXI0::0?*|GPIB0?*",
         {"VXI0::0::INSTR", "GPIB0::5::INSTR"}},
        {"grouping", "(VXI|GPIB)0::?*", {"VXI0::0::INSTR", "VXI0::24::INSTR", "GPIB0::5::INSTR"}},
        {"negated list", "VXI0::[^0]?*", {"VXI0::24::INSTR"}},
        {"one or more", "GPIB-VXI0::1+6::INSTR", {"GPIB-VXI0::16::INSTR"}},
        {"escaped dots",
         "TCPIP0::1\\.2\\.3\\.4::?*",
         {"TCPIP0::1.2.3.4::inst0::INSTR", "TCPIP0::1.2.3.4::5025::SOCKET"}},
        {"sockets", "?*SOCKET", {"TCPIP0::1.2.3.4::5025::SOCKET"}},
        {"the only VXI instrument with a one-digit address",
         "VXI[0-9]::[0-9]::INSTR",
         {"VXI0::0::INSTR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViStatus s;
        // findAll fills s through the pointer, so it has to run before the status is checked.
        EXPECT_EQ(visa_test::findAll(rm, c.expression, &s), c.expected);
        EXPECT_EQ(s, VI_SUCCESS);
    }
}

TEST_F(SearchTest, AttributePartFiltersByGlobalAttributes) {
    struct Case {
        const char* what;
        const char* expression;
        Names expected;
    };
    // The standard's example, traced: VXI0::0 falls out because its address is 0, VXI0::24 (slot
    // 2) and GPIB-VXI0::8 (slot 3) pass, and GPIB-VXI0::16 fails on manufacturer 0x123. In the row
    // with VI_ATTR_GPIB_PRIMARY_ADDR, a resource without an attribute does not make the search
    // fail; the other side of the "||" can still select it.
    const Case cases[] = {
        {"leave out the controller",
         "?*VXI[0-9]*::?*INSTR{VI_ATTR_VXI_LA != 0}",
         {"VXI0::24::INSTR", "GPIB-VXI0::8::INSTR", "GPIB-VXI0::16::INSTR"}},
        {"the standard's example",
         "?*VXI?*INSTR{VI_ATTR_MANF_ID == 0xFF6 && !(VI_ATTR_VXI_LA == 0 || VI_ATTR_SLOT <= 0)}",
         {"VXI0::24::INSTR", "GPIB-VXI0::8::INSTR"}},
        {"a string attribute, white space before the brace",
         "?*INSTR {VI_ATTR_MODEL_NAME == \"RX4160A\"}",
         {"VXI0::24::INSTR", "GPIB-VXI0::8::INSTR"}},
        {"an attribute only some resources have",
         "?*{VI_ATTR_SLOT >= 3 || VI_ATTR_GPIB_PRIMARY_ADDR == 5}",
         {"GPIB-VXI0::8::INSTR", "GPIB-VXI0::16::INSTR", "GPIB0::5::INSTR"}},
        {"a negative number against a signed attribute",
         "?*{VI_ATTR_SLOT > -1 && VI_ATTR_SLOT < 3}",
         {"VXI0::0::INSTR", "VXI0::24::INSTR"}},
        {"the interface type",
         "?*{VI_ATTR_INTF_TYPE == 6}",
         {"TCPIP0::1.2.3.4::inst0::INSTR", "TCPIP0::1.2.3.4::5025::SOCKET"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViStatus s;
        EXPECT_EQ(visa_test::findAll(rm, c.expression, &s), c.expected);
        EXPECT_EQ(s, VI_SUCCESS);
    }
}

TEST_F(SearchTest, InvalidExpressionsAreRefused) {
    // The first ten rows break the regular part: a repetition with nothing before it, an open
    // bracket or group, a reversed range, an empty alternative, a lone backslash. The next has no
    // regular part at all. The rest break the attribute part, including a timeout, which belongs
    // to a session and not to the resource, and comparisons whose two sides differ in type.
    const char* const kInvalid[] = {
        "",
        "*VXI",
        "+VXI",
        "VXI[0-9",
        "VXI[9-0]",
        "(VXI",
        "VXI)",
        "VXI|",
        "|VXI",
        "VXI\\",
        "{VI_ATTR_SLOT == 1}",
        "?*{VI_ATTR_NO_SUCH == 1}",
        "?*{VI_ATTR_TMO_VALUE == 2000}",
        "?*{VI_ATTR_MANF_NAME > \"a\"}",
        "?*{VI_ATTR_SLOT == \"2\"}",
        "?*{VI_ATTR_MODEL_NAME == 2}",
        "?*{VI_ATTR_SLOT == }",
        "?*{VI_ATTR_SLOT == 1",
        "?*{VI_ATTR_SLOT = 1}",
        "?*{(VI_ATTR_SLOT == 1}",
        "?*{VI_ATTR_SLOT == 1 &&}",
        "?*{}",
    };
    for (const char* expression : kInvalid) {
        SCOPED_TRACE(expression);
        // The 77s make sure that a refused expression clears both the list handle and the count.
        ViFindList list = 77;
        ViUInt32 count = 77;
        char desc[VI_FIND_BUFLEN] = "x";
        EXPECT_EQ(viFindRsrc(rm, expression, &list, &count, desc), VI_ERROR_INV_EXPR);
        EXPECT_EQ(list, VI_NULL);
        EXPECT_EQ(count, 0u);
    }
    EXPECT_EQ(viFindRsrc(rm, nullptr, nullptr, nullptr, nullptr), VI_ERROR_INV_EXPR);
}

TEST_F(SearchTest, NoMatchIsResourceNotFound) {
    ViFindList list = 77;
    ViUInt32 count = 77;
    char desc[VI_FIND_BUFLEN] = "x";
    // "VXI0::2" is a prefix of "VXI0::24::INSTR", but a match must also reach the end of the name.
    // The expression is valid, so the status differs from that of a malformed one.
    EXPECT_EQ(viFindRsrc(rm, "VXI0::2", &list, &count, desc), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(list, VI_NULL);
    EXPECT_EQ(count, 0u);
    // The description buffer is emptied too, so no stale name can be taken for a match.
    EXPECT_STREQ(desc, "");
}

TEST_F(SearchTest, FindNextWalksTheListAndThenReportsNotFound) {
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    char desc[VI_FIND_BUFLEN];
    ASSERT_EQ(viFindRsrc(rm, "GPIB-VXI?*", &list, &count, desc), VI_SUCCESS);
    // The count includes the match already returned in desc, so with two matches just one
    // viFindNext succeeds.
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(desc, "GPIB-VXI0::8::INSTR");
    EXPECT_EQ(viFindNext(list, desc), VI_SUCCESS);
    EXPECT_STREQ(desc, "GPIB-VXI0::16::INSTR");
    EXPECT_EQ(viFindNext(list, desc), VI_ERROR_RSRC_NFOUND);
    // Running off the end leaves the list open; the caller still closes it, and after that the
    // handle is no longer a valid object.
    EXPECT_EQ(viClose(list), VI_SUCCESS);
    EXPECT_EQ(viFindNext(list, desc), VI_ERROR_INV_OBJECT);
    // Without a place for the list, the count and first match still come back.
    EXPECT_EQ(viFindRsrc(rm, "GPIB-VXI?*", nullptr, &count, desc), VI_SUCCESS);
    EXPECT_EQ(count, 2u);
    // A find list is not a resource manager.
    ASSERT_EQ(viFindRsrc(rm, "GPIB-VXI?*", &list, nullptr, nullptr), VI_SUCCESS);
    EXPECT_EQ(viFindRsrc(list, "?*", nullptr, nullptr, nullptr), VI_ERROR_NSUP_OPER);
}

TEST_F(SearchTest, PathologicalExpressionsFinishQuickly) {
    // Nested repetitions would take exponential time in a backtracking matcher.
    ViStatus s;
    // Each device name ends in INSTR or SOCKET, so the final X can't match, and a backtracking
    // matcher would try every way to split the name among the repetitions before giving up.
    EXPECT_TRUE(visa_test::findAll(rm, "((?*)*)*(?*)*(?*)*(?*)*X", &s).empty());
    EXPECT_EQ(s, VI_ERROR_RSRC_NFOUND);
}

}  // namespace
