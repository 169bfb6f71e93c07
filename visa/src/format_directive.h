// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// One conversion of a format string ("%-8.3lf", "%*#[^,]", "%,#lf", "%!ol#zb"), as the printer
// and the scanner both read it. The grammar is C's, with each direction's own parts:
//   output  '%' flags(-+ 0# !ob !ol) width(digits or *) ,count(digits or *) .precision(digits or *)
//           @form(1 2 3 H Q B) length(hh h l ll L z Z) conversion
//   input   '%' modifiers(* suppresses the assignment, # takes an int* size first, !ob !ol)
//           width(digits) ,count(digits or #) length(hh h l ll L z Z) conversion, or a %[set]
// An array (',') and the binary conversions %b %B %y carry an element count: a ',' count, or for
// the binary conversions the width ('*' on output, '#' on input taking it from an argument).

#include <visa.h>

#include <string_view>

namespace visa {

enum class FormatDirection { Output, Input };

// Size is output's 'z' on an integer; Real32 and Real64 are 'z' and 'Z' on a binary conversion.
enum class FormatLength { None, Char, Short, Long, LongLong, LongDouble, Size, Real32, Real64 };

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
    // Arrays and binary conversions: how many elements, given or from an argument (output: a
    // ViInt32 by value; input: a ViInt32* holding the capacity, given back as the count stored).
    bool array = false;
    long count = -1;
    bool countFromArgument = false;
    bool littleEndian = false;  // '!ol'; '!ob', big-endian, is the default
    // Output '@': the number as IEEE 488.2 writes it, '1' '2' '3' for NR1 (integer), NR2 (fixed
    // point), NR3 (exponent), 'H' 'Q' 'B' for #H, #Q, #B (an integer in base 16, 8, 2).
    char numericForm = 0;
    // The members of a %[set], between the '[' (and '^') and the closing ']'.
    std::string_view set;
    bool setNegated = false;
};

// Parses the directive whose '%' is at `f` (and is not "%%") and moves `f` past it. VI_SUCCESS,
// VI_ERROR_INV_FMT for a malformed directive, one the direction does not have or one whose
// modifiers do not fit its conversion (an array or block without a count, %b with a length
// it has no element for, '@' on anything but a decimal integer or a real).
ViStatus parseDirective(const char*& f, FormatDirection direction, Directive& d);

// The length modifier as C writes it ("", "hh", "l", ...).
const char* lengthText(FormatLength length);

// The conversions that take a real number.
constexpr bool isRealConversion(char c) {
    return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' ||
           c == 'A';
}
// The conversions that move binary elements: %b and %B blocks, %y raw.
constexpr bool isBinaryConversion(char c) { return c == 'b' || c == 'B' || c == 'y'; }
// The input conversions that store text.
constexpr bool isTextConversion(char c) {
    return c == 's' || c == 'c' || c == 't' || c == 'T' || c == '[';
}

}  // namespace visa
