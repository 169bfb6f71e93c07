// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "search_expression.h"

#include "text_util.h"

#include <charconv>

namespace visa {
namespace {

// Expressions longer than this are refused; it bounds the recursion of parser and matcher.
constexpr std::size_t kMaxExpressionLength = 1024;

}  // namespace

// --- Regular part: parsed into a tree, compiled to a Pike VM program ------------------------

struct SearchExpression::Program {
    // Char, Any and Set consume one character and go on at the following instruction. Jump goes on
    // at x and Split at both x and y, without consuming anything. Match accepts.
    enum class Op { Char, Any, Set, Split, Jump, Match };
    struct Inst {
        Op op;
        char c = 0;
        int set = 0;
        // Jump targets are absolute indices into code.
        int x = 0, y = 0;
    };
    struct CharSet {
        std::vector<std::pair<char, char>> ranges;
        bool negated = false;
        bool contains(char c) const {
            // Trying the character in both cases makes ranges ignore case: [a-f] contains 'C'.
            // Negation is applied afterwards in matches(), so [^a] rejects both 'a' and 'A'.
            for (char v : {c, toLower(c), toUpper(c)})
                for (auto [lo, hi] : ranges)
                    if (v >= lo && v <= hi) return true;
            return false;
        }
        bool matches(char c) const { return contains(c) != negated; }
    };
    std::vector<Inst> code;
    std::vector<CharSet> sets;

    bool run(std::string_view s) const;
    void addThread(std::vector<int>& list, std::vector<unsigned>& mark, unsigned gen, int pc) const;
};

// Adds the instructions reachable from pc without consuming a character; only consuming ones and
// Match enter the list. mark[pc] holds the generation in which pc was last visited. That keeps the
// list free of duplicates and also ends the recursion: in (a*)* the two loops lead back to each
// other without consuming anything.
void SearchExpression::Program::addThread(std::vector<int>& list, std::vector<unsigned>& mark,
                                          unsigned gen, int pc) const {
    if (mark[pc] == gen) return;
    mark[pc] = gen;
    const Inst& in = code[pc];
    if (in.op == Op::Jump) {
        addThread(list, mark, gen, in.x);
    } else if (in.op == Op::Split) {
        addThread(list, mark, gen, in.x);
        addThread(list, mark, gen, in.y);
    } else {
        list.push_back(pc);
    }
}

// Follows all alternatives in step, one character at a time, so there is no backtracking and a
// character costs at most one visit to each instruction. The whole string must match, not just a
// part of it.
bool SearchExpression::Program::run(std::string_view s) const {
    std::vector<int> current, next;
    std::vector<unsigned> mark(code.size(), 0);
    // Starts at 1 because the marks start at 0, which has to mean not visited.
    unsigned gen = 1;
    addThread(current, mark, gen, 0);
    for (char ch : s) {
        // A new generation makes all marks stale at once, without clearing the vector for each
        // character.
        ++gen;
        next.clear();
        for (int pc : current) {
            const Inst& in = code[pc];
            bool ok = (in.op == Op::Char && toLower(in.c) == toLower(ch)) || in.op == Op::Any ||
                      (in.op == Op::Set && sets[in.set].matches(ch));
            if (ok) addThread(next, mark, gen, pc + 1);
        }
        current.swap(next);
        if (current.empty()) return false;
    }
    // Match consumes nothing, so a thread that reached it early is dropped at the next character.
    // Pattern ab against "abc" is at Match after 'b', loses that thread on 'c' and fails.
    for (int pc : current)
        if (code[pc].op == Op::Match) return true;
    return false;
}

namespace {

// A Star or Plus node has exactly one kid, the repeated part. Set holds an index into the sets of
// the Program being built, not the set itself.
struct Node {
    enum class Type { Char, Any, Set, Concat, Alternate, Star, Plus };
    Type type;
    char c = 0;
    int set = 0;
    std::vector<std::unique_ptr<Node>> kids;
    explicit Node(Type t) : type(t) {}
};
using NodePtr = std::unique_ptr<Node>;
using Program = SearchExpression::Program;

// Recursive descent with three levels: '|' binds loosest, then sequence, then the quantifiers '*'
// and '+' on a single atom. A null node means a syntax error and is passed up unchanged. Character
// sets go straight into the Program given here, so the tree has to be compiled into that same
// Program.
class RegexParser {
  public:
    RegexParser(std::string_view text, Program& program) : s_(text), program_(program) {}

