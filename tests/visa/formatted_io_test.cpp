// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Formatted I/O against a scripted device: the conversions the driver uses, the read buffer
// shared by successive viScanf calls, flushing, widths bounding text, time-outs, and the write
// side with its END rules.
#include "visa_test_support.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Messages = std::vector<std::string>;

class FormattedIoTest : public visa_test::TestDeviceTest {};

TEST_F(FormattedIoTest, ErrorQueueReplyTakesNumberAndRestOfMessage) {
    struct Case {
        const char* reply;
        long code;
        const char* text;
    };
    const Case cases[] = {
        {"+0,\"No error\"\n", 0, "\"No error\"\n"},
        {"-113,\"Undefined header\"\n", -113, "\"Undefined header\"\n"},
        {"  -222 ,  \"Data out of range\"\n", -222, "\"Data out of range\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        dev->queueReply(c.reply);
        long code = 99;
        char text[256] = "";
        ASSERT_EQ(viScanf(vi, "%ld, %t", &code, text), VI_SUCCESS);
        EXPECT_EQ(code, c.code);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(FormattedIoTest, ConfigurationReplyInTwoCallsSharesOneDeviceRead) {
    dev->queueReply("VOLT +1.000000E+01,+3.000000E-06 extra\n");
    char token[40];
    double range = -1, resolution = -1;
    ASSERT_EQ(viScanf(vi, "%s", token), VI_SUCCESS);
    ASSERT_EQ(viScanf(vi, "%lg, %lg%*t", &range, &resolution), VI_SUCCESS);
    EXPECT_STREQ(token, "VOLT");
    EXPECT_DOUBLE_EQ(range, 10.0);
    EXPECT_DOUBLE_EQ(resolution, 3e-6);
    EXPECT_EQ(dev->readCount(), 1u);
    // %*t consumed the message through its END: the next read asks the device again.
    dev->queueReply("next\n");
    EXPECT_EQ(visa_test::readAll(vi), "next\n");
}

TEST_F(FormattedIoTest, ReadingListLoopTakesNumbersAndSeparators) {
    dev->queueReply("+1.5,-2.25E+01,3\n");
    double value[3] = {0, 0, 0};
    char sep[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(viScanf(vi, "%lg%c", &value[i], &sep[i]), VI_SUCCESS);
    EXPECT_DOUBLE_EQ(value[0], 1.5);
    EXPECT_DOUBLE_EQ(value[1], -22.5);
    EXPECT_DOUBLE_EQ(value[2], 3.0);
    EXPECT_EQ(std::string(sep, 3), ",,\n");
    EXPECT_EQ(dev->readCount(), 1u);
    EXPECT_EQ(viFlush(vi, VI_READ_BUF_DISCARD), VI_SUCCESS);
}

// A number is converted where it lies in the read buffer when it is buffered whole, and byte by
// byte when it may go on beyond what is buffered; both ways must take the same bytes and value.
TEST_F(FormattedIoTest, NumbersCutByDeviceReadsOrTheTerminationCharacterReadAlike) {
    struct Case {
        const char* name;
        ViUInt32 bufferSize;  // bytes one device read may bring
        bool termChar;        // line feed enabled as the termination character
    };
    const Case cases[] = {{"whole reply in one read", 4096, false},
                          {"three bytes per read", 3, false},
                          {"one byte per read", 1, false},
                          {"termination character ends the list", 4096, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(viSetBuf(vi, VI_READ_BUF, c.bufferSize), VI_SUCCESS);
        ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, c.termChar ? VI_TRUE : VI_FALSE),
                  VI_SUCCESS);
        dev->queueReply("+1.234567890E+01,  -5,7.,+2.5e-3,12345678901234567890,1e\n");
        double real[5] = {};
        char sep[6] = {};
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(viScanf(vi, "%lg%c", &real[i], &sep[i]), VI_SUCCESS) << i;
        long long big = 0;
        ASSERT_EQ(viScanf(vi, "%lld%c", &big, &sep[4]), VI_SUCCESS);
        ASSERT_EQ(viScanf(vi, "%lg%c", &real[4], &sep[5]), VI_SUCCESS);
        EXPECT_EQ(real[0], 12.3456789);
        EXPECT_EQ(real[1], -5.0);
        EXPECT_EQ(real[2], 7.0);
        EXPECT_EQ(real[3], 0.0025);
        EXPECT_EQ(big, LLONG_MAX);
        EXPECT_EQ(real[4], 1.0);
        EXPECT_EQ(std::string(sep, 6), ",,,,,\n");
    }
}

// Scans of a buffered reading list by several threads at once, while another sets and reads
// attributes (the session's state lock alone): each reading goes to exactly one scan, and the
// scans that find the list used up wait their time-out in turn and give VI_ERROR_TMO.
TEST_F(FormattedIoTest, ScansOfSeveralThreadsOnOneSessionTakeEachBufferedReadingOnce) {
    constexpr int kReadings = 2000;
    std::string list;
    for (int i = 1; i <= kReadings; ++i) list += (i > 1 ? ",+" : "+") + std::to_string(i);
    dev->queueReply(list + "\n");
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 50), VI_SUCCESS);
    std::vector<std::vector<double>> taken(4);
    std::atomic<int> running{4}, unexpected{0};
    std::vector<std::thread> threads;
    for (auto& mine : taken)
        threads.emplace_back([&] {
            for (;;) {
                double value = 0;
                char separator = 0;
                ViStatus s = viScanf(vi, "%lg%c", &value, &separator);
                if (s < 0) {
                    if (s != VI_ERROR_TMO) ++unexpected;
                    break;
                }
                mine.push_back(value);
                if (separator == '\n') break;
            }
            --running;
        });
    std::thread attributes([&] {
        while (running > 0) {
            ViUInt32 timeout = 0;
            if (viSetAttribute(vi, VI_ATTR_TMO_VALUE, 50) < 0 ||
                viGetAttribute(vi, VI_ATTR_TMO_VALUE, &timeout) < 0 || timeout != 50)
                ++unexpected;
        }
    });
    for (auto& thread : threads) thread.join();
    attributes.join();
    EXPECT_EQ(unexpected, 0);
    std::vector<double> all;
    for (const auto& mine : taken) all.insert(all.end(), mine.begin(), mine.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), std::size_t{kReadings});
    for (int i = 0; i < kReadings; ++i) ASSERT_EQ(all[i], i + 1);
}

