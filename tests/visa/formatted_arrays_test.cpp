// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Formatted I/O of many values in one conversion: arrays between commas, IEEE 488.2 blocks and
// raw binary with their element sizes and byte orders, written and read back through one table;
// the counts that bound every store; %n; the va_list forms; and a long reading list from the
// simulated multimeter read in one call.
#include "visa_test_support.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using namespace std::string_literals;

template <class T>
Bytes bytesOf(std::initializer_list<T> values) {
    Bytes out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

// One conversion as it is written and as it is read back: the elements in host memory and the
// bytes of the message. A count from an argument is '*' and a ViInt32 on output, '#' and a
// ViInt32* on input.
struct Row {
    const char* printFormat;
    const char* scanFormat;
    bool countArgument;
    std::size_t elementSize;
    Bytes elements;
    std::string wire;
};

const Row kRows[] = {
    {"%,3d", "%,3d", false, 4, bytesOf<int>({1, -22, 333}), "1,-22,333"},
    {"%,*hd", "%,#hd", true, 2, bytesOf<short>({7, -8}), "7,-8"},
    {"%,*ld", "%,#ld", true, 8, bytesOf<long>({-5000000000L}), "-5000000000"},
    {"%,*x", "%,#x", true, 4, bytesOf<unsigned>({255, 16, 0}), "ff,10,0"},
    {"%,*lf", "%,#lf", true, 8, bytesOf<double>({1.5, -0.25, 1e-3}), "1.500000,-0.250000,0.001000"},
    {"%,2.1e", "%,2e", false, 4, bytesOf<float>({0.5f, -250.0f}), "5.0e-01,-2.5e+02"},
    {"%*b", "%#b", true, 1, Bytes{0x01, 0x0A, 0xFF}, "#13\x01\x0A\xFF"},
    {"%2b", "%2b", false, 1, Bytes{'#', '0'}, "#12#0"},
    {"%*hb", "%#hb", true, 2, bytesOf<short>({0x0102, -2}), "#14\x01\x02\xFF\xFE"},
    {"%!ol*hb", "%!ol#hb", true, 2, bytesOf<short>({0x0102, -2}), "#14\x02\x01\xFE\xFF"},
    {"%!ob*lb", "%!ob#lb", true, 4, bytesOf<ViInt32>({0x01020304}), "#14\x01\x02\x03\x04"},
    {"%!ol*lb", "%!ol#lb", true, 4, bytesOf<ViInt32>({0x01020304}), "#14\x04\x03\x02\x01"},
    {"%*llb", "%#llb", true, 8, bytesOf<long long>({-2}), "#18\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE"},
    {"%*zb", "%#zb", true, 4, bytesOf<float>({1.0f, -2.0f}),
     "#18\x3F\x80\x00\x00\xC0\x00\x00\x00"s},
    {"%*Zb", "%#Zb", true, 8, bytesOf<double>({1.0}), "#18\x3F\xF0\x00\x00\x00\x00\x00\x00"s},
    {"%!ol*Zb", "%!ol#Zb", true, 8, bytesOf<double>({-2.0}),
     "#18\x00\x00\x00\x00\x00\x00\x00\xC0"s},
    {"%*b", "%#b", true, 1, Bytes{}, "#10"},
    {"%*hB", "%#hB", true, 2, bytesOf<short>({0x0A0B}), "#0\x0A\x0B\n"},
    {"%*y", "%#y", true, 1, Bytes{'A', 'B'}, "AB"},
    {"%*hy", "%#hy", true, 2, bytesOf<short>({0x4142}), "AB"},
    {"%!ol2hy", "%!ol2hy", false, 2, bytesOf<short>({0x4142, 0x4344}), "BADC"},
};

class FormattedArraysTest : public visa_test::TestDeviceTest {};

TEST_F(FormattedArraysTest, EveryRowWritesItsBytesAndReadsItsElementsBack) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.printFormat);
        const auto count = static_cast<ViInt32>(row.elements.size() / row.elementSize);
        const void* data = row.elements.data();
        dev->clearMessages();
        const ViStatus printed = row.countArgument ? viPrintf(vi, row.printFormat, count, data)
                                                   : viPrintf(vi, row.printFormat, data);
        ASSERT_EQ(printed, VI_SUCCESS);
        ASSERT_EQ(viFlush(vi, VI_WRITE_BUF), VI_SUCCESS);
        ASSERT_EQ(dev->messages().size(), 1u);
        EXPECT_EQ(dev->messages()[0], row.wire);

        // Read into a larger buffer than the elements need: the count given back says how many
        // were stored, and nothing beyond them is touched.
        dev->queueReply(row.wire);
        Bytes target(row.elements.size() + 16, 0xA5);
        ViInt32 capacity = count + 2;
        const ViStatus scanned = row.countArgument
                                     ? viScanf(vi, row.scanFormat, &capacity, target.data())
                                     : viScanf(vi, row.scanFormat, target.data());
        ASSERT_EQ(scanned, VI_SUCCESS);
        if (row.countArgument) {
            EXPECT_EQ(capacity, count);
        }
        EXPECT_EQ(Bytes(target.begin(), target.begin() + row.elements.size()), row.elements);
        EXPECT_EQ(target[row.elements.size()], 0xA5);
        ASSERT_EQ(viFlush(vi, VI_READ_BUF_DISCARD), VI_SUCCESS);
    }
}

