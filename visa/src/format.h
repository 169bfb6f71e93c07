// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The format engine of viPrintf, viScanf and viQueryf (and their V and S forms). It knows nothing
// of sessions: the scanner reads from a ScanInput and the printer writes to a PrintOutput.
//
// Conversions, as in C with the VISA rules on top:
//   output  %d %i %u %o %x %X %f %F %e %E %g %G %a %A %c %s %n %%, flags - + space 0 #, width and
//           precision (digits or *), length hh h l ll L z; '@1' '@2' '@3' write a decimal
//           integer or real as IEEE 488.2 NR1, NR2 or NR3, '@H' '@Q' '@B' its integer part as #H,
//           #Q or #B. A line feed written by the format itself (not one in an argument) ends the
//           message: it is sent with END.
//   input   %d %i %u %o %x %X take integers, %f %e %g %E %G %a take reals (an integer target
//           takes IEEE 488.2 NRf, rounded half away from zero; any target takes #H, #Q, #B);
//           %s a word, %c characters (white space not skipped, no NUL), %t everything through
//           the byte carrying END, %T everything through the first line feed, %[set] the
//           characters of a set, %n the count of bytes taken so far. '*' assigns nothing; '#'
//           takes an int* size first (the buffer's size in, the count stored out). For %s %t %T
//           %[ a width or '#' size is the size of the buffer including its NUL, and the rest of
//           the field is read and dropped.
//   both    ',' makes a numeric conversion an array of count elements written and read between
//           commas (%,5d %,*lf out, %,#lf in). %b is an IEEE 488.2 definite block (#<n><len>
//           <data>), %B an indefinite one (#0<data>, closed by a line feed with END; input reads
//           either form for both), %y the raw elements; their width ('*' out, '#' in) counts
//           elements of 8 bits, or 16 (h), 32 (l), 64 (ll), float (z), double (Z) bits, in the
//           byte order !ob (big-endian, the default) or !ol. A count bounds every store.

#include <visa.h>

#include <cstdarg>
#include <cstddef>
#include <string_view>

namespace visa {

// A va_list that the printer and then the scanner walk in turn (viQueryf).
struct VaArgs {
    va_list list;
};

// Returned by ScanInput::peek when a string given to viSScanf has no more bytes.
constexpr ViStatus kInputExhausted = 1;

class ScanInput {
  public:
    virtual ~ScanInput() = default;
    // The next byte, fetched from the device if none is buffered: VI_SUCCESS, kInputExhausted,
    // or the error of the fetch (VI_ERROR_TMO, ...).
    virtual ViStatus peek(char& c) = 0;
    // Consumes the byte peek gave; true when it ends the message (it carried END, or it is the
    // termination character and that is enabled).
    virtual bool advance() = 0;

    // Bytes that are buffered already and that the scanner may take in one step: from the next
    // byte on, none of them ending the message. May be empty at any time (nothing buffered, the
    // next byte ends the message, or the input offers no such view); peek and advance then serve.
    // A number or white space is taken from it without a call per byte.
    std::string_view plainBytes() const {
        return {plainNext_, static_cast<std::size_t>(plainEnd_ - plainNext_)};
    }
    // Consumes the first `count` of the plain bytes.
    void skipPlain(std::size_t count) { plainNext_ += count; }

  protected:
    // The input offers [begin, end) as plain bytes. An input that does sets them whenever its
    // buffered bytes change (before a scan, after peek and advance), and settles the plain bytes
    // the scanner consumed (up to plainNext()) before it looks at its buffer again; skipPlain
    // itself costs a step of a pointer.
    void setPlain(const char* begin, const char* end) {
        plainNext_ = begin;
        plainEnd_ = end;
    }
    const char* plainNext() const { return plainNext_; }

  private:
    const char* plainNext_ = nullptr;
    const char* plainEnd_ = nullptr;
};

class PrintOutput {
  public:
    virtual ~PrintOutput() = default;
    virtual ViStatus put(std::string_view bytes) = 0;
    // The format asked for the message to end here.
    virtual ViStatus endOfMessage() = 0;
};

// VI_SUCCESS, the input's error, VI_ERROR_INV_FMT for a bad format,
// VI_ERROR_USER_BUF for a null argument. `dataMismatch` tells a VI_ERROR_INV_FMT that came from
// input not matching the format (no number where one was asked, a literal that differs).
ViStatus scanFormatted(ScanInput& in, const char* format, VaArgs& args, bool& dataMismatch);

// The scan of `format` over `plain`, bytes buffered already of which none ends the message, when
// the scan can be done there whole without waiting or looking further: a reading list's
// "%lg%c" with the number and the byte after it inside `plain`. True then, with the scan's
// status (VI_SUCCESS or VI_ERROR_USER_BUF) and the count of bytes it took, which the caller
// consumes; false, with nothing stored, when scanFormatted has to do it.
bool scanPlain(std::string_view plain, const char* format, VaArgs& args, ViStatus& status,
               std::size_t& taken);

ViStatus printFormatted(PrintOutput& out, const char* format, VaArgs& args);

}  // namespace visa