// A null target ends the scan where the general scan would end it: the number is taken, and
// what follows it is left for the next call, whichever way the number was read.
TEST_F(FormattedIoTest, ReadingListLoopRefusesANullTargetAfterTakingTheNumber) {
    for (ViUInt32 bufferSize : {4096u, 1u}) {
        SCOPED_TRACE(bufferSize);
        ASSERT_EQ(viSetBuf(vi, VI_READ_BUF, bufferSize), VI_SUCCESS);
        dev->queueReply("1.5,2.5,3\n");
        double value = 0;
        char sep = 0;
        EXPECT_EQ(viScanf(vi, "%lg%c", static_cast<double*>(nullptr), &sep), VI_ERROR_USER_BUF);
        ASSERT_EQ(viScanf(vi, "%c", &sep), VI_SUCCESS);
        EXPECT_EQ(sep, ',');
        EXPECT_EQ(viScanf(vi, "%lg%c", &value, static_cast<char*>(nullptr)), VI_ERROR_USER_BUF);
        EXPECT_EQ(value, 2.5);
        ASSERT_EQ(viScanf(vi, "%c", &sep), VI_SUCCESS);
        EXPECT_EQ(sep, ',');
        ASSERT_EQ(viScanf(vi, "%lg%c", &value, &sep), VI_SUCCESS);
        EXPECT_EQ(value, 3.0);
        EXPECT_EQ(sep, '\n');
    }
}

