// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scpi/lexer.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <optional>

#include "rx/ascii.h"

namespace sim::scpi {
namespace {

// IEEE 488.2 letters and digits are ASCII's, whatever the locale of the program.
bool isAlpha(char c) { return rx::isAlpha(c); }
bool isDigit(char c) { return rx::isDigit(c); }
// Both readers of words check for a letter first, so digits and '_' can only follow the first
// character.
bool isMnemonicChar(char c) { return isAlpha(c) || isDigit(c) || c == '_'; }
// IEEE 488.2 white space: every control character and the blank, except the line feed.
bool isWhite(char c) { return c != '\n' && static_cast<unsigned char>(c) <= ' '; }

// Sets `out` to `text` in upper case, in the storage `out` already has.
void assignUpper(std::string& out, std::string_view text) {
    out.assign(text);
    for (char& c : out) c = rx::toUpper(c);
}

// Reads the input from front to back at pos_. run() asks readMessage() for one message at a time,
// which calls readUnit() for each unit, which reads a header and then its tokens. The read
// functions return the first error they meet, and it passes straight up to readMessage(), the one
// place that decides where reading resumes.
class Scanner {
  public:
    explicit Scanner(std::string_view input) : in_(input) {}

    void run(const std::function<void(ProgramMessage&&)>& take) {
        while (pos_ < in_.size()) {
            ProgramMessage message = readMessage();
            // A message whose sole unit failed is not empty, so its error still reaches `take`.
            if (!message.empty()) take(std::move(message));
        }
    }

  private:
    bool atEnd() const { return pos_ >= in_.size(); }
    // Past the end this gives '\0', which is no letter, digit or delimiter, so look-ahead such as
    // peek(2) needs no bounds check. isWhite() does accept '\0', so a loop over white space must
    // test atEnd() too or it would not stop.
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < in_.size() ? in_[pos_ + ahead] : '\0';
    }
    bool atTerminator() const { return atEnd() || peek() == '\n'; }
    bool atUnitEnd() const { return atTerminator() || peek() == ';'; }
    void skipWhite() {
        while (!atEnd() && isWhite(peek())) ++pos_;
    }
    // Drops the rest of the program message after a syntax error.
    void skipMessage() {
        while (!atTerminator()) ++pos_;
    }

    // Consumes at least one byte whenever input is left, if only the line feed; the loop in run()
    // relies on this to finish.
    ProgramMessage readMessage() {
        ProgramMessage message;
        while (true) {
            skipWhite();
            if (atTerminator()) break;
            if (peek() == ';') {  // an empty unit, as in a trailing ';'
                ++pos_;
                continue;
            }
            Unit unit;
            unit.error = readUnit(unit);
            const bool failed = unit.error != Error::NoError;
            message.push_back(std::move(unit));
            // The failed unit stays in the message as its last one. Skipping stops before the next
            // line feed, so the message after it is read as usual.
            if (failed) {
                skipMessage();
                break;
            }
            if (peek() == ';') ++pos_;
        }
        if (!atEnd()) ++pos_;  // the line feed
        return message;
    }

    // On success pos_ is left at the ';', the line feed or the end of the input, where
    // readMessage() expects it.
    Error readUnit(Unit& unit) {
        Header& header = unit.header;
        // A common command has a single mnemonic: in "*RST:X" the ':' is not taken as a node
        // separator and ends in HeaderSeparatorError.
        if (peek() == '*') {
            header.common = true;
            ++pos_;
            if (Error e = readMnemonic(header); e != Error::NoError) return e;
        } else {
            if (peek() == ':') {
                header.absolute = true;
                ++pos_;
            }
            while (true) {
                if (Error e = readMnemonic(header); e != Error::NoError) return e;
                if (peek() != ':') break;
                ++pos_;
            }
        }
        if (peek() == '?') {
            header.query = true;
            ++pos_;
        }
        // Set before the parameters are read, so an error in one of them still leaves the header
        // marked as complete.
        if (atUnitEnd() || isWhite(peek())) unit.headerComplete = true;
        if (atUnitEnd()) return Error::NoError;
        if (!isWhite(peek())) return Error::HeaderSeparatorError;
        skipWhite();
        // White space after a header does not promise a parameter: "OUTP " is a unit without any.
        if (atUnitEnd()) return Error::NoError;
        return readParameters(unit.params);
    }

    Error readMnemonic(Header& header) {
        if (atEnd() || !isAlpha(peek())) {
            return atEnd() || std::isprint(static_cast<unsigned char>(peek()))
                       ? Error::SyntaxError
                       : Error::InvalidCharacter;
        }
        const std::size_t start = pos_;
        while (!atEnd() && isMnemonicChar(peek())) ++pos_;
        std::string_view word = in_.substr(start, pos_ - start);
        // The limit counts the numeric suffix too, as the digits are split off further down.
        if (word.size() > kMaxMnemonic) return Error::MnemonicTooLong;
        Mnemonic node;
        // Walks back over the trailing digits: "TTLTRG3" gives digits = 6, so keyword "TTLTRG" and
        // suffix 3. Digits inside a word stay in the keyword, and since the first character is a
        // letter the keyword cannot be empty.
        std::size_t digits = word.size();
        while (digits > 0 && isDigit(word[digits - 1])) --digits;
        if (digits < word.size()) {
            int suffix = 0;
            // A suffix too large for an int is beyond every suffix range.
            const bool fits =
                std::from_chars(word.data() + digits, word.data() + word.size(), suffix).ec ==
                std::errc();
            node.suffix = fits ? suffix : std::numeric_limits<int>::max();
            word = word.substr(0, digits);
        }
        assignUpper(node.keyword, word);
        header.nodes.push_back(std::move(node));
        return Error::NoError;
    }

