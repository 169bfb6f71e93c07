// Copyright the RX4160A project contributors; licensed under the MIT licence.
// viReadToFile and viWriteFromFile with VI_ATTR_FILE_APPEND_EN.
#include "visa_test_support.h"

#include <string>
#include <vector>

namespace {

using visa_test::TempFile;

class FileTransferTest : public visa_test::TestDeviceTest {};

TEST_F(FileTransferTest, ReadToFileReplacesOrAppends) {
    TempFile file("reply.bin", "old contents\n");
    dev->queueReply("first\n");
    ViUInt32 got = 0;
    ASSERT_EQ(viReadToFile(vi, file.path().c_str(), 100, &got), VI_SUCCESS);
    EXPECT_EQ(got, 6u);
    EXPECT_EQ(file.read(), "first\n");

    ViBoolean append = VI_TRUE;
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_FILE_APPEND_EN, &append), VI_SUCCESS);
    EXPECT_EQ(append, VI_FALSE);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_FILE_APPEND_EN, VI_TRUE), VI_SUCCESS);
    // The count ends the read as it ends viRead; the rest stays for the next read.
    dev->queueReply("second\n");
    ASSERT_EQ(viReadToFile(vi, file.path().c_str(), 3, &got), VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(got, 3u);
    ASSERT_EQ(viReadToFile(vi, file.path().c_str(), 100, &got), VI_SUCCESS);
    EXPECT_EQ(file.read(), "first\nsecond\n");

    // A time-out keeps what came before it; the file holds it.
    dev->queueReply("no end", false);
    ASSERT_EQ(viReadToFile(vi, file.path().c_str(), 100, &got), VI_ERROR_TMO);
    EXPECT_EQ(got, 6u);
    EXPECT_EQ(file.read(), "first\nsecond\nno end");
}

TEST_F(FileTransferTest, ReadToFileLongerThanOnePiece) {
    TempFile file("long.bin");
    const std::string reply(200000, 'x');
    dev->queueReply(reply + "\n");
    ViUInt32 got = 0;
    ASSERT_EQ(viReadToFile(vi, file.path().c_str(), 300000, &got), VI_SUCCESS);
    EXPECT_EQ(got, reply.size() + 1);
    EXPECT_EQ(file.read(), reply + "\n");
}

TEST_F(FileTransferTest, WriteFromFileSendsItsFirstBytesWithEnd) {
    const std::string body(150000, 'a');
    TempFile file("message.txt", body + "*IDN?\n");
    ViUInt32 written = 0;
    ASSERT_EQ(viWriteFromFile(vi, file.path().c_str(), 0xFFFFFFFF, &written), VI_SUCCESS);
    EXPECT_EQ(written, body.size() + 6);
    // One message: END came with the last byte only.
    EXPECT_EQ(dev->messages(), (std::vector<std::string>{body + "*IDN?\n"}));

    dev->clearMessages();
    TempFile shortFile("short.txt", "*RST;*CLS\n");
    ASSERT_EQ(viWriteFromFile(vi, shortFile.path().c_str(), 4, &written), VI_SUCCESS);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(dev->messages(), (std::vector<std::string>{"*RST"}));
}

TEST_F(FileTransferTest, FilesThatCannotBeOpened) {
    ViUInt32 count = 7;
    const std::string missing = ::testing::TempDir() + "/no such directory/reply.bin";
    EXPECT_EQ(viReadToFile(vi, missing.c_str(), 10, &count), VI_ERROR_FILE_ACCESS);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(viWriteFromFile(vi, missing.c_str(), 10, &count), VI_ERROR_FILE_ACCESS);
    EXPECT_EQ(viReadToFile(vi, nullptr, 10, &count), VI_ERROR_FILE_ACCESS);
    EXPECT_EQ(viWriteFromFile(vi, nullptr, 10, &count), VI_ERROR_FILE_ACCESS);
    // Nothing was taken from the device by the read that could not open its file.
    dev->queueReply("kept\n");
    EXPECT_EQ(viReadToFile(vi, missing.c_str(), 10, &count), VI_ERROR_FILE_ACCESS);
    EXPECT_EQ(visa_test::readAll(vi), "kept\n");
    EXPECT_EQ(viReadToFile(VI_NULL, missing.c_str(), 10, &count), VI_ERROR_INV_OBJECT);
}

}  // namespace
