// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Status codes: the header values are the standard ones, every code the headers define has a
// text, and no two codes share a value.
#include <visa.h>
#include <vpptype.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace {

// Values from the standard's tables, so that a typo in a header shows.
static_assert(VI_SUCCESS == 0);
// Error codes have the top bit set and so are negative as ViStatus; the cast lets them be compared
// with the unsigned hex values of the tables. Success and warning codes are positive and need no
// cast.
static_assert(static_cast<std::uint32_t>(VI_ERROR_INV_OBJECT) == 0xBFFF000Eu);
static_assert(static_cast<std::uint32_t>(VI_ERROR_RSRC_NFOUND) == 0xBFFF0011u);
static_assert(static_cast<std::uint32_t>(VI_ERROR_INV_RSRC_NAME) == 0xBFFF0012u);
static_assert(static_cast<std::uint32_t>(VI_ERROR_TMO) == 0xBFFF0015u);
static_assert(static_cast<std::uint32_t>(VI_ERROR_NSUP_ATTR) == 0xBFFF001Du);
static_assert(static_cast<std::uint32_t>(VI_ERROR_ATTR_READONLY) == 0xBFFF001Fu);
static_assert(static_cast<std::uint32_t>(VI_ERROR_BERR) == 0xBFFF0038u);
static_assert(static_cast<std::uint32_t>(VI_ERROR_INV_SETUP) == 0xBFFF003Au);
static_assert(static_cast<std::uint32_t>(VI_ERROR_NSUP_OPER) == 0xBFFF0067u);
static_assert(static_cast<std::uint32_t>(VI_ERROR_CONN_LOST) == 0xBFFF00A6u);
static_assert(VI_SUCCESS_MAX_CNT == 0x3FFF0006);
static_assert(VI_SUCCESS_TERM_CHAR == 0x3FFF0005);
static_assert(VI_WARN_NULL_OBJECT == 0x3FFF0082);
static_assert(static_cast<std::uint32_t>(VI_ERROR_PARAMETER1) == 0xBFFC0001u);
static_assert(static_cast<std::uint32_t>(VI_ERROR_PARAMETER7) == 0xBFFC0007u);
static_assert(static_cast<std::uint32_t>(VI_ERROR_FAIL_ID_QUERY) == 0xBFFC0011u);
static_assert(VI_ERROR_TMO < 0, "error codes are negative as signed 32-bit values");
static_assert(VI_ATTR_TMO_VALUE == 0x3FFF001AUL && VI_ATTR_RSRC_NAME == 0xBFFF0002UL);
static_assert(VI_ATTR_MANF_ID == 0x3FFF00D9UL && VI_ATTR_MODEL_CODE == 0x3FFF00DFUL);
static_assert(VI_ATTR_SLOT == 0x3FFF00E8UL && VI_ATTR_VXI_LA == 0x3FFF00D5UL);
static_assert(VI_ATTR_INTF_NUM == 0x3FFF0176UL && VI_ATTR_USER_DATA == 0x3FFF000AUL);
static_assert(VI_EVENT_SERVICE_REQ == 0x3FFF200BUL);
static_assert(VI_READ_BUF_DISCARD == 4 && VI_A16_SPACE == 1 && VI_TMO_INFINITE == 0xFFFFFFFFUL);
// These sizes are part of the binary interface: a change would break callers compiled against the
// earlier headers.
static_assert(sizeof(ViAttrState) == 8 && sizeof(ViBusAddress) == 8 && sizeof(ViSession) == 4);

// Every status code a header defines by number: name and value.
std::map<std::string, std::uint32_t> codesOf(const std::string& header) {
    std::ifstream in(std::string(RXVISA_INCLUDE_DIR) + "/" + header);
    // An unreadable header doesn't stop the function; it yields an empty map, and the size checks
    // in the caller then fail as well.
    EXPECT_TRUE(in) << header;
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::map<std::string, std::uint32_t> codes;
    // Group 1 is the name, group 2 the optional _VI_ERROR term, group 3 the number. A definition
    // written in another shape is passed over silently, which is why the caller checks how many
    // codes were found.
    std::regex define(
        R"(#define\s+(VI_(?:SUCCESS|WARN|ERROR)\w*)\s+\((_VI_ERROR\s*\+\s*)?(0x[0-9A-Fa-f]+|0)L\))");
    for (std::sregex_iterator it(text.begin(), text.end(), define), end; it != end; ++it) {
        // Base 0 lets stoul take both the 0x form and a plain 0.
        std::uint32_t value = static_cast<std::uint32_t>(std::stoul((*it)[3], nullptr, 0));
        // The _VI_ERROR term adds the sign bit: 0x3FFF0015 becomes 0xBFFF0015, the value of
        // VI_ERROR_TMO. Unsigned arithmetic avoids signed overflow.
        if ((*it)[2].matched) value += 0x80000000u;
        codes[(*it)[1]] = value;
    }
    return codes;
}

TEST(StatusTest, EveryDefinedCodeHasItsOwnValueAndText) {
    auto codes = codesOf("visa.h");
    auto typeCodes = codesOf("visatype.h");
    auto driverCodes = codesOf("vpptype.h");
    // Without these counts, a pattern that no longer matched the headers would leave the loop
    // below with nothing to check, and the test would pass. The exact counts must be raised when a
    // code is added to those headers.
    EXPECT_GE(codes.size(), 100u);
    EXPECT_EQ(typeCodes.size(), 1u) << "VI_SUCCESS lives in visatype.h";
    EXPECT_EQ(driverCodes.size(), 15u);
    codes.insert(typeCodes.begin(), typeCodes.end());
    codes.insert(driverCodes.begin(), driverCodes.end());
    std::map<std::uint32_t, std::string> byValue;
    for (const auto& [name, value] : codes) {
        SCOPED_TRACE(name);
        // emplace doesn't replace an existing entry, so on a clash byValue still holds the earlier
        // name, and the message shows it.
        EXPECT_TRUE(byValue.emplace(value, name).second) << "same value as " << byValue[value];
        char desc[256] = "";
        EXPECT_EQ(viStatusDesc(VI_NULL, static_cast<ViStatus>(value), desc), VI_SUCCESS);
        // rfind with position 0 looks just at the start, so the text must open with the code's own
        // name, as in "VI_ERROR_TMO: ".
        EXPECT_EQ(std::string(desc).rfind(name + ": ", 0), 0u) << desc;
        // The ": " takes two of the four characters, so at least three must follow it; a bare name
        // is not enough.
        EXPECT_GT(std::string(desc).size(), name.size() + 4);
    }
}

TEST(StatusTest, UnknownCodesAreSaidToBeUnknown) {
    char desc[256] = "";
    EXPECT_EQ(viStatusDesc(VI_NULL, static_cast<ViStatus>(0xBFFF0FFFu), desc),
              VI_WARN_UNKNOWN_STATUS);
    // The buffer is filled even for an unknown code, so a caller can print it whatever the status.
    EXPECT_STRNE(desc, "");
    EXPECT_EQ(viStatusDesc(VI_NULL, 12345, desc), VI_WARN_UNKNOWN_STATUS);
    EXPECT_EQ(viStatusDesc(VI_NULL, VI_ERROR_TMO, nullptr), VI_ERROR_USER_BUF);
}

}  // namespace