    NodePtr parse() {
        NodePtr n = alternation();
        // Text left over means a ')' with no opening one: for "ab)" the scan stops at position 2
        // of 3 and the expression is refused.
        if (!n || pos_ != s_.size()) return nullptr;
        return n;
    }

  private:
    NodePtr alternation() {
        auto alt = std::make_unique<Node>(Node::Type::Alternate);
        for (;;) {
            NodePtr c = concatenation();
            if (!c) return nullptr;
            alt->kids.push_back(std::move(c));
            if (pos_ < s_.size() && s_[pos_] == '|') {
                ++pos_;
                continue;
            }
            break;
        }
        // A single alternative stands for itself, so compile() sees an Alternate node only with
        // two kids or more.
        if (alt->kids.size() == 1) return std::move(alt->kids[0]);
        return alt;
    }

    NodePtr concatenation() {
        auto cat = std::make_unique<Node>(Node::Type::Concat);
        while (pos_ < s_.size() && s_[pos_] != '|' && s_[pos_] != ')') {
            NodePtr a = atom();
            if (!a) return nullptr;
            // Quantifiers stack, each wrapping what came before: a*+ becomes a Plus around a Star.
            while (pos_ < s_.size() && (s_[pos_] == '*' || s_[pos_] == '+')) {
                auto rep =
                    std::make_unique<Node>(s_[pos_] == '*' ? Node::Type::Star : Node::Type::Plus);
                rep->kids.push_back(std::move(a));
                a = std::move(rep);
                ++pos_;
            }
            cat->kids.push_back(std::move(a));
        }
        if (cat->kids.empty()) return nullptr;  // an empty alternative or group
        if (cat->kids.size() == 1) return std::move(cat->kids[0]);
        return cat;
    }

    // Relies on concatenation() to have checked that a character is left and that it is neither
    // '|' nor ')'.
    NodePtr atom() {
        char c = s_[pos_++];
        switch (c) {
            // Here '?' stands for any one character, not for an optional one, and '.' is an
            // ordinary character that falls through to the default.
            case '?': return std::make_unique<Node>(Node::Type::Any);
            case '*':
            case '+':
            case ']': return nullptr;  // a quantifier with nothing before it, or a stray bracket
            case '\\': {
                if (pos_ >= s_.size()) return nullptr;
                return literal(s_[pos_++]);
            }
            case '(': {
                NodePtr inner = alternation();
                // alternation() stops at a ')' or at the end of the text, and the latter means the
                // group was never closed.
                if (!inner || pos_ >= s_.size() || s_[pos_] != ')') return nullptr;
                ++pos_;
                return inner;
            }
            case '[': return charSet();
            default: return literal(c);
        }
    }

    NodePtr literal(char c) {
        auto n = std::make_unique<Node>(Node::Type::Char);
        n->c = c;
        return n;
    }