// A reading whose text std::from_chars would take otherwise than the NRf the scan takes, or
// whose number from_chars cannot finish inside what is buffered: buffered whole, one byte per
// device read, cut after five bytes, and as a string, each gives what the scan gives.
TEST_F(FormattedIoTest, ReadingsTakeTheSameNumberWhereverTheyAreCut) {
    const std::string ones(130, '1');
    struct Case {
        const char* name;
        std::string reply;
        ViStatus status;
        double value;  // the reading, when the status is a success
        char separator;
    };
    const Case cases[] = {
        {"infinity is no number", "inf,1\n", VI_ERROR_INV_FMT, 0, 0},
        {"nor is nan", "-nan,1\n", VI_ERROR_INV_FMT, 0, 0},
        {"two signs are none", "+-5,1\n", VI_ERROR_INV_FMT, 0, 0},
        {"a point alone is none", ".,1\n", VI_ERROR_INV_FMT, 0, 0},
        {"a hexadecimal real stops at its x", "0x1p3,\n", VI_SUCCESS, 0, 'x'},
        {"leading blanks and sign", " \t +2.5e-3,\n", VI_SUCCESS, 0.0025, ','},
        {"point first", "-.5,\n", VI_SUCCESS, -0.5, ','},
        {"point last before the exponent", "1.e5,\n", VI_SUCCESS, 1e5, ','},
        {"an exponent mark without digits is taken", "1e+,\n", VI_SUCCESS, 1, ','},
        {"too large is infinite", "1e400,\n", VI_SUCCESS, HUGE_VAL, ','},
        {"too large and negative", "-10000e305,\n", VI_SUCCESS, -HUGE_VAL, ','},
        {"too small is zero of its sign", "-0.001e-400,\n", VI_SUCCESS, -0.0, ','},
        {"an integer beyond 64 bits", "123456789012345678901234,\n", VI_SUCCESS,
         1.2345678901234568e23, ','},
        {"the longest token", ones + ",\n", VI_SUCCESS,
         std::strtod(ones.substr(0, 128).c_str(), nullptr), '1'},
    };
    for (const Case& c : cases) {
        for (ViUInt32 bufferSize : {4096u, 1u, 5u, 0u}) {
            SCOPED_TRACE(std::string(c.name) + ", " +
                         (bufferSize ? std::to_string(bufferSize) + " bytes a read" : "viSScanf"));
            double value = -1;
            char separator = 0;
            ViStatus s = VI_SUCCESS;
            if (bufferSize == 0) {
                s = viSScanf(vi, reinterpret_cast<ViConstBuf>(c.reply.c_str()), "%lg%c", &value,
                             &separator);
            } else {
                ASSERT_EQ(viSetBuf(vi, VI_READ_BUF, bufferSize), VI_SUCCESS);
                dev->queueReply(c.reply);
                s = viScanf(vi, "%lg%c", &value, &separator);
                // The rest of the reply, buffered or not, goes before the next case.
                ASSERT_EQ(viClear(vi), VI_SUCCESS);
                ASSERT_EQ(dev->pendingReplies(), 0u);
            }
            ASSERT_EQ(s, c.status);
            if (s != VI_SUCCESS) continue;
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(std::signbit(value), std::signbit(c.value));
            EXPECT_EQ(separator, c.separator);
        }
    }
}

// Readings in the forms instruments write, and numbers just beyond what a double holds exactly
// (more digits, larger powers, 2^53 + 1), convert to the double std::from_chars gives, bit for bit.
TEST_F(FormattedIoTest, ReadingsConvertToTheNearestDouble) {
    std::mt19937_64 random(4160);
    std::vector<std::string> texts = {"9007199254740993",
                                      "9007199254740992e-22",
                                      "1e22",
                                      "1e23",
                                      "9007199254740993e1",
                                      "-0.0",
                                      "0e300",
                                      "1234567890123456789",
                                      "12345678901234567890",
                                      "4.9e-324",
                                      "1.7976931348623157e308",
                                      "1e-005",
                                      "2.5E+0001",
                                      "12345678.87654321",
                                      ".12345678",
                                      "5.",
                                      "-00000000000000012.5"};
    const char* const forms[] = {"%+.*E", "%.*e", "%.*f", "%.*g"};
    char text[64];
    for (int i = 0; i < 20000; ++i) {
        const double value = std::ldexp(static_cast<double>(random() >> 11), -53) *
                             std::pow(10.0, static_cast<int>(random() % 60) - 30);
        std::snprintf(text, sizeof text, forms[i % 4], static_cast<int>(random() % 20),
                      (random() & 1) ? -value : value);
        texts.push_back(text);
    }
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        double expected = 0;
        const char* first = t.data() + (t[0] == '+' ? 1 : 0);
        ASSERT_EQ(std::from_chars(first, t.data() + t.size(), expected).ec, std::errc());
        const std::string reply = "  " + t + ",\n";
        double value = 0;
        char separator = 0;
        ASSERT_EQ(
            viSScanf(vi, reinterpret_cast<ViConstBuf>(reply.c_str()), "%lg%c", &value, &separator),
            VI_SUCCESS);
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " " << expected;
        ASSERT_EQ(separator, ',');
    }
}

