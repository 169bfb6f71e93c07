// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <string>

#include "scpi/lexer.h"

namespace {

using sim::scpi::Token;

// A compact picture of what the lexer made of the input: messages in [], units separated by
// " ; ", parameters by kind (D decimal with [suffix], N non-decimal, C character, S string,
// B block, E expression), a parameter separated by white space alone marked with '_', a syntax
// error as !<number>.
std::string picture(std::string_view input) {
    std::string out;
    // The input may hold several messages; each is a list of units, and each unit has a header,
    // parameters and at most one error code.
    for (const auto& message : sim::scpi::lexInput(input)) {
        out += '[';
        for (std::size_t u = 0; u < message.size(); ++u) {
            const auto& unit = message[u];
            if (u) out += " ; ";
            const auto& header = unit.header;
            if (header.common) out += '*';
            if (header.absolute) out += ':';
            for (std::size_t n = 0; n < header.nodes.size(); ++n) {
                if (n) out += ':';
                out += header.nodes[n].keyword;
                // A negative suffix means that the keyword had none, so suffix 0 is still shown.
                if (header.nodes[n].suffix >= 0)
                    out += "<" + std::to_string(header.nodes[n].suffix) + ">";
            }
            if (header.query) out += '?';
            for (std::size_t p = 0; p < unit.params.size(); ++p) {
                const Token& t = unit.params[p];
                // The first parameter follows the header after a blank. For later ones the token
                // records whether a comma or only white space came before it.
                out += p == 0 ? " " : t.afterComma ? "," : "_";
                switch (t.kind) {
                    case Token::Kind::Decimal:
                        out += "D" + t.text + (t.suffix.empty() ? "" : "[" + t.suffix + "]");
                        break;
                    case Token::Kind::NonDecimal:
                        // Printed as a whole decimal number, so #H1F shows as N31.
                        out += "N" + std::to_string(static_cast<long long>(t.number));
                        break;
                    case Token::Kind::Character: out += "C" + t.text; break;
                    case Token::Kind::String: out += "S" + t.text; break;
                    case Token::Kind::Block: out += "B" + t.text; break;
                    case Token::Kind::Expression: out += "E" + t.text; break;
                }
            }
            // Written after the parameters, so those read before the error stay visible: "X 1,"
            // gives "[X D1 !-102]".
            if (unit.error != sim::scpi::Error::NoError)
                out += " !" + std::to_string(static_cast<int>(unit.error));
        }
        out += ']';
    }
    return out;
}

// One row of the table: the name shown on failure, the raw input and the picture expected from
// picture().
struct LexCase {
    const char* name;
    const char* input;
    const char* expected;
};

// Keywords, suffixes and character data come out in upper case, while string and block contents
// stay as written. In "#15A;B\nC" the 1 says that one length digit follows and the 5 counts the
// bytes, so the semicolon and line feed inside are data. "#19ab" promises nine bytes and has two,
// hence -161. A block starting "#0" runs to the end of the input, less the final line feed. The
// 13-letter words are one over the limit of 12. A suffix too large for an int stops at 2147483647,
// leaving the range check to the pattern.
const LexCase kCases[] = {
    {"common query", "*IDN?", "[*IDN?]"},
    {"units and the root", ":SYST:ERR?;*ESR?", "[:SYST:ERR? ; *ESR?]"},
    {"header suffix", "outp:ttlt3 1", "[OUTP:TTLT<3> D1]"},
    {"header suffix too large for any range", "T99999999999", "[T<2147483647>]"},
    {"number with suffix after blank", "TRIG:DEL 3.5e2 ms", "[TRIG:DEL D3.5e2[MS]]"},
    {"number with suffix attached", "VOLT:RANG 100mV", "[VOLT:RANG D100[MV]]"},
    {"signed numbers", "X -1,+.5,2.", "[X D-1,D+.5,D2.]"},
    {"non-decimal numbers", "X #H1F,#q17,#B101", "[X N31,N15,N5]"},
    {"strings with doubled quotes", "X 'it''s',\"a\"\"b\"", "[X Sit's,Sa\"b]"},
    {"block holding separators", "CAL:SEC:CODE #15A;B\nC;STAT ON",
     "[CAL:SEC:CODE BA;B\nC ; STAT CON]"},
    {"indefinite block to the end", "X #0ab;c\n", "[X Bab;c]"},
    {"blank-separated numbers", "MFGTEST 10 5 1234", "[MFGTEST D10_D5_D1234]"},
    {"line feeds end messages", "A?\nB 1\n\n", "[A?][B D1]"},
    {"empty units are skipped", "*RST;;*CLS;", "[*RST ; *CLS]"},
    {"nothing at all", "\n", ""},
    {"expression", "X (@1,2)", "[X E(@1,2)]"},
    {"comma without parameter", "X 1,", "[X D1 !-102]"},
    {"unterminated string", "X \"abc", "[X !-151]"},
    {"block longer than the message", "X #19ab", "[X !-161]"},
    {"header starting with a digit", "1X", "[ !-102]"},
    {"mnemonic too long", "ABCDEFGHIJKLM", "[ !-112]"},
    {"character data too long", "X ABCDEFGHIJKLM", "[X !-144]"},
    {"bad number", "X 1.2.3", "[X !-121]"},
    {"huge exponent", "X 1e99999", "[X !-123]"},
    {"tiny exponent reads as zero", "X 1e-99999", "[X D1e-99999]"},
    {"header separator", "X,1", "[X !-111]"},
    {"unclosed expression", "X (1,2", "[X !-170]"},
    {"error drops the rest of the message only", "X 1,;Y\nZ", "[X D1 !-102][Z]"},
};

TEST(ScpiLexer, SplitsMessagesIntoUnitsAndParameters) {
    for (const LexCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A mismatch does not stop the loop, so one run reports every failing row under its name.
        EXPECT_EQ(picture(c.input), c.expected);
    }
}

}  // namespace
