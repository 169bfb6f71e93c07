// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Finding the multimeters of simulated VXI systems described by system files.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "log_file.h"
#include "simulated_instrument.h"

namespace driver_test {
namespace {

// Runs the chassis scan and the automatic connection against simulated systems. `useSystem` writes
// a description to a scratch file, names it in an environment variable and resets the simulation,
// which then takes its resources from there. The scan fills parallel arrays, in which index i
// describes one multimeter, together with a count and a GPIB-VXI flag. The tests compare these
// with the session the automatic connection opens. The variable and the simulated system are
// shared by the whole process, so they are put back after each test.
class Discovery : public ::testing::Test {
  protected:
    void TearDown() override {
        ::unsetenv("RXVISA_SYSTEM");
        // The reset must follow the removal of the variable, or it would load this test's system
        // again.
        rxvisa::resetSimulatedSystem();
    }

    // Makes `lines` the simulated system.
    void useSystem(const std::vector<std::string>& lines) {
        // Opening empties the file, so a test may call this repeatedly and each system replaces
        // the one before.
        std::ofstream out(system_.path());
        for (const std::string& line : lines) out << line << "\n";
        out.close();
        ::setenv("RXVISA_SYSTEM", system_.path().c_str(), 1);
        // The file is closed first so that all lines are on disk when the reset reads them. A
        // failed assertion here leaves only this helper, not the calling test.
        ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
    }

    std::string resourceName(ViSession session) {
        // The buffer starts empty, so a failed query returns an empty name rather than stray
        // characters.
        ViChar name[VI_FIND_BUFLEN] = "";
        EXPECT_EQ(viGetAttribute(session, VI_ATTR_RSRC_NAME, name), VI_SUCCESS);
        return name;
    }