TEST_F(FormattedIoTest, EndOfMessageStopsTheScanOrStartsTheNextMessage) {
    // "%d%d" on one message: the second argument stays as it was.
    dev->queueReply("123\n");
    int a = 0, b = 42;
    ASSERT_EQ(viScanf(vi, "%d%d", &a, &b), VI_SUCCESS);
    EXPECT_EQ(a, 123);
    EXPECT_EQ(b, 42);
    // Two calls: the leftover line feed is white space, so the second call reads a new message.
    dev->queueReply("7\n");
    dev->queueReply("456\n");
    ASSERT_EQ(viScanf(vi, "%d", &a), VI_SUCCESS);
    ASSERT_EQ(viScanf(vi, "%d", &b), VI_SUCCESS);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 456);
    // ... but the line feed is data to %c, with no new device read.
    dev->queueReply("8\n");
    char c = 0;
    ASSERT_EQ(viScanf(vi, "%d", &a), VI_SUCCESS);
    unsigned reads = dev->readCount();
    ASSERT_EQ(viScanf(vi, "%c", &c), VI_SUCCESS);
    EXPECT_EQ(c, '\n');
    EXPECT_EQ(dev->readCount(), reads);
}

TEST_F(FormattedIoTest, NumericConversionsStoreTheirTypes) {
    dev->queueReply("-7 1.5E+01 2.5 -2.5 70000 #H1F 1f #B101 #Q17 4000000000 0.125 6.02e23 9\n");
    int d = 0, fromReal = 0, up = 0, down = 0, hex = 0, bin = 0, oct = 0;
    short saturated = 0;
    unsigned hexLetters = 0, big = 0;
    float f = 0;
    double lf = 0;
    ViInt32 last = 0;
    ASSERT_EQ(viScanf(vi, "%d%d%d%d%hd%d%x%d%d%u%f%lf%d", &d, &fromReal, &up, &down, &saturated,
                      &hex, &hexLetters, &bin, &oct, &big, &f, &lf, &last),
              VI_SUCCESS);
    EXPECT_EQ(d, -7);
    EXPECT_EQ(fromReal, 15);
    EXPECT_EQ(up, 3);  // rounded half away from zero
    EXPECT_EQ(down, -3);
    EXPECT_EQ(saturated, 32767);
    EXPECT_EQ(hex, 31);
    EXPECT_EQ(hexLetters, 31u);
    EXPECT_EQ(bin, 5);
    EXPECT_EQ(oct, 15);
    EXPECT_EQ(big, 4000000000u);
    EXPECT_FLOAT_EQ(f, 0.125f);
    EXPECT_DOUBLE_EQ(lf, 6.02e23);
    EXPECT_EQ(last, 9);

    // %ld is a long (8 bytes here), %hd a short: nothing beyond them is touched.
    dev->queueReply("-5,6\n");
    struct {
        long l;
        unsigned char guard[8];
    } wide;
    std::memset(&wide, 0xA5, sizeof wide);
    short h = 0;
    ASSERT_EQ(viScanf(vi, "%ld,%hd", &wide.l, &h), VI_SUCCESS);
    EXPECT_EQ(wide.l, -5);
    EXPECT_EQ(wide.guard[0], 0xA5);
    EXPECT_EQ(h, 6);
}

