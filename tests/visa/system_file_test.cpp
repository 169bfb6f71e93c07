// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The system description named by RXVISA_SYSTEM: good files, and a table of bad lines that each
// make viOpenDefaultRM fail with a message naming the file and the line.
#include "visa_test_support.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using visa_test::TempFile;
using visa_test::VisaTest;

// Writes a system description to a temporary file, points RXVISA_SYSTEM at it and has the library
// load it, then checks the status, the handle and the text on stderr. The variable must be set
// before resetSimulatedSystem, which reads the description and reports what is wrong, and the
// capture must start before that call as well. The later tests cover files that can't be read as
// text, recovery after a corrected file, and what good descriptions and the built-in system
// provide.
TEST_F(VisaTest, BadLinesMakeTheResourceManagerFail) {
    struct Case {
        const char* what;
        const char* content;
        int line;
        const char* reason;  // part of the message; nullptr when the simulator words it
    };
    const Case cases[] = {
        {"no kind", "VXI0::24::INSTR\n", 1, "no device kind"},
        {"setting without a value", "# system\nVXI0::24::INSTR rx4160 slot\n", 2,
         "not a key=value"},
        {"setting without a key", "VXI0::24::INSTR rx4160 =2\n", 1, "not a key=value"},
        {"malformed name", "\n\nVXI0::24:INSTR rx4160\n", 3, "not a valid resource name"},
        {"key given twice", "VXI0::24::INSTR rx4160 slot=2 slot=3\n", 1, "given twice"},
        {"resource described twice", "VXI0::24::INSTR rx4160\nvxi0::24 rx4160 slot=3\n", 2,
         "described twice"},
        {"network resource", "TCPIP0::1.2.3.4::5025::SOCKET rx4160\n", 1, "network"},
        {"unknown kind", "VXI0::24::INSTR toaster\n", 1, nullptr},
        {"unknown key", "VXI0::24::INSTR rx4160 colour=red\n", 1, nullptr},
        {"bad number", "VXI0::24::INSTR rx4160 slot=two\n", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file("bad-system.txt", c.content);
        ::setenv("RXVISA_SYSTEM", file.path().c_str(), 1);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(rxvisa::resetSimulatedSystem(), VI_ERROR_INV_SETUP);
        ViSession other = 77;
        // A bad description must not fall back to the built-in system: opening fails too, and the
        // handle is overwritten with VI_NULL.
        EXPECT_EQ(viOpenDefaultRM(&other), VI_ERROR_INV_SETUP);
        EXPECT_EQ(other, VI_NULL);
        // This also ends the capture. GoogleTest allows one stderr capture at a time, so each
        // round must finish its own before the next begins.
        std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(file.path() + ":" + std::to_string(c.line) + ": "),
                  std::string::npos)
            << message;
        if (c.reason) {
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST_F(VisaTest, OverlongLinesAndMissingFilesAreReported) {
    // The line is 25 + 5000 characters long. It must be reported for its length, although the key
    // x would be wrong as well.
    TempFile longLine("long-system.txt", "VXI0::24::INSTR rx4160 x=" + std::string(5000, 'y'));
    ::setenv("RXVISA_SYSTEM", longLine.path().c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rxvisa::resetSimulatedSystem(), VI_ERROR_INV_SETUP);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(":1: line longer"), std::string::npos);

    // Given just a name, TempFile supplies a path with no file behind it, which the test needs
    // here and mkfifo needs in the next one.
    TempFile missing("missing-system.txt");
    ::setenv("RXVISA_SYSTEM", missing.path().c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rxvisa::resetSimulatedSystem(), VI_ERROR_INV_SETUP);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(missing.path()), std::string::npos);
}

// What is not a regular text file of bounded size is refused at once, before anything is read:
// a FIFO nobody writes to would block the open, a device never ends.
TEST_F(VisaTest, AFifoADeviceAndAnOversizedFileAreRefusedAtOnce) {
    TempFile fifo("fifo-system");
    ASSERT_EQ(::mkfifo(fifo.path().c_str(), 0600), 0);
    // One byte over the limit: 1048576 + 1. The content is a single comment, so nothing but the
    // size is there to object to first.
    TempFile huge("huge-system.txt", std::string((1 << 20) + 1, '#'));
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {fifo.path(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {huge.path(), "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ::setenv("RXVISA_SYSTEM", c.path.c_str(), 1);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(rxvisa::resetSimulatedSystem(), VI_ERROR_INV_SETUP);
        ViSession other = 77;
        EXPECT_EQ(viOpenDefaultRM(&other), VI_ERROR_INV_SETUP);
        std::string message = ::testing::internal::GetCapturedStderr();
        // No line number follows the path here, because the file is refused as a whole.
        EXPECT_NE(message.find(c.path + ": "), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST_F(VisaTest, AFixedDescriptionIsReadOnTheNextOpen) {
    // The line has no device kind, so the first load fails.
    TempFile file("fixed-system.txt", "VXI0::24::INSTR\n");
    ::setenv("RXVISA_SYSTEM", file.path().c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rxvisa::resetSimulatedSystem(), VI_ERROR_INV_SETUP);
    ::testing::internal::GetCapturedStderr();
    // The same path is rewritten and the variable stays as it is. The open below succeeds without
    // another reset, which shows that a failed load is not remembered.
    file.write("VXI0::24::INSTR rx4160 slot=5\n");
    ViSession second = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&second), VI_SUCCESS);
    ViSession vi = VI_NULL;
    ASSERT_EQ(viOpen(second, "VXI0::24::INSTR", VI_NULL, VI_NULL, &vi), VI_SUCCESS);
    ViInt16 slot = 0;
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_SLOT, &slot), VI_SUCCESS);
    EXPECT_EQ(slot, 5);
    // By the VISA standard, closing a resource manager session also closes the sessions opened
    // through it, so vi needs no close of its own.
    viClose(second);
}

TEST_F(VisaTest, DescriptionWithCommentsAndGpibVxiResources) {
    // The text mixes what the reader has to tolerate: a blank line, a comment after the settings,
    // runs of spaces, a leading tab and a CRLF line end.
    useSystem(
        "# two multimeters behind a GPIB-VXI interface and a non-multimeter\n"
        "\n"
        "GPIB-VXI0::0::INSTR   controller slot=0   # the slot-0 controller\n"
        "GPIB-VXI0::8::INSTR   rx4160 slot=3\n"
        "\t GPIB-VXI0::16::INSTR rx4160 slot=4\r\n");
    EXPECT_EQ(visa_test::findAll(rm, "?*VXI[0-9]*::?*INSTR"),
              (std::vector<std::string>{"GPIB-VXI0::0::INSTR", "GPIB-VXI0::8::INSTR",
                                        "GPIB-VXI0::16::INSTR"}));
    ViSession vi = open("GPIB-VXI0::16::INSTR");
    ViInt16 slot = 0, la = 0;
    viGetAttribute(vi, VI_ATTR_SLOT, &slot);
    viGetAttribute(vi, VI_ATTR_VXI_LA, &la);
    EXPECT_EQ(slot, 4);
    // The description sets no logical address; it is the 16 of the resource name.
    EXPECT_EQ(la, 16);
    ViSession none = VI_NULL;
    // A description replaces the built-in system and doesn't add to it, so the usual multimeter is
    // gone.
    EXPECT_EQ(viOpen(rm, "VXI0::24::INSTR", VI_NULL, VI_NULL, &none), VI_ERROR_RSRC_NFOUND);
}

TEST_F(VisaTest, BuiltInSystemHasAControllerAndAMultimeter) {
    EXPECT_EQ(visa_test::findAll(rm, "?*INSTR"),
              (std::vector<std::string>{"VXI0::0::INSTR", "VXI0::24::INSTR"}));
    ViSession controller = open("VXI0::0::INSTR");
    ViSession dmm = open("VXI0::24::INSTR");
    // The controller's slot is 0, so a start value of -5 shows that the attribute was really
    // written.
    ViInt16 slot = -5;
    ASSERT_EQ(viGetAttribute(controller, VI_ATTR_SLOT, &slot), VI_SUCCESS);
    EXPECT_EQ(slot, 0);
    ASSERT_EQ(viGetAttribute(dmm, VI_ATTR_SLOT, &slot), VI_SUCCESS);
    EXPECT_EQ(slot, 2);
    char idn[256] = "";
    // A width of 255 leaves room in the 256-byte buffer for the terminating null.
    ASSERT_EQ(viQueryf(controller, "*IDN?\n", "%255t", idn), VI_SUCCESS);
    EXPECT_EQ(std::string(idn).find("RX4160A"), std::string::npos) << idn;
    ASSERT_EQ(viQueryf(dmm, "*IDN?\n", "%255t", idn), VI_SUCCESS);
    // The commas make sure the model is a whole field of the identity reply and not part of a
    // longer word.
    EXPECT_NE(std::string(idn).find(",RX4160A,"), std::string::npos) << idn;
}

}  // namespace
