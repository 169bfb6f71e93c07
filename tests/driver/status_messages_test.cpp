// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <cstring>
#include <set>
#include <string>

#include "scripted_instrument.h"

namespace driver_test {
namespace {

// The buffer starts with a visible marker, so a call that reports success without writing a text
// gives "untouched" and not an empty string. The session defaults to VI_NULL because the driver
// must find these texts without an open instrument.
std::string messageOf(ViStatus status, ViSession session = VI_NULL) {
    ViChar message[kprx4160_MESSAGE_BUFF_SIZE] = "untouched";
    EXPECT_EQ(kprx4160_error_message(session, status, message), VI_SUCCESS);
    return message;
}

// The text VISA itself has for a status, used as the expected value for codes outside the driver's
// range. The buffer starts empty, so a lookup that writes nothing gives an empty string.
std::string visaDescription(ViStatus status) {
    ViChar description[kprx4160_MESSAGE_BUFF_SIZE] = "";
    viStatusDesc(VI_NULL, status, description);
    return description;
}

struct TableRow {
    ViStatus code;
    const char* text;
};

// Turns each entry of the driver's own table into one row and drops the offset, so a code added to
// the table is tested without a change here.
#define TABLE_ROW(name, offset, text) {name, text},
constexpr TableRow kTable[] = {kprx4160_STATUS_TABLE(TABLE_ROW)};
#undef TABLE_ROW

TEST(StatusTable, CodesAreUniqueDriverErrorsAndEachHasItsText) {
    std::set<ViStatus> seen;
    for (const TableRow& row : kTable) {
        SCOPED_TRACE(row.text);
        // insert() gives false in second when the code is already in the set, so two entries
        // sharing a value fail at the later one.
        EXPECT_TRUE(seen.insert(row.code).second) << "duplicate code";
        EXPECT_LT(row.code, 0);
        // ViStatus is signed; the cast lets the bounds be compared as unsigned hex numbers.
        EXPECT_GE(static_cast<ViUInt32>(row.code), 0xBFFC0800u);
        EXPECT_LE(static_cast<ViUInt32>(row.code), 0xBFFC0FFEu);
        EXPECT_EQ(messageOf(row.code), row.text);
    }
}

// A table shifted as a whole could still pass the range test above. These four fixed points, at
// offsets 0, 4, 0x0B and 0x0E, catch that.
TEST(StatusTable, CodesHaveTheirPublishedValues) {
    EXPECT_EQ(static_cast<ViUInt32>(kprx4160_MANUFACTURER_ID_ERROR), 0xBFFC0800u);
    EXPECT_EQ(static_cast<ViUInt32>(kprx4160_INSTRUMENT_ERROR), 0xBFFC0804u);
    EXPECT_EQ(static_cast<ViUInt32>(kprx4160_NOT_IN_LIST_ERROR), 0xBFFC080Bu);
    EXPECT_EQ(static_cast<ViUInt32>(kprx4160_FIFO_NOT_EMPTY_ERROR), 0xBFFC080Eu);
}

// The cases sit on the edges of the driver's range. 0x080E is the last code with a text, 0x080F
// and 0x0FFE lie inside the range without one, and 0x07FF and 0x0FFF lie one step outside, where
// VISA's description is expected.
TEST(ErrorMessage, GivesTheTextOfEachKindOfCode) {
    const struct {
        const char* name;
        ViStatus code;
        std::string expected;
    } cases[] = {
        {"success", VI_SUCCESS, "No Errors"},
        {"instrument error, lower-case e", kprx4160_INSTRUMENT_ERROR, "Instrument error"},
        {"log open error, capital L", kprx4160_LOG_OPEN_ERROR, "Error opening Log file"},
        {"last defined driver code", static_cast<ViStatus>(0xBFFC080Eu),
         "FIFO still has data after measurement data request is complete"},
        {"first undefined driver code", static_cast<ViStatus>(0xBFFC080Fu), "Unknown Error"},
        {"last reserved driver code", static_cast<ViStatus>(0xBFFC0FFEu), "Unknown Error"},
        {"code below the driver range", static_cast<ViStatus>(0xBFFC07FFu),
         visaDescription(static_cast<ViStatus>(0xBFFC07FFu))},
        {"code above the driver range", static_cast<ViStatus>(0xBFFC0FFFu),
         visaDescription(static_cast<ViStatus>(0xBFFC0FFFu))},
        {"parameter error", VI_ERROR_PARAMETER2, visaDescription(VI_ERROR_PARAMETER2)},
        {"invalid session", VI_ERROR_INV_OBJECT, visaDescription(VI_ERROR_INV_OBJECT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf(c.code), c.expected);
    }
    // Two empty strings would compare equal in the loop, so these checks show that real texts were
    // compared.
    EXPECT_FALSE(visaDescription(VI_ERROR_PARAMETER2).empty());
    EXPECT_FALSE(visaDescription(VI_ERROR_INV_OBJECT).empty());
}

using ErrorQuery = ScriptedInstrument;

TEST_F(ErrorQuery, ReturnsTheNumberAndTheQuotedTextWithoutTheLineFeed) {
    replies = {{"SYST:ERR?\n", "-113,\"Undefined header\"\n"}};
    ViInt32 code = 0;
    ViChar text[kprx4160_MESSAGE_BUFF_SIZE];
    EXPECT_EQ(kprx4160_error_query(vi, &code, text), VI_SUCCESS);
    EXPECT_EQ(code, -113);
    EXPECT_STREQ(text, "\"Undefined header\"");
    EXPECT_EQ(written(), (Messages{"SYST:ERR?\n", "*ESR?"}));
}

TEST_F(ErrorQuery, NullSessionLeavesMinusOneAndAnEmptyText) {
    // Both outputs start with other values than the expected ones, so -1 and the empty text must
    // come from the driver, which sets them even when it refuses the session.
    ViInt32 code = 0;
    ViChar text[kprx4160_MESSAGE_BUFF_SIZE] = "untouched";
    EXPECT_EQ(kprx4160_error_query(VI_NULL, &code, text), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(code, -1);
    EXPECT_STREQ(text, "");
}

TEST_F(ErrorQuery, ATextLongerThanTheCallersBufferIsCutInsideIt) {
    // 600 letters and two quotes make 602 characters, far more than fit. The terminator takes
    // index 255, and the 16 spare bytes behind it hold '#' to show a write beyond the size.
    const std::string longText = "\"" + std::string(600, 'x') + "\"";
    replies = {{"SYST:ERR?\n", "-350," + longText + "\n"}};
    ViInt32 code = 0;
    ViChar text[kprx4160_MESSAGE_BUFF_SIZE + 16];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(kprx4160_error_query(vi, &code, text), VI_SUCCESS);
    EXPECT_EQ(code, -350);
    EXPECT_EQ(std::strlen(text), kprx4160_MESSAGE_BUFF_SIZE - 1u);
    EXPECT_EQ(text[kprx4160_MESSAGE_BUFF_SIZE], '#') << "written past 256 characters";
    EXPECT_EQ(written(), (Messages{"SYST:ERR?\n", "*ESR?"})) << "the whole reply was consumed";
}

TEST_F(ErrorQuery, AReadTimeOutLeavesMinusOneAndAnEmptyText) {
    // A real "no error" entry has the code 0, so -1 lets a caller tell a failed read from an empty
    // error queue.
    device->timeoutAtRead(1);
    replies = {{"SYST:ERR?\n", "+0,\"No error\"\n"}};
    ViInt32 code = 0;
    ViChar text[kprx4160_MESSAGE_BUFF_SIZE] = "untouched";
    EXPECT_EQ(kprx4160_error_query(vi, &code, text), VI_ERROR_TMO);
    EXPECT_EQ(code, -1);
    EXPECT_STREQ(text, "");
}

TEST_F(ErrorQuery, AFailingErrorCheckKeepsTheEntryRead) {
    replies = {{"SYST:ERR?\n", "-222,\"Data out of range\"\n"}};
    // This event status makes the closing check fail after the entry has been decoded, so the call
    // returns an error and valid outputs together.
    eventStatus = "+16\n";
    ViInt32 code = 0;
    ViChar text[kprx4160_MESSAGE_BUFF_SIZE];
    EXPECT_EQ(kprx4160_error_query(vi, &code, text), kprx4160_INSTRUMENT_ERROR);
    EXPECT_EQ(code, -222);
    EXPECT_STREQ(text, "\"Data out of range\"");
}

}  // namespace
}  // namespace driver_test