TEST_F(FormattedIoTest, WidthsBoundEveryTextConversion) {
    struct Guarded {
        char text[16];
        char guard[8];
    };
    auto fresh = [] {
        Guarded g;
        std::memset(&g, '#', sizeof g);
        return g;
    };
    // %Ns keeps N-1 characters and the NUL; the rest of the word is read and dropped.
    dev->queueReply("ABCDEFGHIJKLMNOPQRSTUVWXYZ tail\n");
    Guarded s = fresh();
    char tail[16];
    ASSERT_EQ(viScanf(vi, "%10s%s", s.text, tail), VI_SUCCESS);
    EXPECT_STREQ(s.text, "ABCDEFGHI");
    EXPECT_STREQ(tail, "tail");
    ASSERT_EQ(viFlush(vi, VI_READ_BUF_DISCARD), VI_SUCCESS);  // the line feed after "tail"
    // %Nt keeps N-1 characters and drops the rest of the message.
    dev->queueReply("0123456789012345678901234567890123456789\n");
    Guarded t = fresh();
    ASSERT_EQ(viScanf(vi, "%16t", t.text), VI_SUCCESS);
    EXPECT_EQ(std::string(t.text), "012345678901234");
    EXPECT_EQ(t.guard[0], '#');
    dev->queueReply("after\n");
    EXPECT_EQ(visa_test::readAll(vi), "after\n");
    // '#' takes the size from an argument and gives back the count stored.
    dev->queueReply("abcdefghijklmnop\n");
    Guarded h = fresh();
    int size = 8;
    ASSERT_EQ(viScanf(vi, "%#t", &size, h.text), VI_SUCCESS);
    EXPECT_STREQ(h.text, "abcdefg");
    EXPECT_EQ(size, 7);
    // %Nc stores exactly N characters and no NUL.
    dev->queueReply("xyz123\n");
    Guarded c = fresh();
    ASSERT_EQ(viScanf(vi, "%3c", c.text), VI_SUCCESS);
    EXPECT_EQ(std::string(c.text, 4), "xyz#");
    viFlush(vi, VI_READ_BUF_DISCARD);
    // %[...] takes the characters of its set, also bounded.
    dev->queueReply("ABCDEFGHIJKLMNOPQRSTUVWXYZdef\n");
    Guarded set = fresh();
    ASSERT_EQ(viScanf(vi, "%5[A-Z]", set.text), VI_SUCCESS);
    EXPECT_STREQ(set.text, "ABCD");
}

TEST_F(FormattedIoTest, LineConversionStopsAtTheFirstLineFeed) {
    dev->queueReply("abc\ndef\n");
    char first[16], second[16];
    ASSERT_EQ(viScanf(vi, "%T", first), VI_SUCCESS);
    ASSERT_EQ(viScanf(vi, "%T", second), VI_SUCCESS);
    EXPECT_STREQ(first, "abc\n");
    EXPECT_STREQ(second, "def\n");
    EXPECT_EQ(dev->readCount(), 1u);
}

TEST_F(FormattedIoTest, ReplyThatDoesNotFitTheFormatIsAnErrorAndIsDropped) {
    dev->queueReply("garbage here\n");
    dev->queueReply("5\n");
    int n = 42;
    EXPECT_EQ(viScanf(vi, "%d", &n), VI_ERROR_INV_FMT);
    EXPECT_EQ(n, 42);
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    EXPECT_EQ(n, 5);
    // A literal that differs.
    dev->queueReply("5;6\n");
    int m = 0;
    EXPECT_EQ(viScanf(vi, "%d,%d", &n, &m), VI_ERROR_INV_FMT);
    EXPECT_EQ(n, 5);
}

TEST_F(FormattedIoTest, BadFormatsAndArgumentsAreRefused) {
    dev->queueReply("1\n");
    int n = 0;
    EXPECT_EQ(viScanf(vi, "%", &n), VI_ERROR_INV_FMT);
    EXPECT_EQ(viScanf(vi, "%q", &n), VI_ERROR_INV_FMT);
    EXPECT_EQ(viScanf(vi, "%b", &n), VI_ERROR_INV_FMT);   // a block without a count
    EXPECT_EQ(viScanf(vi, "%,d", &n), VI_ERROR_INV_FMT);  // an array without one
    EXPECT_EQ(viScanf(vi, "%d", static_cast<int*>(nullptr)), VI_ERROR_USER_BUF);
    EXPECT_EQ(viScanf(vi, nullptr), VI_ERROR_USER_BUF);
    EXPECT_EQ(viPrintf(vi, "%s", static_cast<const char*>(nullptr)), VI_ERROR_USER_BUF);
    EXPECT_EQ(viPrintf(vi, "%y", 1), VI_ERROR_INV_FMT);
    EXPECT_EQ(viPrintf(vi, "%@9lf", 1.0), VI_ERROR_INV_FMT);
    EXPECT_EQ(viPrintf(vi, "%99999999d", 1), VI_ERROR_INV_FMT);
    EXPECT_TRUE(dev->messages().empty());
}

TEST_F(FormattedIoTest, TimeOutClearsTheReadBuffer) {
    char text[64] = "untouched";
    EXPECT_EQ(viScanf(vi, "%t", text), VI_ERROR_TMO);
    EXPECT_STREQ(text, "untouched");
    // A message that never ends: the partial bytes do not survive the time-out.
    dev->queueReply("partial", false);
    EXPECT_EQ(viScanf(vi, "%t", text), VI_ERROR_TMO);
    dev->queueReply("fresh\n");
    ASSERT_EQ(viScanf(vi, "%t", text), VI_SUCCESS);
    EXPECT_STREQ(text, "fresh\n");
}