TEST_F(FormattedArraysTest, CountsBoundWhatIsStored) {
    // A block larger than the array: what fits is stored, the rest of the block is read and
    // dropped, and the scan goes on after it.
    dev->queueReply("#15ABCDE;7\n");
    char data[4] = {'-', '-', '-', '-'};
    ViInt32 count = 2;
    int after = 0;
    ASSERT_EQ(viScanf(vi, "%#b;%d", &count, data, &after), VI_SUCCESS);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::string(data, 4), "AB--");
    EXPECT_EQ(after, 7);
    // An odd byte at the end of a block of 16-bit elements is no element.
    dev->queueReply("#13\x01\x02\x03\n");
    short words[2] = {0, 0};
    count = 2;
    ASSERT_EQ(viScanf(vi, "%#hb%*t", &count, words), VI_SUCCESS);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(words[0], 0x0102);
    EXPECT_EQ(words[1], 0);
    // A longer list than the array: the elements beyond it stay for the next conversion.
    dev->queueReply("1,2,3,4\n");
    int list[3] = {0, 0, 0};
    count = 2;
    int third = 0;
    ASSERT_EQ(viScanf(vi, "%,#d,%d", &count, list, &third), VI_SUCCESS);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[2], 0);
    EXPECT_EQ(third, 3);
    ASSERT_EQ(viFlush(vi, VI_READ_BUF_DISCARD), VI_SUCCESS);
    // A shorter one fills what it has; a fixed count stops at the end of the list too.
    dev->queueReply("1.5,2.5\n");
    double reals[4] = {0, 0, 0, -1};
    ASSERT_EQ(viScanf(vi, "%,4lf", reals), VI_SUCCESS);
    EXPECT_EQ(reals[1], 2.5);
    EXPECT_EQ(reals[2], 0);
    // Raw binary cut short by END stores the whole elements that came.
    dev->queueReply("ABC");
    short raw[4] = {0, 0, 0, 0};
    count = 4;
    ASSERT_EQ(viScanf(vi, "%#hy", &count, raw), VI_SUCCESS);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(raw[0], 0x4142);
    // A count of zero stores nothing.
    dev->queueReply("#13xyz\n");
    count = 0;
    ASSERT_EQ(viScanf(vi, "%#b%*t", &count, data), VI_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(std::string(data, 4), "AB--");
}

TEST_F(FormattedArraysTest, IndefiniteBlockRunsToEndAndDefiniteBlockTakesLineFeedsAsData) {
    // The line feed that carries END closes an indefinite block; others inside it are data.
    dev->queueReply("#0\n\x0A\x0A\n"s);
    char data[8] = {};
    ViInt32 count = 8;
    ASSERT_EQ(viScanf(vi, "%#b", &count, data), VI_SUCCESS);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::string(data, 3), "\n\n\n");
    // A definite block is its length, whatever its bytes; a skipped one is read whole.
    dev->queueReply("#3004\n\x00\n\x00;#14abcd;5\n"s);
    count = 8;
    int after = 0;
    ASSERT_EQ(viScanf(vi, "%#b;%*b;%d", &count, data, &after), VI_SUCCESS);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(data, 4), "\n\0\n\0"s);
    EXPECT_EQ(after, 5);
}

