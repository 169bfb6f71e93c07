// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <rx/json_text.h>

#include <string>

namespace {

// Checks rx::jsonQuoted() against a table of texts and their expected quoted forms, naming the row
// in a failure.
TEST(JsonText, EscapesWhatJsonAsksAndPassesTheRest) {
    const struct {
        const char* name;
        // A std::string, so that a row can contain a NUL: the control character row passes its
        // length, 3, because the literal alone would end there.
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain text", "RX4160A", "\"RX4160A\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"short escapes", "1\n2\r3\t", "\"1\\n2\\r3\\t\""},
        {"other control characters", std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
        {"UTF-8 passes", "10 \xce\xa9", "\"10 \xce\xa9\""},
        {"empty", "", "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rx::jsonQuoted(c.text), c.quoted);
    }
}

}  // namespace
