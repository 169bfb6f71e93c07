// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// One conversion of a format string ("%-8.3lf", "%*#[^,]"), as the printer and the scanner both
// read it. The grammar is C's, with each direction's own parts:
//   output  '%' flags(-+ 0#) width(digits or *) .precision(digits or *) length(hh h l ll L z)
//           conversion
//   input   '%' modifiers(* suppresses the assignment, # takes an int* size first) width(digits)
//           length(hh h l ll L) conversion, or a %[set]

#include <visa.h>

#include <string_view>

namespace visa {

enum class FormatDirection { Output, Input };

enum class FormatLength { None, Char, Short, Long, LongLong, LongDouble, Size };

struct Directive {
    std::string_view flags;          // output
    bool suppress = false;           // input '*'
    bool sized = false;              // input '#'
    long width = -1;                 // -1 when none is given
    bool widthFromArgument = false;  // output '*'
    long precision = -1;             // output; -1 when none is given
    bool precisionFromArgument = false;
    FormatLength length = FormatLength::None;
    char conversion = 0;
    // The members of a %[set], between the '[' (and '^') and the closing ']'.
    std::string_view set;
    bool setNegated = false;
};

// Parses the directive whose '%' is at `f` (and is not "%%") and moves `f` past it. VI_SUCCESS,
// VI_ERROR_INV_FMT for a malformed directive or one the direction does not have, or
// VI_ERROR_NSUP_FMT for the block and array forms (%b %B %y %Y, ',' and '@').
ViStatus parseDirective(const char*& f, FormatDirection direction, Directive& d);

// The length modifier as C writes it ("", "hh", "l", ...).
const char* lengthText(FormatLength length);

// The conversions that take a real number.
constexpr bool isRealConversion(char c) {
    return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' ||
           c == 'A';
}
// The input conversions that store text.
constexpr bool isTextConversion(char c) {
    return c == 's' || c == 'c' || c == 't' || c == 'T' || c == '[';
}

}  // namespace visa