TEST_F(FormattedArraysTest, MalformedBlocksDoNotFitTheFormat) {
    const char* replies[] = {"12345\n", "#\n", "#x12\n", "#2\n", "#15AB\n"};
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        dev->queueReply(reply);
        dev->queueReply("9\n");
        char data[8];
        ViInt32 count = 8;
        EXPECT_EQ(viScanf(vi, "%#b", &count, data), VI_ERROR_INV_FMT);
        // The rest of the reply went with the error: the next call reads the next one.
        int next = 0;
        ASSERT_EQ(viScanf(vi, "%d", &next), VI_SUCCESS);
        EXPECT_EQ(next, 9);
    }
}

TEST_F(FormattedArraysTest, FormatsThatDoNotFitAreRefusedInEitherDirection) {
    struct Case {
        const char* format;
        ViStatus print;
        ViStatus scan;
    };
    const Case cases[] = {
        {"%b", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},  // a block needs a count
        {"%y", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},
        {"%4Lb", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},  // no element of that size
        {"%4hhb", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},
        {"%,d", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},   // an array needs a count
        {"%,3s", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},  // ... and numbers
        {"%,3c", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},
        {"%,3zd", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},
        {"%Zd", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},
        {"%,3b", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},
        {"%5n", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},
        {"%Y", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},
        {"%@1s", VI_ERROR_INV_FMT, VI_ERROR_INV_FMT},
    };
    int values[8] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(viPrintf(vi, c.format, values), c.print);
        dev->queueReply("1,2\n");
        EXPECT_EQ(viScanf(vi, c.format, values), c.scan);
        viFlush(vi, VI_READ_BUF_DISCARD);
    }
    // Counts and arrays from arguments are checked.
    EXPECT_EQ(viPrintf(vi, "%*b", -1, values), VI_ERROR_INV_FMT);
    EXPECT_EQ(viPrintf(vi, "%,*d", -1, values), VI_ERROR_INV_FMT);
    EXPECT_EQ(viPrintf(vi, "%*b", 2, static_cast<void*>(nullptr)), VI_ERROR_USER_BUF);
    EXPECT_EQ(viPrintf(vi, "%,2d", static_cast<int*>(nullptr)), VI_ERROR_USER_BUF);
    // On input '#' is the size of a text, which an array has none of.
    EXPECT_EQ(viScanf(vi, "%#,3d", &values[0], values), VI_ERROR_INV_FMT);
    dev->queueReply("#12ab\n");
    EXPECT_EQ(viScanf(vi, "%#b", static_cast<ViInt32*>(nullptr), values), VI_ERROR_USER_BUF);
    EXPECT_EQ(viFlush(vi, VI_WRITE_BUF), VI_SUCCESS);
    EXPECT_TRUE(dev->messages().empty());
}

TEST_F(FormattedArraysTest, CountOfBytesSoFarInEitherDirection) {
    int written = -1;
    short shortWritten = -1;
    ASSERT_EQ(viPrintf(vi, "VOLT %d%n;%hn\n", 12, &written, &shortWritten), VI_SUCCESS);
    EXPECT_EQ(written, 7);
    EXPECT_EQ(shortWritten, 8);
    dev->queueReply("  +1.25,tail\n");
    double value = 0;
    long taken = -1;
    ASSERT_EQ(viScanf(vi, "%lf%ln", &value, &taken), VI_SUCCESS);
    EXPECT_EQ(taken, 7);  // the white space skipped counts
    EXPECT_EQ(viPrintf(vi, "%n", static_cast<int*>(nullptr)), VI_ERROR_USER_BUF);
}

