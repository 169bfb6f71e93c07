// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Resource names as viParseRsrcEx reads them: one table of inputs with their fields and
// canonical form, one of names that must be refused.
#include "visa_test_support.h"

#include <string>

namespace {

using visa_test::VisaTest;

// Runs each good name through the parser, compares every returned field with the table, and then
// parses the canonical result again, which must come back unchanged. Bad names go through both
// viParseRsrc and viOpen, so that parsing and opening agree on what is refused. The last test
// keeps the name valid and varies the session instead. The tables share no state, and a new row
// needs no new code.
struct NameCase {
    const char* what;
    const char* input;
    ViUInt16 interfaceType;
    ViUInt16 board;
    const char* resourceClass;
    const char* canonical;
};

// Rows pin the defaults and the normalising together: a missing board becomes 0, a missing class
// becomes INSTR, and numbers lose leading zeros. So "vxi::24" gives "VXI0::24::INSTR", and
// "000511" gives 511.
const NameCase kNames[] = {
    {"VXI instrument", "VXI0::24::INSTR", VI_INTF_VXI, 0, "INSTR", "VXI0::24::INSTR"},
    {"lower case, board and class left out", "vxi::24", VI_INTF_VXI, 0, "INSTR", "VXI0::24::INSTR"},
    {"leading zeros and the highest address", "VXI3::000511::instr", VI_INTF_VXI, 3, "INSTR",
     "VXI3::511::INSTR"},
    {"GPIB-VXI without board", "GPIB-VXI::9::INSTR", VI_INTF_GPIB_VXI, 0, "INSTR",
     "GPIB-VXI0::9::INSTR"},
    {"GPIB-VXI in mixed case", "Gpib-Vxi1::8", VI_INTF_GPIB_VXI, 1, "INSTR", "GPIB-VXI1::8::INSTR"},
    {"GPIB with secondary address", "GPIB::1::0::INSTR", VI_INTF_GPIB, 0, "INSTR",
     "GPIB0::1::0::INSTR"},
    {"GPIB primary only", "gpib2::15", VI_INTF_GPIB, 2, "INSTR", "GPIB2::15::INSTR"},
    {"TCPIP instrument", "TCPIP::1.2.3.4::inst0::INSTR", VI_INTF_TCPIP, 0, "INSTR",
     "TCPIP0::1.2.3.4::inst0::INSTR"},
    {"TCPIP device name defaults to inst0", "tcpip0::host.example.com", VI_INTF_TCPIP, 0, "INSTR",
     "TCPIP0::host.example.com::inst0::INSTR"},
    {"TCPIP HiSLIP with IPv6 host", "TCPIP::[fe80::1]::hislip0::INSTR", VI_INTF_TCPIP, 0, "INSTR",
     "TCPIP0::[fe80::1]::hislip0::INSTR"},
    {"TCPIP VXI-11 gateway device", "TCPIP0::gw::gpib0,8", VI_INTF_TCPIP, 0, "INSTR",
     "TCPIP0::gw::gpib0,8::INSTR"},
    {"TCPIP socket", "TCPIP0::1.2.3.4::5025::SOCKET", VI_INTF_TCPIP, 0, "SOCKET",
     "TCPIP0::1.2.3.4::5025::SOCKET"},
    {"TCPIP socket in lower case", "tcpip1::myhost::5025::socket", VI_INTF_TCPIP, 1, "SOCKET",
     "TCPIP1::myhost::5025::SOCKET"},
};

TEST_F(VisaTest, ParseRsrcExGivesFieldsAndCanonicalName) {
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.what);
        // Board starts at 99 because many rows expect 0, and alias starts as "x" because an empty
        // string is expected; an output left unwritten therefore fails the comparison.
        ViUInt16 type = 0, board = 99;
        char cls[VI_FIND_BUFLEN], canonical[VI_FIND_BUFLEN], alias[VI_FIND_BUFLEN] = "x";
        // ASSERT leaves the test on failure, since cls and canonical would otherwise be compared
        // uninitialised.
        ASSERT_EQ(viParseRsrcEx(rm, c.input, &type, &board, cls, canonical, alias), VI_SUCCESS);
        EXPECT_EQ(type, c.interfaceType);
        EXPECT_EQ(board, c.board);
        EXPECT_STREQ(cls, c.resourceClass);
        EXPECT_STREQ(canonical, c.canonical);
        EXPECT_STREQ(alias, "");
        // The canonical name parses to itself.
        char again[VI_FIND_BUFLEN];
        ASSERT_EQ(viParseRsrcEx(rm, canonical, nullptr, nullptr, nullptr, again, nullptr),
                  VI_SUCCESS);
        EXPECT_STREQ(again, c.canonical);
        ViUInt16 plainType = 0, plainBoard = 99;
        EXPECT_EQ(viParseRsrc(rm, c.input, &plainType, &plainBoard), VI_SUCCESS);
        EXPECT_EQ(plainType, c.interfaceType);
        EXPECT_EQ(plainBoard, c.board);
    }
}

