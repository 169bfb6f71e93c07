// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "resource_parser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "control_kinds.h"
#include "tokenizer.h"
#include "userint.h"

namespace rxui {

// Turns the text of a panel resource file into the structures of the resource model, or into one
// error message naming the file and, where known, the line. readResourceFile loads the bytes and
// hands them to parseResource, which splits them into lines, has each tokenized and shaped into a
// Statement by statementOf, and passes the list to Parser. Parser walks that list by recursive
// descent, reading a line's attributes through Attributes. The first mistake throws ParseError,
// which parseResource catches, so a caller gets a whole file or none. find looks a panel up by
// resource number and returns nullptr when there is none.
const PanelSpec* ResourceFile::find(int resourceId) const {
    for (const PanelSpec& panel : panels) {
        if (panel.id == resourceId) return &panel;
    }
    return nullptr;
}

namespace {

// One key=value pair. The value keeps its whole token, since valueOf and the Attributes readers
// convert its text later, once the wanted type is known.
struct Attribute {
    std::string key;
    Token value;
};

// One line of the file: a keyword, its positional words and texts, key=value attributes, and
// whether it opens a block; or a lone "}".
struct Statement {
    int line = 0;
    // When set, the line was a lone "}" and the other fields apart from line keep their defaults,
    // so readers test close before they look at keyword.
    bool close = false;
    std::string keyword;
    std::vector<Token> positional;
    std::vector<Attribute> attributes;
    // Set when the line ended in "{". The brace itself is not kept among the positional tokens;
    // block() and noBlock() check this flag.
    bool opens = false;
};

struct ParseError {
    int line;
    std::string message;
};

// Accepts a letter or underscore followed by letters, digits or underscores; the empty string is
// refused. Used for attribute names and for callback names.
bool isIdentifier(const std::string& text) {
    // The cast is needed because the cctype functions have undefined behaviour for negative
    // arguments, and a plain char may be negative for bytes above 127.
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
        return false;
    }
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

// Stricter than isIdentifier: the first character must be an upper-case letter, so a leading
// underscore or digit is refused, and no lower-case letter may follow.
bool isConstantName(const std::string& text) {
    if (text.empty() || !std::isupper(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text) {
        if (!(std::isupper(static_cast<unsigned char>(c)) ||
              std::isdigit(static_cast<unsigned char>(c)) || c == '_')) {
            return false;
        }
    }
    return true;
}

// Reads a decimal or 0x-prefixed whole number and demands that the complete text is used up.
// "-0x10" gives -16, while "12a", "0x", an empty text and a number too large for 64 bits give
// nullopt.
std::optional<std::int64_t> parseWhole(const std::string& text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    int base = 10;
    bool negative = false;
    // The sign comes off first, because from_chars takes no "+" and because the hexadecimal prefix
    // is looked for right after the sign.
    if (begin != end && (*begin == '-' || *begin == '+')) {
        negative = *begin == '-';
        ++begin;
    }
    // from_chars does not understand "0x" even in base 16, so the prefix is skipped by hand.
    // Asking for more than two characters leaves a bare "0x" to the decimal branch, where the "x"
    // remains unread and the text is refused.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    if (begin == end) return std::nullopt;
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return negative ? -value : value;
}

// Reads a floating-point number independently of the locale, so the decimal separator is a point
// on every machine. Trailing characters, as in "1.5V", make it fail.
std::optional<double> parseReal(const std::string& text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // from_chars accepts "inf" and "nan"; the finiteness test turns them away, because a NaN in
    // min, max or a default would make every range comparison false.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Recursive descent over the statement list. position_ moves forward only, and statements_ is not
// changed after construction, so the Statement references held by outer blocks, and the token
// pointers given out by Attributes, stay valid while inner blocks are read.
class Parser {
  public:
    Parser(std::vector<Statement> statements, std::string fileName)
        : statements_(std::move(statements)), fileName_(std::move(fileName)) {}

    // Reads panels until the statements run out. Panel numbers and constants must be unique across
    // the file, and the check is made after the panel's block was read, so a mistake inside the
    // block is reported before a duplicate number.
    ResourceFile parseFile() {
        ResourceFile file;
        file.name = fileName_;
        std::set<int> ids;
        std::set<std::string> constants;
        while (!atEnd()) {
            const Statement& s = next();
            // Each block consumes its own "}", so one that turns up at this level has no opener.
            if (s.close) fail(s, "\"}\" without an open block");
            if (s.keyword != "panel") fail(s, "expected \"panel\", found \"" + s.keyword + "\"");
            PanelSpec panel = parsePanel(s);
            if (!ids.insert(panel.id).second) {
                fail(s, "panel resource number " + std::to_string(panel.id) + " is used twice");
            }
            if (!constants.insert(panel.constant).second) {
                fail(s, "panel constant " + panel.constant + " is used twice");
            }
            file.panels.push_back(std::move(panel));
        }
        // An empty file, or one without any statement, ends here; there is no line to blame, hence
        // the 0.
        if (file.panels.empty()) throw ParseError{0, "the file declares no panel"};
        return file;
    }

  private:
    bool atEnd() const { return position_ >= statements_.size(); }

    // Does no bounds check: callers must test atEnd() first.
    const Statement& next() { return statements_[position_++]; }

    // Marked noreturn so that functions which end in a failure, such as valueOf and choice, need
    // no dummy return value.
    [[noreturn]] void fail(const Statement& s, const std::string& message) const {
        throw ParseError{s.line, message};
    }

    // Reads the statements of a block up to its "}", calling `each` for every one of them.
    template <typename Each>
    void block(const Statement& opener, Each each) {
        if (!opener.opens)
            fail(opener, "\"" + opener.keyword + "\" needs a block: end the line with \"{\"");
        while (true) {
            // The end of the file was reached inside the block. The error names the opening line,
            // which is of more use than the last line of the file.
            if (atEnd())
                fail(opener, "the block of \"" + opener.keyword + "\" is not closed with \"}\"");
            const Statement& s = next();
            // Nested blocks are read to their end inside the callback, so a "}" seen here belongs
            // to this opener.
            if (s.close) return;
            each(s);
        }
    }

    void noBlock(const Statement& s) const {
        if (s.opens) fail(s, "\"" + s.keyword + "\" takes no block");
    }

    // Attributes: every one must be known to the statement and given once.
    class Attributes {
      public:
        // Rejects a repeated key at once, before any value is read; get() would otherwise silently
        // return the first of the two.
        Attributes(const Parser& parser, const Statement& s) : parser_(parser), s_(s) {
            for (const Attribute& a : s.attributes) {
                if (!seen_.insert(a.key).second)
                    parser.fail(s, "attribute \"" + a.key + "\" is given twice");
            }
        }

        // Notes the key as known even when the statement lacks it, then returns a pointer into the
        // statement or nullptr. Every typed reader goes through here, which is what lets finish()
        // recognise the leftovers.
        const Token* get(const std::string& key) {
            used_.insert(key);
            for (const Attribute& a : s_.attributes) {
                if (a.key == key) return &a.value;
            }
            return nullptr;
        }

        // With the default fallback, a missing attribute and one given as \"\" look the same to
        // the caller; menu labels, for example, count as missing in both cases.
        std::string text(const std::string& key, const std::string& fallback = {}) {
            const Token* t = get(key);
            return t != nullptr ? t->text : fallback;
        }

        // The bounds are inclusive. nullopt means that the attribute is absent; a malformed or
        // out-of-range value throws instead, so a caller's value_or() default cannot hide a
        // mistake.
        std::optional<std::int64_t> whole(const std::string& key, std::int64_t low,
                                          std::int64_t high) {
            const Token* t = get(key);
            if (t == nullptr) return std::nullopt;
            auto value = parseWhole(t->text);
            if (!value || *value < low || *value > high) {
                parser_.fail(s_, key + "=" + t->text + " is not a whole number from " +
                                     std::to_string(low) + " to " + std::to_string(high));
            }
            return value;
        }

        std::optional<double> real(const std::string& key) {
            const Token* t = get(key);
            if (t == nullptr) return std::nullopt;
            auto value = parseReal(t->text);
            if (!value) parser_.fail(s_, key + "=" + t->text + " is not a number");
            return value;
        }

        // Three outcomes: true for 1 or yes, false for 0 or no, nullopt when absent. Other
        // spellings, "true" among them, are errors.
        std::optional<bool> flag(const std::string& key) {
            const Token* t = get(key);
            if (t == nullptr) return std::nullopt;
            if (t->text == "1" || t->text == "yes") return true;
            if (t->text == "0" || t->text == "no") return false;
            parser_.fail(s_, key + "=" + t->text + " must be 1 or 0");
        }

        // Splits at the first comma: "2,5" gives 2 and 5. With "1,2,3" the second part is "2,3",
        // which parseWhole refuses, and a blank after the comma is refused as well.
        std::optional<std::pair<std::int64_t, std::int64_t>> pair(const std::string& key) {
            const Token* t = get(key);
            if (t == nullptr) return std::nullopt;
            const auto comma = t->text.find(',');
            std::optional<std::int64_t> a, b;
            if (comma != std::string::npos) {
                a = parseWhole(t->text.substr(0, comma));
                b = parseWhole(t->text.substr(comma + 1));
            }
            if (!a || !b) parser_.fail(s_, key + "=" + t->text + " must be two whole numbers: a,b");
            return std::make_pair(*a, *b);
        }

        // Looks the text up in a list of name and value pairs, comparing case and all. The names
        // passed over are gathered on the way, so that after a failed search the message can list
        // every accepted word.
        template <typename Enum>
        std::optional<Enum> choice(const std::string& key,
                                   std::initializer_list<std::pair<const char*, Enum>> names) {
            const Token* t = get(key);
            if (t == nullptr) return std::nullopt;
            std::string known;
            for (const auto& [name, value] : names) {
                if (t->text == name) return value;
                known += known.empty() ? name : std::string(", ") + name;
            }
            parser_.fail(s_, key + "=" + t->text + " is not one of: " + known);
        }

        // Call once everything known was read: anything else is a mistake in the file.
        void finish() const {
            for (const Attribute& a : s_.attributes) {
                if (used_.count(a.key) == 0) {
                    parser_.fail(s_, "\"" + s_.keyword + "\" has no attribute \"" + a.key + "\"");
                }
            }
        }

      private:
        const Parser& parser_;
        const Statement& s_;
        std::set<std::string> seen_;
        std::set<std::string> used_;
    };

    // "<keyword> CONSTANT id=N": the constant as the one positional word.
    std::string constantOf(const Statement& s, const std::string& prefix) const {
        if (s.positional.size() != 1 || s.positional[0].kind != Token::Kind::Word) {
            fail(s, "\"" + s.keyword + "\" needs one constant name");
        }
        const std::string& name = s.positional[0].text;
        if (!isConstantName(name)) fail(s, "\"" + name + "\" is not a constant name (A-Z, 0-9, _)");
        // rfind with start position 0 can match at the very beginning and nowhere else, which
        // makes it a starts-with test.
        if (!prefix.empty() && name.rfind(prefix + "_", 0) != 0) {
            fail(s, "constant " + name + " must begin with " + prefix + "_");
        }
        return name;
    }

    // The id is mandatory and lies between 1 and 32767. Zero is never a valid id, and the upper
    // bound makes the narrowing to int lossless.
    int idOf(Attributes& attrs, const Statement& s) const {
        auto id = attrs.whole("id", 1, 32767);
        if (!id) fail(s, "\"" + s.keyword + "\" needs id=<number>");
        return static_cast<int>(*id);
    }

    // The callback is optional, and an empty name stands for none. The name is checked for its
    // form alone; whether such a function exists is not looked up here.
    std::string callbackOf(Attributes& attrs, const Statement& s) const {
        std::string name = attrs.text("callback");
        if (!name.empty() && !isIdentifier(name))
            fail(s, "callback \"" + name + "\" is not a function name");
        return name;
    }

    // Reads the panel line first and its block second. The attributes are finished before the
    // block starts, so mistakes on the panel line are reported ahead of those in its body. Rows,
    // groups and controls directly in the block become children of an implicit root column.
    PanelSpec parsePanel(const Statement& s) {
        PanelSpec panel;
        panel.line = s.line;
        panel.constant = constantOf(s, "");
        Attributes attrs(*this, s);
        panel.id = idOf(attrs, s);
        panel.title = attrs.text("title");
        panel.callback = callbackOf(attrs, s);
        // Without close= the choice follows the callback: a panel that has one reports the closing
        // to it, a panel without one ignores it. Asking for close=callback without naming a
        // callback is refused just below.
        panel.close =
            attrs
                .choice<CloseAction>("close", {{"callback", CloseAction::Callback},
                                               {"ignore", CloseAction::Ignore},
                                               {"hide", CloseAction::Hide},
                                               {"discard", CloseAction::Discard}})
                .value_or(panel.callback.empty() ? CloseAction::Ignore : CloseAction::Callback);
        if (panel.close == CloseAction::Callback && panel.callback.empty()) {
            fail(s, "close=callback needs a callback");
        }
        panel.sizable = attrs.flag("sizable").value_or(true);
        panel.closable = attrs.flag("closable").value_or(true);
        attrs.finish();

        panel.root.type = NodeType::Column;
        panel.root.line = s.line;
        // One Parser reads every panel of the file, so the sets of control ids and constants must
        // be emptied here. Otherwise two panels could not both have a control with id 1.
        ids_.clear();
        constants_.clear();
        block(s, [&](const Statement& inner) {
            if (inner.keyword == "menubar") {
                if (panel.menuBar) fail(inner, "a panel has one menu bar");
                panel.menuBar = parseMenuBar(inner);
            } else {
                // Depth counting starts at 1 for nodes directly in the panel. The panel is passed
                // along because controls, however deeply nested, are collected in its flat
                // controls list.
                panel.root.children.push_back(parseNode(inner, panel, 1));
            }
        });
        if (panel.controls.empty()) fail(s, "panel " + panel.constant + " has no controls");
        return panel;
    }

    // Reads the bar, its menus and their items in two nested blocks. Menus and items alike take
    // the bar's constant as prefix, not the constant of the menu they sit in.
    MenuBarSpec parseMenuBar(const Statement& s) {
        MenuBarSpec bar;
        bar.line = s.line;
        bar.constant = constantOf(s, "");
        Attributes attrs(*this, s);
        bar.id = idOf(attrs, s);
        attrs.finish();
        // Menus and items of the bar share these two sets, so an item may not reuse the number of
        // any menu. Control ids are kept in ids_, apart from these, so a menu item and a control
        // may have the same number.
        std::set<int> ids;
        std::set<std::string> constants;
        auto claim = [&](const Statement& at, int id, const std::string& constant) {
            if (!ids.insert(id).second)
                fail(at, "menu id " + std::to_string(id) + " is used twice");
            if (!constants.insert(constant).second)
                fail(at, "constant " + constant + " is used twice");
        };
        block(s, [&](const Statement& m) {
            if (m.keyword != "menu")
                fail(m, "expected \"menu\" in a menu bar, found \"" + m.keyword + "\"");
            MenuSpec menu;
            menu.line = m.line;
            menu.constant = constantOf(m, bar.constant);
            Attributes mattrs(*this, m);
            menu.id = idOf(mattrs, m);
            menu.label = mattrs.text("label");
            menu.dimmed = mattrs.flag("dimmed").value_or(false);
            mattrs.finish();
            if (menu.label.empty()) fail(m, "a menu needs label=\"...\"");
            claim(m, menu.id, menu.constant);
            block(m, [&](const Statement& i) {
                MenuItemSpec item;
                item.line = i.line;
                // A separator has neither constant nor id, so it is stored and left early, before
                // constantOf and idOf would demand them.
                if (i.keyword == "separator") {
                    noBlock(i);
                    if (!i.positional.empty() || !i.attributes.empty())
                        fail(i, "\"separator\" takes nothing");
                    item.separator = true;
                    menu.items.push_back(item);
                    return;
                }
                if (i.keyword != "item")
                    fail(i, "expected \"item\" or \"separator\" in a menu, found \"" + i.keyword +
                                "\"");
                noBlock(i);
                item.constant = constantOf(i, bar.constant);
                Attributes iattrs(*this, i);
                item.id = idOf(iattrs, i);
                item.label = iattrs.text("label");
                item.callback = callbackOf(iattrs, i);
                item.shortcut = iattrs.text("shortcut");
                item.dimmed = iattrs.flag("dimmed").value_or(false);
                item.live = iattrs.flag("live").value_or(false);
                iattrs.finish();
                if (item.label.empty()) fail(i, "a menu item needs label=\"...\"");
                claim(i, item.id, item.constant);
                menu.items.push_back(item);
            });
            bar.menus.push_back(std::move(menu));
        });
        if (bar.menus.empty()) fail(s, "the menu bar has no menu");
        return bar;
    }

    // Place of a node inside its enclosing group, and its share of a row or column.
    void placement(Attributes& attrs, LayoutNode& node) const {
        if (auto at = attrs.pair("at")) {
            if (at->first < 0 || at->first > 99 || at->second < 0 || at->second > 99) {
                throw ParseError{node.line, "at=row,column takes numbers from 0 to 99"};
            }
            node.row = static_cast<int>(at->first);
            node.column = static_cast<int>(at->second);
        }
        node.span = static_cast<int>(attrs.whole("span", 1, 99).value_or(1));
        node.stretch = static_cast<int>(attrs.whole("stretch", 0, 99).value_or(0));
    }

    // Builds one layout node and, through block() and itself, everything below it. A keyword that
    // names no layout element is taken for a control kind, so parseControl is also the place where
    // an unknown word gets reported.
    LayoutNode parseNode(const Statement& s, PanelSpec& panel, int depth) {
        if (s.close) fail(s, "unexpected \"}\"");
        // Bounds the recursion, so a file with very many nested blocks ends in an error message
        // instead of exhausting the stack.
        if (depth > kMaxLayoutDepth) fail(s, "layout nested too deeply");
        LayoutNode node;
        node.line = s.line;
        // Shared by the container nodes. They call it after attrs.finish(), so a bad attribute on
        // the container's own line is reported before anything inside it.
        auto children = [&]() {
            block(s, [&](const Statement& inner) {
                if (inner.keyword == "menubar")
                    fail(inner, "a menu bar belongs directly in its panel");
                node.children.push_back(parseNode(inner, panel, depth + 1));
            });
        };
        if (s.keyword == "row" || s.keyword == "column") {
            node.type = s.keyword == "row" ? NodeType::Row : NodeType::Column;
            if (!s.positional.empty()) fail(s, "\"" + s.keyword + "\" takes no name");
            Attributes attrs(*this, s);
            placement(attrs, node);
            attrs.finish();
            children();
        } else if (s.keyword == "group" || s.keyword == "stack") {
            node.type = s.keyword == "group" ? NodeType::Group : NodeType::Stack;
            // A group allows one positional word and a stack none. If there is one it must be
            // quoted, so that an unquoted word is not mistaken for a title.
            if (s.positional.size() > (node.type == NodeType::Group ? 1u : 0u) ||
                (!s.positional.empty() && s.positional[0].kind != Token::Kind::Text)) {
                fail(s, node.type == NodeType::Group ? "a group takes at most one quoted title"
                                                     : "\"stack\" takes no name");
            }
            if (!s.positional.empty()) node.title = s.positional[0].text;
            Attributes attrs(*this, s);
            placement(attrs, node);
            node.note = attrs.text("note");
            if (node.type == NodeType::Group)
                node.columns = static_cast<int>(attrs.whole("cols", 1, 32).value_or(1));
            attrs.finish();
            children();
            if (node.children.empty()) fail(s, "\"" + s.keyword + "\" is empty");
        } else if (s.keyword == "tabs") {
            node.type = NodeType::Tabs;
            if (!s.positional.empty()) fail(s, "\"tabs\" takes no name");
            Attributes attrs(*this, s);
            placement(attrs, node);
            attrs.finish();
            children();
            if (node.children.empty()) fail(s, "\"tabs\" is empty");
            // Checked after the children were read, since the type and title of a page are not
            // known earlier. The error therefore points to the "tabs" line rather than to the
            // page.
            for (const LayoutNode& page : node.children) {
                if (page.type != NodeType::Group || page.title.empty())
                    fail(s, "every page of \"tabs\" is a group with a title");
            }
        } else if (s.keyword == "note") {
            node.type = NodeType::Note;
            noBlock(s);
            if (s.positional.size() != 1 || s.positional[0].kind != Token::Kind::Text) {
                fail(s, "\"note\" takes one quoted text");
            }
            node.text = s.positional[0].text;
            Attributes attrs(*this, s);
            placement(attrs, node);
            attrs.finish();
        } else {
            node.type = NodeType::Control;
            // The index is taken before the push, so it is the position the new control is about
            // to get: with three controls already there it is 3. This holds because parseControl
            // returns the control and does not append to panel.controls itself.
            node.control = static_cast<int>(panel.controls.size());
            panel.controls.push_back(parseControl(s, panel, node));
        }
        return node;
    }

    // Converts a token to the declared type, for defaults and item values alike; what is the word
    // that names the value in the error message.
    Value valueOf(const Statement& s, const Token& token, DataType type,
                  const std::string& what) const {
        switch (type) {
            case DataType::Int:
            case DataType::Short: {
                auto whole = parseWhole(token.text);
                // Short is limited to -32768 to 32767 and Int to the 32-bit range. Both are
                // returned as 64-bit whole numbers, the same type as offValue and onValue, which
                // checkDefault relies on when it compares them.
                const std::int64_t low = type == DataType::Int ? INT32_MIN : INT16_MIN;
                const std::int64_t high = type == DataType::Int ? INT32_MAX : INT16_MAX;
                if (!whole || *whole < low || *whole > high) {
                    fail(s, what + " \"" + token.text + "\" is not a whole number of type " +
                                dataTypeName(type));
                }
                return *whole;
            }
            case DataType::Double: {
                auto real = parseReal(token.text);
                if (!real) fail(s, what + " \"" + token.text + "\" is not a number");
                return *real;
            }
            case DataType::Text: return token.text;
            case DataType::None: break;
        }
        fail(s, what + " given to a control without a value");
    }

    // Reads one control: first what all kinds share, then the attributes its kind accepts, then
    // the items, and last the check of the default. The order matters: the type must be known
    // before values, default and items are converted, and the items must be there before the
    // default is checked.
    ControlSpec parseControl(const Statement& s, PanelSpec& panel, LayoutNode& node) {
        const ControlKindRow* kind = controlKindNamed(s.keyword);
        if (kind == nullptr) fail(s, "unknown statement or control kind \"" + s.keyword + "\"");
        ControlSpec c;
        c.line = s.line;
        c.kind = kind->kind;
        c.constant = constantOf(s, panel.constant);
        Attributes attrs(*this, s);
        c.id = idOf(attrs, s);
        if (!ids_.insert(c.id).second)
            fail(s, "control id " + std::to_string(c.id) + " is used twice in " + panel.constant);
        if (!constants_.insert(c.constant).second)
            fail(s, "constant " + c.constant + " is used twice");
        placement(attrs, node);
        c.label = attrs.text("label");
        c.tip = attrs.text("tip");
        c.callback = callbackOf(attrs, s);
        c.dimmed = attrs.flag("dimmed").value_or(false);
        c.visible = attrs.flag("visible").value_or(true);
        c.width = static_cast<int>(attrs.whole("width", 1, 200).value_or(0));
        // Must come before readOffOnValues, valueOf and itemOf, which all convert according to
        // c.type.
        c.type = dataTypeOf(attrs, s, *kind);

        // A bit mask of the attribute groups this kind understands. Groups that are not accepted
        // are not read, so an attribute from one of them, such as maxlen on a kind without text
        // entry, stays unused and finish() reports it.
        const unsigned accepts = kind->attributes;
        if (accepts & kModeAttribute) {
            c.indicator = attrs.choice<bool>("mode", {{"hot", false}, {"indicator", true}})
                              .value_or(kind->indicatorByDefault);
        }
        if (accepts & kNumberEntry) readNumberEntry(attrs, s, c);
        if (accepts & kLookAttribute) {
            c.display =
                attrs.choice<bool>("look", {{"normal", false}, {"display", true}}).value_or(false);
        }
        if (accepts & kTextEntry) {
            c.maxLength = static_cast<int>(attrs.whole("maxlen", 1, 4095).value_or(255));
            c.commitOn = attrs
                             .choice<CommitOn>("commit", {{"enter", CommitOn::Enter},
                                                          {"leave", CommitOn::EnterOrLeave}})
                             .value_or(CommitOn::EnterOrLeave);
            c.history = attrs.flag("history").value_or(false);
        }
        if (accepts & kLinesAttribute)
            c.lines = static_cast<int>(attrs.whole("lines", 1, 100).value_or(kind->defaultLines));
        if (accepts & kLampColours) {
            c.onColor = static_cast<int>(attrs.whole("on_color", 0, 0xFFFFFF).value_or(c.onColor));
            c.offColor =
                static_cast<int>(attrs.whole("off_color", 0, 0xFFFFFF).value_or(c.offColor));
        }
        if (accepts & kOffOnValues) readOffOnValues(attrs, s, c);
        if (accepts & kChoiceTexts) {
            c.offText = attrs.text("off_text");
            c.onText = attrs.text("on_text");
            if (c.offText.empty() != c.onText.empty())
                fail(s, "give both off_text and on_text, or neither");
        }
        // A control without a value never asks for "default", so giving one there is reported as
        // an unknown attribute.
        if (c.type != DataType::None) {
            if (const Token* d = attrs.get("default"))
                c.defaultValue = valueOf(s, *d, c.type, "default");
        }
        attrs.finish();

        if (accepts & kItemBlock) {
            // The item block is optional: a kind that takes items may be declared without any. If
            // it then has a default, checkDefault refuses it, because no item carries that value.
            if (s.opens)
                block(s, [&](const Statement& item) { c.items.push_back(itemOf(item, c)); });
        } else {
            noBlock(s);
        }
        if (c.defaultValue) checkDefault(s, c);
        // The new control is not in the list yet, so the 2000th still passes and the 2001st fails.
        if (panel.controls.size() >= 2000) fail(s, "too many controls in one panel");
        return c;
    }

    // Reconciles the type= attribute with the rule of the control's kind. Kinds with a fixed type
    // may leave it out, whole-number kinds fall back to int, and kinds that can hold several types
    // must state theirs.
    DataType dataTypeOf(Attributes& attrs, const Statement& s, const ControlKindRow& kind) const {
        auto type = attrs.choice<DataType>("type", {{"int", DataType::Int},
                                                    {"short", DataType::Short},
                                                    {"double", DataType::Double},
                                                    {"text", DataType::Text}});
        const std::string a = std::string("a ") + kind.name;
        switch (kind.type) {
            case TypeRule::None:
                if (type) fail(s, a + " holds no value and takes no type");
                return DataType::None;
            case TypeRule::Text:
                if (type && *type != DataType::Text) fail(s, a + " holds text");
                return DataType::Text;
            case TypeRule::Number:
                if (!type) fail(s, a + " needs type=int, short or double");
                if (*type == DataType::Text) fail(s, a + " holds a number, not text");
                return *type;
            case TypeRule::NumberOrText:
                if (!type) fail(s, a + " needs type=int, short, double or text");
                return *type;
            case TypeRule::Whole:
                if (type && (*type == DataType::Double || *type == DataType::Text))
                    fail(s, a + " holds a whole number: type=int or short");
                return type.value_or(DataType::Int);
        }
        return DataType::None;
    }

    // Limits and step are kept as doubles whatever the control's type is. min may equal max but
    // not exceed it, and the step must be positive. A missing format stays 0 and a missing
    // precision -1, which leaves the choice to the builder's usual settings.
    void readNumberEntry(Attributes& attrs, const Statement& s, ControlSpec& c) const {
        c.min = attrs.real("min");
        c.max = attrs.real("max");
        if (c.min && c.max && *c.min > *c.max) fail(s, "min is above max");
        c.increment = attrs.real("inc").value_or(1.0);
        if (c.increment <= 0) fail(s, "inc must be above 0");
        c.format = attrs
                       .choice<int>("format", {{"decimal", VAL_DECIMAL_FORMAT},
                                               {"hex", VAL_HEX_FORMAT},
                                               {"floating", VAL_FLOATING_PT_FORMAT},
                                               {"scientific", VAL_SCIENTIFIC_FORMAT},
                                               {"engineering", VAL_ENGINEERING_FORMAT}})
                       .value_or(0);
        c.precision = static_cast<int>(attrs.whole("precision", 0, 15).value_or(-1));
    }

    // Without values= the control keeps the 0 and 1 preset in ControlSpec. c.type must already be
    // set, since both numbers are tested against it.
    void readOffOnValues(Attributes& attrs, const Statement& s, ControlSpec& c) const {
        auto values = attrs.pair("values");
        if (!values) return;
        c.offValue = values->first;
        c.onValue = values->second;
        if (c.offValue == c.onValue) fail(s, "values=off,on must differ");
        // The converted result is thrown away; the conversion is run for its status alone, to
        // learn whether the type can hold both numbers.
        Value check;
        if (toControlType(c.type, c.offValue, check) != UIENoError ||
            toControlType(c.type, c.onValue, check) != UIENoError) {
            fail(s, "values do not fit type " + std::string(dataTypeName(c.type)));
        }
    }

    // Accepts item \"label\" value. The value may be left out for text controls, where the label
    // then serves as the value too; controls of another type must give it.
    ItemSpec itemOf(const Statement& item, const ControlSpec& c) const {
        if (item.keyword != "item") fail(item, "expected \"item\" in the items of " + c.constant);
        noBlock(item);
        if (!item.attributes.empty() || item.positional.empty() ||
            item.positional[0].kind != Token::Kind::Text || item.positional.size() > 2) {
            fail(item, "an item is: item \"label\" value");
        }
        ItemSpec spec;
        spec.label = item.positional[0].text;
        if (item.positional.size() == 2) {
            spec.value = valueOf(item, item.positional[1], c.type, "item value");
        } else if (c.type == DataType::Text) {
            spec.value = spec.label;
        } else {
            fail(item, "item \"" + spec.label + "\" needs a value");
        }
        // Values must be unique because a value is what identifies an item, while labels may
        // repeat. The comparison works on converted values, so 16 and 0x10 clash in an int
        // control. It runs over all earlier items, which the limit of 1000 keeps affordable.
        for (const ItemSpec& other : c.items) {
            if (other.value == spec.value)
                fail(item, "two items of " + c.constant + " have the same value");
        }
        if (c.items.size() >= 1000) fail(item, "too many items");
        return spec;
    }

    // The default must be a value the control can hold as declared.
    void checkDefault(const Statement& s, const ControlSpec& c) const {
        const Value& value = *c.defaultValue;
        const std::string of = "the default of " + c.constant;
        // Looks the kind up again by its enum value, since the control does not store the
        // attribute mask.
        if (controlKindRow(c.kind).attributes & kItemBlock) {
            bool found = false;
            for (const ItemSpec& item : c.items) found = found || item.value == value;
            if (!found) fail(s, of + " is not the value of an item");
        }
        if ((controlKindRow(c.kind).attributes & kOffOnValues) && value != Value{c.offValue} &&
            value != Value{c.onValue}) {
            fail(s, of + " is neither of its values");
        }
        if (c.kind == ControlKind::Numeric) {
            Value converted;
            // The limits are doubles, so the default is brought to double before comparing. Both
            // ends are allowed: with min=0 and max=10 a default of 10 passes and 10.5 does not.
            toControlType(DataType::Double, value, converted);
            const double d = std::get<double>(converted);
            if ((c.min && d < *c.min) || (c.max && d > *c.max))
                fail(s, of + " is outside min and max");
        }
        // size() counts bytes, so a character that UTF-8 encodes in two bytes counts twice against
        // maxlen.
        if (c.kind == ControlKind::String &&
            std::get<std::string>(value).size() > static_cast<std::size_t>(c.maxLength)) {
            fail(s, of + " is longer than maxlen");
        }
    }

    std::vector<Statement> statements_;
    std::string fileName_;
    std::size_t position_ = 0;
    // Ids and constants of the controls read so far in the current panel; parsePanel empties both
    // sets at the start of each block.
    std::set<int> ids_;
    std::set<std::string> constants_;
};

// Sorts the tokens of one line into a Statement. The list must not be empty, as front() is used at
// once; parseResource skips lines without tokens. For panel MAIN id = 1 { the brace is removed,
// MAIN at index 1 becomes positional, and id at index 2 is followed by "=", so the index jumps to
// 5, the end.
Statement statementOf(std::vector<Token> tokens, int line) {
    Statement s;
    s.line = line;
    if (tokens.front().kind == Token::Kind::Close) {
        if (tokens.size() != 1) throw ParseError{line, "\"}\" stands alone on its line"};
        s.close = true;
        return s;
    }
    if (tokens.front().kind != Token::Kind::Word) {
        throw ParseError{line, "a line begins with a keyword"};
    }
    s.keyword = tokens.front().text;
    std::size_t i = 1;
    // A brace counts as a block opener in the last place only. It is popped here, so a "{" met in
    // the loop below stands in the middle of the line and is reported as unexpected.
    if (tokens.back().kind == Token::Kind::Open) {
        s.opens = true;
        tokens.pop_back();
    }
    while (i < tokens.size()) {
        const Token& t = tokens[i];
        // Looking one token ahead is what tells an attribute name from a positional word.
        const bool keyed = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Kind::Equals;
        if (keyed) {
            if (t.kind != Token::Kind::Word || !isIdentifier(t.text)) {
                throw ParseError{line, "\"" + t.text + "\" cannot name an attribute"};
            }
            if (i + 2 >= tokens.size() || (tokens[i + 2].kind != Token::Kind::Word &&
                                           tokens[i + 2].kind != Token::Kind::Text)) {
                throw ParseError{line, "attribute \"" + t.text + "\" has no value after \"=\""};
            }
            s.attributes.push_back({t.text, tokens[i + 2]});
            // Steps over the name, the equals sign and the value together.
            i += 3;
            continue;
        }
        if (t.kind != Token::Kind::Word && t.kind != Token::Kind::Text) {
            throw ParseError{line, "unexpected \"" + t.text + "\""};
        }
        // Once an attribute was seen, a word without "=" is refused. This catches an unquoted text
        // with blanks, as in label=Centre frequency, whose second word would otherwise pass for a
        // name.
        if (!s.attributes.empty()) {
            throw ParseError{line,
                             "\"" + t.text + "\" stands after the attributes; names come first"};
        }
        s.positional.push_back(t);
        ++i;
    }
    return s;
}

}  // namespace

// Works on text already in memory, so it repeats the size limit that readResourceFile applies
// while loading. ParseError alone is turned into a result; other exceptions, such as a failed
// allocation, pass through to the caller.
ParseResult parseResource(std::string_view text, const std::string& fileName) {
    ParseResult result;
    try {
        if (text.size() > kMaxResourceFileBytes)
            throw ParseError{0, "the file is larger than 1 MiB"};
        std::vector<Statement> statements;
        std::vector<Token> tokens;
        int line = 0;
        std::size_t start = 0;
        // The comparison includes the end position, so a last line without a newline is handled
        // like the others. A text that ends in a newline yields one more, empty line, which
        // produces no statement.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            // Blank lines are counted too, so the numbers in messages match those of a text
            // editor.
            ++line;
            const std::string_view content = text.substr(start, end - start);
            if (content.size() > kMaxResourceLineBytes)
                throw ParseError{line, "the line is longer than 4096 bytes"};
            if (content.find('\0') != std::string_view::npos)
                throw ParseError{line, "the line holds a zero byte"};
            std::string error;
            if (!tokenizeLine(content, tokens, error)) throw ParseError{line, error};
            if (!tokens.empty()) statements.push_back(statementOf(std::move(tokens), line));
            // After the move the vector is in a valid but unspecified state; clearing it gives the
            // next line a list known to be empty.
            tokens.clear();
            start = end + 1;
        }
        result.file = Parser(std::move(statements), fileName).parseFile();
    } catch (const ParseError& e) {
        result.file.reset();
        result.error = fileName + (e.line > 0 ? ":" + std::to_string(e.line) : std::string()) +
                       ": " + e.message;
    }
    return result;
}

// path is what gets opened, while displayName is what messages begin with. Failing to open, an
// oversized file and a read error are returned as results without a file, in the same form as a
// parse error.
ParseResult readResourceFile(const std::string& path, const std::string& displayName) {
    // Binary mode hands over the bytes as they are on every platform, so the size and line limits
    // count what is really in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, displayName + ": cannot be opened (" + path + ")"};
    std::string text;
    char chunk[8192];
    // The last, short read sets the fail state although it delivered data, so gcount() has to be
    // tested as well. A file of 10000 bytes gives 8192, then 1808 with the stream failed, then 0,
    // which ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Tested after every chunk, so an oversized file is given up at most one chunk past the
        // limit instead of being loaded completely.
        if (text.size() > kMaxResourceFileBytes)
            return {std::nullopt, displayName + ": the file is larger than 1 MiB"};
    }
    // The loop ends in the same way at the end of the file and on a device error; bad() tells the
    // two apart, so that a file cut short is not parsed as if it were complete.
    if (in.bad()) return {std::nullopt, displayName + ": read error (" + path + ")"};
    return parseResource(text, displayName);
}

}  // namespace rxui
