// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// viFindRsrc search expressions (VISA 4.4): a regular part matched against the whole resource
// name, case-insensitively, and an optional {attribute expression} over global attributes.
//
// Regular part: '?' any one character, '\c' a literal c, [list] and [^list] with ranges, '*' and
// '+' repeat the preceding item (zero or more, one or more), '(...)' groups and '|' separates
// alternatives of whole expressions. It runs on a compiled automaton, so no expression can make a
// match take exponential time.
// Attribute part: relations "VI_ATTR_x op value" (op == != < > <= >= for numbers, == != for
// quoted strings), joined by && and ||, negated by !, grouped by parentheses.

#include <visa.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace visa {

struct AttributeValue {
    bool isString = false;
    std::int64_t number = 0;
    std::string text;
};

// Resolves an attribute name of the expression: false for a name that is not a global attribute.
using AttributeNameLookup = std::function<bool(std::string_view name, ViAttr& id, bool& isString)>;
// Gives a resource's value of an attribute: false when the resource does not have it (the
// relation is then false).
using AttributeValueLookup = std::function<bool(ViAttr id, AttributeValue& value)>;

class SearchExpression {
  public:
    SearchExpression();
    ~SearchExpression();
    SearchExpression(SearchExpression&&) noexcept;
    SearchExpression& operator=(SearchExpression&&) noexcept;

    // VI_SUCCESS or VI_ERROR_INV_EXPR.
    ViStatus parse(std::string_view expression, const AttributeNameLookup& names);
    bool matchesName(std::string_view resourceName) const;
    bool matchesAttributes(const AttributeValueLookup& values) const;

    // The compiled parts, defined where they are built.
    struct Program;
    struct Condition;

  private:
    std::unique_ptr<Program> program_;
    std::unique_ptr<Condition> condition_;
};

}  // namespace visa