    // Starts just past the '['. The position ends up past the closing ']', and a set that is never
    // closed is refused.
    NodePtr charSet() {
        Program::CharSet set;
        if (pos_ < s_.size() && s_[pos_] == '^') {
            set.negated = true;
            ++pos_;
        }
        // A ']' in first place, also after '^', is a member and does not close the set, so []a]
        // holds ']' and 'a'. This also rules out an empty set.
        bool first = true;
        for (;;) {
            if (pos_ >= s_.size()) return nullptr;
            char c = s_[pos_++];
            if (c == ']' && !first) break;
            if (c == '\\') {
                if (pos_ >= s_.size()) return nullptr;
                c = s_[pos_++];
            }
            char hi = c;
            // A '-' makes a range only when a member follows it. In [a-] it stands before the
            // closing bracket, so the set holds 'a' and '-'.
            if (pos_ + 1 < s_.size() && s_[pos_] == '-' && s_[pos_ + 1] != ']') {
                hi = s_[pos_ + 1];
                if (hi == '\\') {
                    if (pos_ + 2 >= s_.size()) return nullptr;
                    hi = s_[pos_ + 2];
                    // An escaped upper end takes one character more: together with the step of 2
                    // below, the '-', the backslash and the character are passed.
                    ++pos_;
                }
                pos_ += 2;
                if (hi < c) return nullptr;
            }
            set.ranges.emplace_back(c, hi);
            first = false;
        }
        program_.sets.push_back(std::move(set));
        auto n = std::make_unique<Node>(Node::Type::Set);
        n->set = static_cast<int>(program_.sets.size() - 1);
        return n;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    Program& program_;
};

// Appends the code of a node at the end of the program. Each piece is left by running or jumping
// to the index just past it, so pieces placed one after another form a sequence. Forward targets
// are filled in once the code between has been emitted.
void compile(const Node& n, Program& p) {
    using Op = Program::Op;
    // Returns an index rather than a reference, because later additions may move the vector's
    // storage.
    auto emit = [&p](Op op) {
        p.code.push_back(Program::Inst{op});
        return static_cast<int>(p.code.size() - 1);
    };
    switch (n.type) {
        case Node::Type::Char: p.code[emit(Op::Char)].c = n.c; break;
        case Node::Type::Any: emit(Op::Any); break;
        case Node::Type::Set: p.code[emit(Op::Set)].set = n.set; break;
        case Node::Type::Concat:
            for (const auto& k : n.kids) compile(*k, p);
            break;
        // For a|b starting at 0 this gives 0 Split 1,3; 1 Char a; 2 Jump 4; 3 Char b. The last
        // alternative needs neither a Split nor a Jump, as it already runs into the end.
        case Node::Type::Alternate: {
            std::vector<int> jumps;
            for (std::size_t i = 0; i < n.kids.size(); ++i) {
                int split = -1;
                if (i + 1 < n.kids.size()) split = emit(Op::Split);
                if (split >= 0) p.code[split].x = split + 1;
                compile(*n.kids[i], p);
                if (split >= 0) {
                    jumps.push_back(emit(Op::Jump));
                    p.code[split].y = static_cast<int>(p.code.size());
                }
            }
            for (int j : jumps) p.code[j].x = static_cast<int>(p.code.size());
            break;
        }
        // For a* starting at 0 this gives 0 Split 1,3; 1 Char a; 2 Jump 0. The Split comes first,
        // so the body may be skipped altogether.
        case Node::Type::Star: {
            int split = emit(Op::Split);
            p.code[split].x = split + 1;
            compile(*n.kids[0], p);
            p.code[emit(Op::Jump)].x = split;
            p.code[split].y = static_cast<int>(p.code.size());
            break;
        }
        // For a+ starting at 0 this gives 0 Char a; 1 Split 0,2. The test comes after the body,
        // which therefore runs at least once.
        case Node::Type::Plus: {
            int start = static_cast<int>(p.code.size());
            compile(*n.kids[0], p);
            int split = emit(Op::Split);
            p.code[split].x = start;
            p.code[split].y = split + 1;
            break;
        }
    }
}

}  // namespace

// --- Attribute part -------------------------------------------------------------------------

struct SearchExpression::Condition {
    enum class Type { Or, And, Not, Relation };
    enum class Compare { Eq, Ne, Lt, Gt, Le, Ge };
    Type type = Type::Relation;
    // Operands of Or, And and Not, the last having exactly one. The fields below are used by a
    // Relation only.
    std::vector<std::unique_ptr<Condition>> kids;
    ViAttr attribute = 0;
    Compare compare = Compare::Eq;
    bool isString = false;
    std::int64_t number = 0;
    std::string text;

    bool eval(const AttributeValueLookup& values) const {
        switch (type) {
            case Type::Or:
                for (const auto& k : kids)
                    if (k->eval(values)) return true;
                return false;
            case Type::And:
                for (const auto& k : kids)
                    if (!k->eval(values)) return false;
                return true;
            case Type::Not: return !kids[0]->eval(values);
            case Type::Relation: break;
        }
        AttributeValue v;
        // A failed lookup or a value of the other kind makes the relation false whatever the
        // operator. So for an attribute without a value A != 1 is false, while !(A == 1) is true.
        if (!values(attribute, v) || v.isString != isString) return false;
        // The parser lets only == and != through for strings, so anything but Eq means Ne here.
        if (isString) return (v.text == text) == (compare == Compare::Eq);
        switch (compare) {
            case Compare::Eq: return v.number == number;
            case Compare::Ne: return v.number != number;
            case Compare::Lt: return v.number < number;
            case Compare::Gt: return v.number > number;
            case Compare::Le: return v.number <= number;
            case Compare::Ge: return v.number >= number;
        }
        return false;
    }
};

namespace {

using Condition = SearchExpression::Condition;
using ConditionPtr = std::unique_ptr<Condition>;

// Recursive descent over the text between the braces: || binds loosest, then &&, then '!',
// parentheses and single relations. A || B && C is therefore read as A || (B && C). A null result
// means a syntax error and ends the whole parse.
class ConditionParser {
  public:
    ConditionParser(std::string_view text, const AttributeNameLookup& names)
        : s_(text), names_(names) {}

