// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "tokenizer.h"

namespace rxui {

namespace {

// Cuts a line into tokens in one pass from left to right, where the first character of a token
// decides its kind. No state passes from one line to the next, so a quoted text has to close on
// its own line. Whether the tokens form a sensible statement is left to the caller.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Lets `id=2{` split without spaces into Word, Equals, Word, Open. Each character listed here
// needs its own branch in tokenizeLine before the word branch, or that branch would take an empty
// word and the loop would never advance.
bool endsWord(char c) {
    return isSpace(c) || c == '=' || c == '{' || c == '}' || c == '"' || c == '#';
}

}  // namespace

bool tokenizeLine(std::string_view line, std::vector<Token>& tokens, std::string& error) {
    // After a failure the tokens read before the bad spot are still in here, so use them only when
    // the result is true.
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '=') {
            tokens.push_back({Token::Kind::Equals, "="});
            ++i;
        } else if (c == '{') {
            tokens.push_back({Token::Kind::Open, "{"});
            ++i;
        } else if (c == '}') {
            tokens.push_back({Token::Kind::Close, "}"});
            ++i;
        } else if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    text += d;
                    continue;
                }
                // A backslash at the very end has nothing to escape; leaving with `closed` still
                // false reports the text as not closed.
                if (i == line.size()) break;
                switch (const char e = line[i++]) {
                    case '"': text += '"'; break;
                    case '\\': text += '\\'; break;
                    case 'n': text += '\n'; break;
                    case 't': text += '\t'; break;
                    default:
                        error = std::string("unknown escape \\") + e + " in a quoted text";
                        return false;
                }
            }
            if (!closed) {
                error = "quoted text is not closed on this line";
                return false;
            }
            // An empty "" still yields a token, and a brace inside quotes stays text.
            tokens.push_back({Token::Kind::Text, std::move(text)});
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Tab and carriage return were already taken as spaces. The unsigned cast keeps UTF-8
            // bytes, negative where char is signed, out of this branch.
            error = "control character in the line";
            return false;
        } else {
            const std::size_t start = i;
            while (i < line.size() && !endsWord(line[i])) ++i;
            tokens.push_back({Token::Kind::Word, std::string(line.substr(start, i - start))});
        }
    }
    return true;
}

}  // namespace rxui