TEST_F(FormattedIoTest, FlushDiscardsOrResynchronises) {
    dev->queueReply("1,2,3\n");
    dev->queueReply("9\n");
    int n = 0;
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    ASSERT_EQ(viFlush(vi, VI_READ_BUF_DISCARD), VI_SUCCESS);
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    EXPECT_EQ(n, 9);
    // VI_READ_BUF also reads the rest of an unfinished message from the device.
    ASSERT_EQ(viSetBuf(vi, VI_READ_BUF, 4), VI_SUCCESS);
    dev->queueReply("10,11,12,13\n");
    dev->queueReply("7\n");
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    EXPECT_EQ(n, 10);
    ASSERT_EQ(viFlush(vi, VI_READ_BUF), VI_SUCCESS);
    EXPECT_EQ(dev->pendingReplies(), 1u);
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    EXPECT_EQ(n, 7);
    for (ViUInt16 mask : {ViUInt16(0), ViUInt16(VI_READ_BUF | VI_READ_BUF_DISCARD),
                          ViUInt16(VI_WRITE_BUF | VI_WRITE_BUF_DISCARD), ViUInt16(0x100)})
        EXPECT_EQ(viFlush(vi, mask), VI_ERROR_INV_MASK) << mask;
}

TEST_F(FormattedIoTest, ReadBufferFlushedOnAccessWhenAsked) {
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS), VI_SUCCESS);
    dev->queueReply("1,2\n");
    dev->queueReply("3\n");
    int n = 0;
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    // Without the flush this would meet ",2" and fail.
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    EXPECT_EQ(n, 3);
}

TEST_F(FormattedIoTest, RawReadTakesWhatTheFormattedBufferStillHolds) {
    dev->queueReply("12,34\n");
    int n = 0;
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    ViStatus s;
    EXPECT_EQ(visa_test::readAll(vi, &s), ",34\n");
    EXPECT_EQ(s, VI_SUCCESS);
}

TEST_F(FormattedIoTest, PrintfSendsEndOnlyWhereTheFormatEndsALine) {
    ASSERT_EQ(viPrintf(vi, "VOLT:RANG %lg\n", 10.0), VI_SUCCESS);
    ASSERT_EQ(viPrintf(vi, "TRIG:DEL %lf;COUN %ld;SOUR %s\n", 0.25, 16777215L, "BUS"), VI_SUCCESS);
    EXPECT_EQ(dev->messages(),
              (Messages{"VOLT:RANG 10\n", "TRIG:DEL 0.250000;COUN 16777215;SOUR BUS\n"}));
    // A line feed inside an argument is data; the message waits in the write buffer.
    ASSERT_EQ(viPrintf(vi, "%s", "A\nB"), VI_SUCCESS);
    EXPECT_EQ(dev->messages().size(), 2u);
    EXPECT_EQ(dev->partialMessage(), "");
    ASSERT_EQ(viPrintf(vi, "\n"), VI_SUCCESS);
    EXPECT_EQ(dev->messages().back(), "A\nB\n");
    // Without a line feed the buffer is sent, with END, by viFlush.
    ASSERT_EQ(viPrintf(vi, "*ESR?"), VI_SUCCESS);
    EXPECT_EQ(dev->messages().size(), 3u);
    ASSERT_EQ(viFlush(vi, VI_WRITE_BUF), VI_SUCCESS);
    EXPECT_EQ(dev->messages().back(), "*ESR?");
    // ... or at the end of the call, when flushing on access.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_WR_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS), VI_SUCCESS);
    ASSERT_EQ(viPrintf(vi, "%d%%%c%5.2f|%-4s|%04x", 12, 'z', 3.14159, "ab", 255u), VI_SUCCESS);
    EXPECT_EQ(dev->messages().back(), "12%z 3.14|ab  |00ff");
}