    // Tokens separated by white space alone are accepted here and left with afterComma false, so
    // that a later stage can judge them.
    Error readParameters(std::vector<Token>& params) {
        bool afterComma = false;
        while (true) {
            Token token;
            token.afterComma = afterComma;
            if (Error e = readToken(token); e != Error::NoError) return e;
            params.push_back(std::move(token));
            skipWhite();
            if (atUnitEnd()) return Error::NoError;
            afterComma = peek() == ',';
            if (afterComma) {
                ++pos_;
                skipWhite();
                if (atUnitEnd()) return Error::SyntaxError;  // a comma with nothing after it
            }
        }
    }

    Error readToken(Token& token) {
        const char c = peek();
        // The first character alone settles the kind of token, so each reader may rely on it being
        // there.
        if (isDigit(c) || c == '+' || c == '-' || c == '.') return readDecimal(token);
        if (c == '#') return readHash(token);
        if (c == '"' || c == '\'') return readString(token);
        if (isAlpha(c)) return readCharacterData(token);
        if (c == '(') return readExpression(token);
        return std::isprint(static_cast<unsigned char>(c)) ? Error::SyntaxError
                                                           : Error::InvalidCharacter;
    }

    Error readDecimal(Token& token) {
        const std::size_t start = pos_;
        if (peek() == '+' || peek() == '-') ++pos_;
        // Digits on both sides of the point count together: "5." and ".5" are numbers, "+." is
        // not.
        std::size_t mantissaDigits = 0;
        while (isDigit(peek())) ++pos_, ++mantissaDigits;
        if (peek() == '.') {
            ++pos_;
            while (isDigit(peek())) ++pos_, ++mantissaDigits;
        }
        if (mantissaDigits == 0) return Error::NumericDataError;
        // An 'E' belongs to the number only if a digit follows, with or without a sign. Otherwise
        // it is left to start the suffix: "2EX" reads as 2 with the suffix "EX".
        if ((peek() == 'E' || peek() == 'e') &&
            (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
            pos_ += 2;
            while (isDigit(peek())) ++pos_;
        }
        std::string_view text = in_.substr(start, pos_ - start);
        if (text.size() > 255) return Error::TooManyDigits;
        // std::from_chars does not accept a leading plus sign. token.text is cut from the input
        // again below and keeps it.
        if (text.front() == '+') text.remove_prefix(1);
        const auto [end, ec] =
            std::from_chars(text.data(), text.data() + text.size(), token.number);
        if (ec == std::errc::result_out_of_range) {
            // Too large is an error; too small reads as zero.
            const std::size_t e = text.find_first_of("eE");
            // 1E400 is an error, 1E-400 becomes 0. std::from_chars leaves the number unchanged
            // when out of range, hence the assignment.
            if (e != std::string_view::npos && text[e + 1] != '-') return Error::ExponentTooLarge;
            token.number = 0;
        } else if (ec != std::errc() || end != text.data() + text.size()) {
            return Error::NumericDataError;
        }
        token.kind = Token::Kind::Decimal;
        token.text = std::string(in_.substr(start, pos_ - start));
        // A suffix may follow the number directly or after white space (IEEE 488.2, 7.7.3).
        std::size_t look = pos_;
        while (look < in_.size() && isWhite(in_[look])) ++look;
        // pos_ moves over the white space only if a letter follows; otherwise the gap is left to
        // readParameters(). After its first letter a suffix may contain '/', as in "V/S".
        if (look < in_.size() && isAlpha(in_[look])) {
            pos_ = look;
            const std::size_t suffixStart = pos_;
            while (!atEnd() && (isAlpha(peek()) || peek() == '/')) ++pos_;
            if (pos_ - suffixStart > kMaxMnemonic) return Error::SuffixTooLong;
            assignUpper(token.suffix, in_.substr(suffixStart, pos_ - suffixStart));
        }
        // The error depends on how far reading got: "5#" has a bad character in the number, "5V2"
        // a bad suffix.
        if (!atUnitEnd() && !isWhite(peek()) && peek() != ',') {
            return token.suffix.empty() ? Error::InvalidCharacterInNumber : Error::InvalidSuffix;
        }
        return Error::NoError;
    }

    Error readHash(Token& token) {
        const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(peek(1))));
        if (kind == 'H' || kind == 'Q' || kind == 'B') return readNonDecimal(token, kind);
        if (isDigit(kind)) return readBlock(token);
        return Error::SyntaxError;
    }