// The va_list forms take the counts and arrays from the caller's list as the others do.
ViStatus printList(ViSession vi, const char* format, ...) {
    va_list list;
    va_start(list, format);
    ViStatus s = viVPrintf(vi, format, list);
    va_end(list);
    return s;
}
ViStatus scanList(ViSession vi, const char* format, ...) {
    va_list list;
    va_start(list, format);
    ViStatus s = viVScanf(vi, format, list);
    va_end(list);
    return s;
}
ViStatus queryList(ViSession vi, const char* write, const char* read, ...) {
    va_list list;
    va_start(list, read);
    ViStatus s = viVQueryf(vi, write, read, list);
    va_end(list);
    return s;
}
ViStatus printString(ViSession vi, char* buffer, const char* format, ...) {
    va_list list;
    va_start(list, format);
    ViStatus s = viVSPrintf(vi, reinterpret_cast<ViPBuf>(buffer), format, list);
    va_end(list);
    return s;
}
ViStatus scanString(ViSession vi, const char* text, const char* format, ...) {
    va_list list;
    va_start(list, format);
    ViStatus s = viVSScanf(vi, reinterpret_cast<ViConstBuf>(text), format, list);
    va_end(list);
    return s;
}

TEST_F(FormattedArraysTest, VaListFormsTakeCountsAndArrays) {
    const double levels[] = {0.5, 2.0};
    ASSERT_EQ(printList(vi, "CALC:LIM %,*lg\n", 2, levels), VI_SUCCESS);
    EXPECT_EQ(dev->messages().back(), "CALC:LIM 0.5,2\n");

    dev->queueReply("#14\x00\x01\x00\x02\n"s);
    short words[4] = {};
    ViInt32 count = 4;
    ASSERT_EQ(scanList(vi, "%#hb%*t", &count, words), VI_SUCCESS);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(words[1], 2);

    dev->setReplyFunction([](const std::string& m) -> std::optional<std::string> {
        return m.substr(5);  // echoes what follows "ECHO "
    });
    int echoed[3] = {};
    count = 3;
    const int sent[] = {4, 5, 6};
    ASSERT_EQ(queryList(vi, "ECHO %,3d\n", "%,#d", sent, &count, echoed), VI_SUCCESS);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(echoed[2], 6);

    char text[64];
    ASSERT_EQ(printString(vi, text, "%,3d;%n", sent, &count), VI_SUCCESS);
    EXPECT_STREQ(text, "4,5,6;");
    EXPECT_EQ(count, 6);
    long parsed[3] = {};
    count = 3;
    ASSERT_EQ(scanString(vi, "7, 8 ,9", "%,#ld", &count, parsed), VI_SUCCESS);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(parsed[1], 8);
}

// The reading list of a long acquisition, from the simulated multimeter: one call with a
// counted array reads what a loop of one reading and its separator reads.
TEST_F(FormattedArraysTest, LongReadingListInOneCallEqualsOneByOne) {
    constexpr int kReadings = 5000;
    // A fast device clock: 5,000 samples of ten power-line cycles take a moment.
    useSystem("VXI0::24::INSTR rx4160 time_scale=1000000\n");
    ViSession dmm = open("VXI0::24::INSTR");
    ASSERT_EQ(viSetAttribute(dmm, VI_ATTR_TMO_VALUE, 20000), VI_SUCCESS);
    ASSERT_EQ(viPrintf(dmm, "CONF:VOLT:DC 10;:SAMP:COUN %d;:INIT\n", kReadings), VI_SUCCESS);

    ASSERT_EQ(viPrintf(dmm, "FETC?\n"), VI_SUCCESS);
    std::vector<double> whole(kReadings + 1, -1.0);
    ViInt32 count = kReadings + 1;
    ASSERT_EQ(viScanf(dmm, "%,#lf%*t", &count, whole.data()), VI_SUCCESS);
    ASSERT_EQ(count, kReadings);
    EXPECT_EQ(whole[kReadings], -1.0);

    ASSERT_EQ(viPrintf(dmm, "FETC?\n"), VI_SUCCESS);
    std::vector<double> single(kReadings);
    char separator = 0;
    for (int i = 0; i < kReadings; ++i) {
        ASSERT_EQ(viScanf(dmm, "%lg%c", &single[i], &separator), VI_SUCCESS) << i;
        ASSERT_EQ(separator, i + 1 < kReadings ? ',' : '\n') << i;
    }
    EXPECT_EQ(std::vector<double>(whole.begin(), whole.begin() + kReadings), single);
    viClose(dmm);
}

}  // namespace