    ScratchFile system_{"system"};
    ViInt16 la[kprx4160_SCAN_MAX_ENTRIES] = {};
    ViInt16 slot[kprx4160_SCAN_MAX_ENTRIES] = {};
    ViInt16 intf[kprx4160_SCAN_MAX_ENTRIES] = {};
    // A count of -1 is impossible, so a scan that finds nothing must still write the 0 itself.
    ViInt16 found = -1;
    ViInt16 gpibVxi = -1;
};

TEST_F(Discovery, TheBuiltInSystemHasOneMultimeterBesideTheController) {
    ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
    ASSERT_EQ(kprx4160_scanChassis(la, slot, intf, &found, &gpibVxi), VI_SUCCESS);
    // The controller is not counted. Going on after a wrong count would compare array entries that
    // the scan never filled.
    ASSERT_EQ(found, 1);
    EXPECT_EQ(la[0], 24);
    EXPECT_EQ(slot[0], 2);
    EXPECT_EQ(intf[0], 0);
    EXPECT_EQ(gpibVxi, 0);
    ViSession vi = VI_NULL;
    ASSERT_EQ(kprx4160_autoConnectToFirst(&vi), VI_SUCCESS);
    EXPECT_EQ(resourceName(vi), "VXI0::24::INSTR");
    kprx4160_close(vi);
}

TEST_F(Discovery, TwoMultimetersBehindAGpibVxiInterfaceAndANonMultimeter) {
    useSystem({"# a GPIB-VXI mainframe", "GPIB-VXI0::0::INSTR controller slot=0",
               "GPIB-VXI0::8::INSTR rx4160 slot=3",
               "GPIB-VXI0::16::INSTR rx4160 slot=5 model=0x417"});
    ASSERT_EQ(kprx4160_scanChassis(la, slot, intf, &found, &gpibVxi), VI_SUCCESS);
    ASSERT_EQ(found, 2);
    EXPECT_EQ(la[0], 8);
    EXPECT_EQ(slot[0], 3);
    EXPECT_EQ(la[1], 16);
    EXPECT_EQ(slot[1], 5);
    EXPECT_EQ(intf[0], 0);
    EXPECT_EQ(intf[1], 0);
    // The interface number is 0 here just as for "VXI0", so this flag is what tells the two kinds
    // of interface apart.
    EXPECT_EQ(gpibVxi, 1);
    ViSession vi = VI_NULL;
    ASSERT_EQ(kprx4160_autoConnectToFirst(&vi), VI_SUCCESS);
    EXPECT_EQ(resourceName(vi), "GPIB-VXI0::8::INSTR");
    ViChar reply[kprx4160_READ_BUFF_SIZE];
    // The identification query shows that the opened session really talks to a multimeter.
    EXPECT_EQ(kprx4160_directIO(vi, "*IDN?\n", reply), VI_SUCCESS);
    EXPECT_NE(std::string(reply).find("RX4160A"), std::string::npos);
    kprx4160_close(vi);
}

// A VXI and a GPIB-VXI multimeter, at the same logical address or not: the first one found is
// opened on its own interface, whichever the last one found is on.
TEST_F(Discovery, AutoConnectOpensTheFirstMultimeterOnItsOwnInterface) {
    const struct {
        const char* name;
        std::vector<std::string> system;
        const char* opened;
    } cases[] = {
        {"GPIB-VXI first",
         {"GPIB-VXI0::8::INSTR rx4160 slot=3", "VXI0::24::INSTR rx4160 slot=2"},
         "GPIB-VXI0::8::INSTR"},
        {"VXI first, a GPIB-VXI multimeter at the same address",
         {"VXI0::24::INSTR rx4160 slot=2", "GPIB-VXI0::24::INSTR rx4160 slot=4"},
         "VXI0::24::INSTR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useSystem(c.system);
        ViSession vi = VI_NULL;
        ASSERT_EQ(kprx4160_autoConnectToFirst(&vi), VI_SUCCESS);
        EXPECT_EQ(resourceName(vi), c.opened);
        // Both multimeters of the second case have logical address 24, so the address cannot tell
        // which was opened. The slot can: 2 for the VXI one and 4 for the other.
        ViInt16 slotOfOpened = -1;
        EXPECT_EQ(viGetAttribute(vi, VI_ATTR_SLOT, &slotOfOpened), VI_SUCCESS);
        ASSERT_EQ(kprx4160_scanChassis(la, slot, intf, &found, &gpibVxi), VI_SUCCESS);
        ASSERT_EQ(found, 2);
        EXPECT_EQ(slotOfOpened, slot[0]) << "the first multimeter the scan lists";
        // The session is closed before the next case replaces the system it belongs to.
        kprx4160_close(vi);
    }
}

TEST_F(Discovery, OnlyTheSecondResourceIsAMultimeter) {
    useSystem({"VXI0::0::INSTR controller slot=0", "VXI0::40::INSTR rx4160 slot=7"});
    ASSERT_EQ(kprx4160_scanChassis(la, slot, intf, &found, &gpibVxi), VI_SUCCESS);
    ASSERT_EQ(found, 1);
    // Entries are packed: the skipped controller leaves no gap, and the multimeter is at index 0.
    EXPECT_EQ(la[0], 40);
    EXPECT_EQ(slot[0], 7);
}

TEST_F(Discovery, NoMultimeterIsResourceNotFound) {
    useSystem({"VXI0::0::INSTR controller slot=0"});
    // An empty result is a success for the scan, and only the automatic connection turns it into
    // an error.
    ASSERT_EQ(kprx4160_scanChassis(la, slot, intf, &found, &gpibVxi), VI_SUCCESS);
    EXPECT_EQ(found, 0);
    ViSession vi = 99;
    EXPECT_EQ(kprx4160_autoConnectToFirst(&vi), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(vi, 99u) << "the output is left as it was";
}

TEST_F(Discovery, TheScanStopsAtItsCapacity) {
    std::vector<std::string> lines;
    // Three boards with 100 addresses each make 300 multimeters, more than the scan may list.
    for (int board = 0; board < 3; ++board)
        for (int address = 1; address <= 100; ++address)
            lines.push_back("VXI" + std::to_string(board) + "::" + std::to_string(address) +
                            "::INSTR rx4160");
    useSystem(lines);
    ViInt16 bigLa[kprx4160_SCAN_MAX_ENTRIES + 1];
    // The extra element is a guard. The scan would overwrite it if it went one entry past its
    // capacity.
    bigLa[kprx4160_SCAN_MAX_ENTRIES] = -99;
    ASSERT_EQ(kprx4160_scanChassis(bigLa, slot, intf, &found, &gpibVxi), VI_SUCCESS);
    EXPECT_EQ(found, kprx4160_SCAN_MAX_ENTRIES);
    EXPECT_EQ(bigLa[kprx4160_SCAN_MAX_ENTRIES], -99);
}

}  // namespace
}  // namespace driver_test