TEST_F(VisaTest, MalformedOrUnknownNamesAreInvalid) {
    // Several rows sit just past a limit: logical address 512 after 511, GPIB address 31 after 30,
    // board 65536 after the largest ViUInt16. Others break the form, such as the trailing space or
    // the bare port without SOCKET.
    const char* const kInvalid[] = {
        "",
        "VXI",
        "VXI0::",
        "::24::INSTR",
        "VXI0::::INSTR",
        "VXI0::512::INSTR",
        "VXI0::-1::INSTR",
        "VXI0::0x18::INSTR",
        "VXIx::24::INSTR",
        "VXI65536::1::INSTR",
        "VXI0::24::SOCKET",
        "VXI0::24::INSTR::INSTR",
        "VXI0::24::INSTR ",
        "GPIB0::31::INSTR",
        "GPIB0::1::31::INSTR",
        "GPIB0::1::2::3::INSTR",
        "TCPIP0::host::SOCKET",
        "TCPIP0::host::70000::SOCKET",
        "TCPIP0::host::0::SOCKET",
        "TCPIP0::host::5025",
        "TCPIP0::ho st::inst0::INSTR",
        "TCPIP0::[fe80::1::inst0::INSTR",
        "USB0::0x1234::0x5678::SN1::INSTR",
        "ASRL1::INSTR",
        "VXI0::MEMACC",
    };
    for (const char* name : kInvalid) {
        SCOPED_TRACE(name);
        ViUInt16 type = 0, board = 0;
        EXPECT_EQ(viParseRsrc(rm, name, &type, &board), VI_ERROR_INV_RSRC_NAME);
        // A nonzero start value shows that a failed viOpen overwrites the handle with VI_NULL.
        ViSession vi = 123;
        EXPECT_EQ(viOpen(rm, name, VI_NULL, VI_NULL, &vi), VI_ERROR_INV_RSRC_NAME);
        EXPECT_EQ(vi, VI_NULL);
    }
    EXPECT_EQ(viParseRsrc(rm, nullptr, nullptr, nullptr), VI_ERROR_INV_RSRC_NAME);
    // 8 + 300 + 14 makes 322 characters, more than a VI_FIND_BUFLEN buffer of 256 can hold, though
    // the form is otherwise right.
    std::string tooLong = "TCPIP0::" + std::string(300, 'a') + "::inst0::INSTR";
    EXPECT_EQ(viParseRsrc(rm, tooLong.c_str(), nullptr, nullptr), VI_ERROR_INV_RSRC_NAME);
}

TEST_F(VisaTest, ParsingNeedsAResourceManager) {
    EXPECT_EQ(viParseRsrc(0xDEAD, "VXI0::24::INSTR", nullptr, nullptr), VI_ERROR_INV_OBJECT);
    // An instrument session is a live object of the wrong kind, so the error is an unsupported
    // operation and not an invalid object as for 0xDEAD.
    ViSession vi = open("VXI0::24::INSTR");
    EXPECT_EQ(viParseRsrc(vi, "VXI0::24::INSTR", nullptr, nullptr), VI_ERROR_NSUP_OPER);
}

}  // namespace