    ConditionPtr parse() {
        ConditionPtr c = orExpr();
        skipWhite();
        if (!c || pos_ != s_.size()) return nullptr;
        return c;
    }

  private:
    void skipWhite() {
        while (pos_ < s_.size() && isWhite(s_[pos_])) ++pos_;
    }
    // Leading white space is consumed even when the token is not there; the token itself only when
    // it matches.
    bool take(std::string_view token) {
        skipWhite();
        if (s_.substr(pos_, token.size()) != token) return false;
        pos_ += token.size();
        return true;
    }

    ConditionPtr orExpr() {
        return joined(Condition::Type::Or, "||", [this] { return andExpr(); });
    }
    ConditionPtr andExpr() {
        return joined(Condition::Type::And, "&&", [this] { return factor(); });
    }
    // Parses one or more operands separated by op. A single operand is returned without a node
    // around it, so the levels of the grammar leave no trace in the tree.
    template <class Next>
    ConditionPtr joined(Condition::Type type, std::string_view op, Next next) {
        auto node = std::make_unique<Condition>();
        node->type = type;
        for (;;) {
            ConditionPtr c = next();
            if (!c) return nullptr;
            node->kids.push_back(std::move(c));
            if (!take(op)) break;
        }
        if (node->kids.size() == 1) return std::move(node->kids[0]);
        return node;
    }

    ConditionPtr factor() {
        // Bounds the recursion: every parenthesis and every '!' nests one factor deeper, and the
        // 65th level is refused. Operands side by side do not add up, since the depth is taken
        // back at the end.
        if (++depth_ > 64) return nullptr;
        skipWhite();
        ConditionPtr result;
        if (take("(")) {
            result = orExpr();
            if (result && !take(")")) result = nullptr;
        } else if (s_.substr(pos_).starts_with("!=")) {
            result = nullptr;
        } else if (take("!")) {
            // The '!' covers only the next factor: !A == 1 && B == 2 means (!(A == 1)) && B == 2.
            ConditionPtr inner = factor();
            if (inner) {
                result = std::make_unique<Condition>();
                result->type = Condition::Type::Not;
                result->kids.push_back(std::move(inner));
            }
        } else {
            result = relation();
        }
        --depth_;
        return result;
    }

    ConditionPtr relation() {
        skipWhite();
        std::size_t start = pos_;
        if (pos_ >= s_.size() || !isAlpha(s_[pos_])) return nullptr;
        while (pos_ < s_.size() && (isAlnum(s_[pos_]) || s_[pos_] == '_')) ++pos_;
        auto c = std::make_unique<Condition>();
        // The lookup also tells whether the attribute is a string, which decides below what
        // operators and what form of value are accepted.
        if (!names_(s_.substr(start, pos_ - start), c->attribute, c->isString)) return nullptr;
        // The two-character operators come before their one-character beginnings; otherwise "<="
        // would be taken as "<" and the '=' left where the value should start.
        static constexpr std::pair<std::string_view, Condition::Compare> kOps[] = {
            {"==", Condition::Compare::Eq}, {"!=", Condition::Compare::Ne},
            {"<=", Condition::Compare::Le}, {">=", Condition::Compare::Ge},
            {"<", Condition::Compare::Lt},  {">", Condition::Compare::Gt}};
        bool found = false;
        for (auto [text, op] : kOps)
            if (take(text)) {
                c->compare = op;
                found = true;
                break;
            }
        if (!found) return nullptr;
        skipWhite();
        if (c->isString) {
            if (c->compare != Condition::Compare::Eq && c->compare != Condition::Compare::Ne)
                return nullptr;
            if (!take("\"")) return nullptr;
            // There are no escapes in a string value: it ends at the next quote and so cannot
            // contain one. White space between the quotes is kept.
            std::size_t end = s_.find('"', pos_);
            if (end == std::string_view::npos) return nullptr;
            c->text = std::string(s_.substr(pos_, end - pos_));
            pos_ = end + 1;
            return c;
        }
        return number(c->number) ? std::move(c) : nullptr;
    }

