// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "set_and_verify.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "main_panel_display.h"
#include "settings_refresh.h"

namespace {

// Compares a setting with its read-back and words the message when they differ, and picks legal
// values for settings that move in steps. Whole numbers are compared directly; reals go through
// realsMatch and, on a mismatch, through formatApart before showMismatch puts up the box. The two
// refresh functions query the instrument again and redraw from the record.
constexpr int kMismatchTextSize = 512;

bool realsMatch(const ReadBackCheck& check, double set, double queried) {
    if (check.comparison == Comparison::Within) {
        // Both ends count as a match.
        return set - check.tolerance <= queried && queried <= set + check.tolerance;
    }
    return set == queried;
}

constexpr int kRealTextSize = 40;
// Six decimals, as the fields show them, unless they look the same; the shortest precision
// that tells the two apart then, up to the digits that tell any two doubles apart.
void formatApart(double set, double queried, char (&setText)[kRealTextSize],
                 char (&queriedText)[kRealTextSize]) {
    std::snprintf(setText, sizeof setText, "%f", set);
    std::snprintf(queriedText, sizeof queriedText, "%f", queried);
    // For 1 and 1.00000001 the six decimals agree, as do 7 and 8 digits; 9 digits give "1" and
    // "1.00000001", and the loop ends.
    for (int digits = 7; digits <= 17 && std::strcmp(setText, queriedText) == 0; ++digits) {
        std::snprintf(setText, sizeof setText, "%.*g", digits, set);
        std::snprintf(queriedText, sizeof queriedText, "%.*g", digits, queried);
    }
}

}  // namespace

void showMismatch(const char* title, const char* format, ...) {
    char text[kMismatchTextSize];
    va_list arguments;
    va_start(arguments, format);
    // A text longer than the buffer is cut to 511 characters and still ends in a null.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    MessagePopup(title, text);
}

void checkWholeNumber(const ReadBackCheck& check, int set, int queried) {
    if (set != queried) showMismatch(check.title, check.mismatchText, set, queried);
}

void checkReal(const ReadBackCheck& check, double set, double queried) {
    if (realsMatch(check, set, queried)) return;
    char setText[kRealTextSize];
    char queriedText[kRealTextSize];
    formatApart(set, queried, setText, queriedText);
    showMismatch(check.title, check.mismatchText, setText, queriedText);
}

double chooseLegalValue(double requested, double present, std::span<const double> legal) {
    if (legal.empty()) return requested;
    auto distance = [](double a, double b) { return std::fabs(a - b); };
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < legal.size(); ++i) {
        // The strict comparison lets the lower value win a tie.
        if (distance(legal[i], requested) < distance(legal[nearest], requested)) nearest = i;
    }
    const bool atPresent = distance(legal[nearest], present) <= 1e-9 * std::fabs(present);
    // With 1, 10 and 100 legal and 10 present, a request of 11 is nearest to 10 and so moves on to
    // 100. At the end of the list there is no next value: 101 with 100 present stays at 100.
    if (atPresent && requested > present && nearest + 1 < legal.size()) return legal[nearest + 1];
    if (atPresent && requested < present && nearest > 0) return legal[nearest - 1];
    return legal[nearest];
}

void snapControlToLegal(int panel, int control, double present, std::span<const double> legal) {
    double requested = 0.0;
    if (GetCtrlVal(panel, control, &requested) < 0) return;
    SetCtrlVal(panel, control, chooseLegalValue(requested, present, legal));
}

void refreshMain(UutRecord& uut) {
    queryDMM(&uut);
    updatePanel(1);
}

void refreshCalc(UutRecord& uut) {
    queryDMMcalc(&uut);
    updateCalcDisplay();
}