TEST_F(FormattedIoTest, NumericFormsWriteIeee488Numbers) {
    struct Case {
        const char* format;
        const char* expected;
    };
    char out[64];
    const auto print = [&](const char* format, auto... values) {
        std::memset(out, 0, sizeof out);
        return viSPrintf(vi, reinterpret_cast<ViPBuf>(out), format, values...);
    };
    const Case integers[] = {{"%@1d", "42"},           {"%5@1d", "   42"}, {"%@2d", "42.000000"},
                             {"%@3d", "4.200000E+01"}, {"%@Hd", "#H2A"},   {"%@Qd", "#Q52"},
                             {"%@Bd", "#B101010"}};
    for (const Case& c : integers) {
        ASSERT_EQ(print(c.format, 42), VI_SUCCESS) << c.format;
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    const Case reals[] = {{"%@1lf", "-12"},
                          {"%.2@2lf", "-12.75"},
                          {"%@3lf", "-1.275000E+01"},
                          {"%.1@3f", "-1.3E+01"},
                          {"%@Hlf", "#HFFFFFFFFFFFFFFF4"}};
    for (const Case& c : reals) {
        ASSERT_EQ(print(c.format, -12.75), VI_SUCCESS) << c.format;
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    ASSERT_EQ(print("%@Hd", -1), VI_SUCCESS);
    EXPECT_STREQ(out, "#HFFFFFFFF");
    const double levels[] = {1.9, -2.9};
    ASSERT_EQ(print("%,2@1lf", levels), VI_SUCCESS);
    EXPECT_STREQ(out, "1,-2");
    for (const char* bad : {"%@4d", "%@1s", "%@Hx", "%@", "%@1c"})
        EXPECT_EQ(print(bad, 1), VI_ERROR_INV_FMT) << bad;
}

TEST_F(FormattedIoTest, WriteBufferIsSentWhenFull) {
    ASSERT_EQ(viSetBuf(vi, VI_WRITE_BUF, 8), VI_SUCCESS);
    ASSERT_EQ(viPrintf(vi, "%s", "0123456789AB"), VI_SUCCESS);
    // Sent without END: the device holds it as the start of a message.
    EXPECT_EQ(dev->partialMessage(), "0123456789AB");
    ASSERT_EQ(viPrintf(vi, "\n"), VI_SUCCESS);
    EXPECT_EQ(dev->messages(), (Messages{"0123456789AB\n"}));
}

TEST_F(FormattedIoTest, QueryfWritesThenReads) {
    dev->setReplyFunction([](const std::string& m) -> std::optional<std::string> {
        if (m == "*IDN?\n") return "RX Project,RX4160A,1,A.01\n";
        if (m == "*ESR?") return "+32\n";
        return std::nullopt;
    });
    char idn[128];
    ASSERT_EQ(viQueryf(vi, "*IDN?\n", "%t", idn), VI_SUCCESS);
    EXPECT_STREQ(idn, "RX Project,RX4160A,1,A.01\n");
    // Stale data in the read buffer is dropped before the query is written.
    dev->queueReply("1,2\n");
    int n = 0;
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    int esr = 0;
    ASSERT_EQ(viQueryf(vi, "*ESR?", "%d", &esr), VI_SUCCESS);
    EXPECT_EQ(esr, 32);
    EXPECT_EQ(dev->messages(), (Messages{"*IDN?\n", "*ESR?"}));
    // Arguments of both halves come from the one list.
    dev->setReplyFunction(
        [](const std::string& m) -> std::optional<std::string> { return "+" + m.substr(5); });
    double value = 0;
    ASSERT_EQ(viQueryf(vi, "ECHO %d\n", "%lf", 41, &value), VI_SUCCESS);
    EXPECT_DOUBLE_EQ(value, 41.0);
}

TEST_F(FormattedIoTest, StringFormsUseTheSameEngine) {
    char out[64];
    ASSERT_EQ(viSPrintf(vi, reinterpret_cast<ViPBuf>(out), "CONF:%s %lg\n", "VOLT", 0.1),
              VI_SUCCESS);
    EXPECT_STREQ(out, "CONF:VOLT 0.1\n");
    long code = 0;
    char text[32];
    ASSERT_EQ(viSScanf(vi, reinterpret_cast<ViConstBuf>("-100,\"Command error\"\n"), "%ld, %t",
                       &code, text),
              VI_SUCCESS);
    EXPECT_EQ(code, -100);
    EXPECT_STREQ(text, "\"Command error\"\n");
    EXPECT_TRUE(dev->messages().empty());
}

}  // namespace