    // Reads a decimal number with an optional '-', or an unsigned hexadecimal one after 0x. The
    // digits must fit 32 bits, so 4294967295 is accepted and 4294967296 refused.
    bool number(std::int64_t& out) {
        bool negative = false;
        if (pos_ < s_.size() && s_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int base = 10;
        // The prefix is not recognised after a '-': from "-0x10" only the 0 is read, and the rest
        // makes the caller fail.
        if (!negative && s_.substr(pos_, 2).size() == 2 && s_[pos_] == '0' &&
            (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
            base = 16;
            pos_ += 2;
        }
        const char* first = s_.data() + pos_;
        const char* last = s_.data() + s_.size();
        std::uint32_t value = 0;
        auto [ptr, ec] = std::from_chars(first, last, value, base);
        if (ec != std::errc() || ptr == first) return false;
        pos_ += static_cast<std::size_t>(ptr - first);
        // Widened before the sign is applied, so that -1 stays -1 and does not wrap to 4294967295.
        out = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
        return true;
    }

    std::string_view s_;
    // Held by reference, so the lookup has to outlive the parser.
    const AttributeNameLookup& names_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

// Where the attribute part begins: the first '{' outside a bracket list and not escaped.
std::size_t attributePartStart(std::string_view s) {
    bool inSet = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\') {
            // Steps over the escaped character, so that neither \{ nor \[ has any effect here.
            ++i;
        } else if (inSet) {
            if (c == ']') inSet = false;
        } else if (c == '[') {
            inSet = true;
            // Follows the rules of charSet(), so that both agree on where a set ends: in []{] the
            // brace is a member and starts no attribute part.
            if (i + 1 < s.size() && s[i + 1] == '^') ++i;
            if (i + 1 < s.size() && s[i + 1] == ']') ++i;  // a leading ']' is a member
        } else if (c == '{') {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

// Defaulted here, where Program and Condition are complete types, as destroying the members that
// own them requires.
SearchExpression::SearchExpression() = default;
SearchExpression::~SearchExpression() = default;
SearchExpression::SearchExpression(SearchExpression&&) noexcept = default;
SearchExpression& SearchExpression::operator=(SearchExpression&&) noexcept = default;

// Splits the expression at the opening brace, parses the attribute part and then the name part.
// The previous result is dropped first, so after any failure there is neither a program nor a
// condition: matchesName() is then false for every name.
ViStatus SearchExpression::parse(std::string_view expression, const AttributeNameLookup& names) {
    program_.reset();
    condition_.reset();
    if (expression.empty() || expression.size() > kMaxExpressionLength) return VI_ERROR_INV_EXPR;

    std::string_view regular = expression;
    std::size_t brace = attributePartStart(expression);
    if (brace != std::string_view::npos) {
        std::string_view rest = expression.substr(brace + 1);
        while (!rest.empty() && isWhite(rest.back())) rest.remove_suffix(1);
        // The closing brace must be the last character apart from white space. Braces further in
        // are left to the condition parser, where a quoted string may contain them.
        if (rest.empty() || rest.back() != '}') return VI_ERROR_INV_EXPR;
        rest.remove_suffix(1);
        ConditionParser cp(rest, names);
        condition_ = cp.parse();
        if (!condition_) return VI_ERROR_INV_EXPR;
        // Spaces before the brace only separate the two parts; kept, they would have to occur in
        // the resource name.
        regular = expression.substr(0, brace);
        while (!regular.empty() && regular.back() == ' ') regular.remove_suffix(1);
    }
    // An attribute part alone is not enough: the name part is required.
    if (regular.empty()) {
        condition_.reset();
        return VI_ERROR_INV_EXPR;
    }

    auto program = std::make_unique<Program>();
    RegexParser rp(regular, *program);
    NodePtr tree = rp.parse();
    if (!tree) {
        condition_.reset();
        return VI_ERROR_INV_EXPR;
    }
    compile(*tree, *program);
    // The code of the tree ends by running or jumping to the index just past it, so this
    // instruction must directly follow.
    program->code.push_back(Program::Inst{Program::Op::Match});
    program_ = std::move(program);
    return VI_SUCCESS;
}

bool SearchExpression::matchesName(std::string_view resourceName) const {
    return program_ && program_->run(resourceName);
}

// Without an attribute part every resource passes. The same holds after a failed parse, so this
// answer counts only together with matchesName().
bool SearchExpression::matchesAttributes(const AttributeValueLookup& values) const {
    return !condition_ || condition_->eval(values);
}

}  // namespace visa