    Error readNonDecimal(Token& token, char kind) {
        pos_ += 2;
        const int base = kind == 'H' ? 16 : kind == 'Q' ? 8 : 2;
        // Takes every letter and digit, even those outside the base, so that "#Q18" is reported as
        // one bad number instead of being split after the 1.
        const std::size_t start = pos_;
        while (!atEnd() && std::isalnum(static_cast<unsigned char>(peek()))) ++pos_;
        const std::string_view digits = in_.substr(start, pos_ - start);
        // Sixteen digits are at most 64 bits, even in base 16, so the conversion below cannot
        // overflow and fails only on a digit outside the base.
        if (digits.empty() || digits.size() > 16) return Error::NumericDataError;
        unsigned long long value = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        if (ec != std::errc() || end != digits.data() + digits.size())
            return Error::InvalidCharacterInNumber;
        token.kind = Token::Kind::NonDecimal;
        token.number = static_cast<double>(value);
        // start lies after the '#' and the base letter; going back 2 keeps them in the text, so
        // "#H1F" has the number 31 and the text "#H1F".
        token.text = std::string(in_.substr(start - 2, pos_ - start + 2));
        return Error::NoError;
    }

    Error readBlock(Token& token) {
        token.kind = Token::Kind::Block;
        // The digit after '#' tells how many length digits follow: in "#15HELLO" one digit gives
        // the length 5 and the data is "HELLO". The data is taken by count, so it may contain ';'
        // and line feeds.
        const int lengthDigits = peek(1) - '0';
        pos_ += 2;
        if (lengthDigits == 0) {
            // An indefinite block runs to the end of the message: NL with END (IEEE
            // 488.2, 7.7.6.2).
            std::size_t end = in_.size();
            // Only a line feed at the very end of the input is the terminator; earlier ones are
            // data. It is left unread for readMessage(), and "#0" directly before it gives an
            // empty block.
            if (end > pos_ && in_[end - 1] == '\n') --end;
            token.text = std::string(in_.substr(pos_, end - pos_));
            pos_ = end;
            return Error::NoError;
        }
        std::size_t length = 0;
        for (int i = 0; i < lengthDigits; ++i) {
            if (!isDigit(peek())) return Error::InvalidBlockData;
            length = length * 10 + static_cast<std::size_t>(peek() - '0');
            ++pos_;
        }
        // pos_ is at most in_.size(), so the subtraction cannot wrap. Nine length digits at most
        // keep `length` from overflowing.
        if (length > in_.size() - pos_) return Error::InvalidBlockData;
        token.text = std::string(in_.substr(pos_, length));
        pos_ += length;
        return Error::NoError;
    }

    Error readString(Token& token) {
        const char quote = peek();
        ++pos_;
        token.kind = Token::Kind::String;
        // Line feeds and the other kind of quote are ordinary text here, so a string without its
        // closing quote runs to the end of the input.
        while (true) {
            if (atEnd()) return Error::InvalidStringData;
            const char c = peek();
            ++pos_;
            if (c == quote) {
                // A quote followed by the same quote stands for one character of text; at the end
                // of the input peek() differs from it and the string closes.
                if (peek() != quote) break;
                ++pos_;
            }
            token.text += c;
        }
        return Error::NoError;
    }

    Error readCharacterData(Token& token) {
        const std::size_t start = pos_;
        while (!atEnd() && isMnemonicChar(peek())) ++pos_;
        if (pos_ - start > kMaxMnemonic) return Error::CharacterDataTooLong;
        token.kind = Token::Kind::Character;
        assignUpper(token.text, in_.substr(start, pos_ - start));
        if (!atUnitEnd() && !isWhite(peek()) && peek() != ',') return Error::InvalidCharacterData;
        return Error::NoError;
    }

    // Counts parentheses to find the matching one: "(1,(2))" goes 1, 2, 1, 0 and stops there. A
    // ';' inside is kept, but a line feed ends the search and leaves depth above 0.
    Error readExpression(Token& token) {
        const std::size_t start = pos_;
        int depth = 0;
        while (!atTerminator()) {
            const char c = peek();
            ++pos_;
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) break;
        }
        if (depth != 0) return Error::ExpressionError;
        token.kind = Token::Kind::Expression;
        token.text = std::string(in_.substr(start, pos_ - start));
        return Error::NoError;
    }

    // A view, not a copy: the input must outlive the scanner. Tokens copy their text out, so
    // messages do not depend on it.
    std::string_view in_;
    // Next unread byte, at most in_.size().
    std::size_t pos_ = 0;
};

}  // namespace

// Collects what the streaming form hands out, so both forms split the input identically.
std::vector<ProgramMessage> lexInput(std::string_view input) {
    std::vector<ProgramMessage> messages;
    Scanner(input).run(
        [&messages](ProgramMessage&& message) { messages.push_back(std::move(message)); });
    return messages;
}

void lexInput(std::string_view input, const std::function<void(ProgramMessage&&)>& take) {
    Scanner(input).run(take);
}

}  // namespace sim::scpi
