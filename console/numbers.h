// Whole numbers read from text. Three inputs read them, each in the way its
// users rely on, all on one core (digits of a radix, a signed decimal
// integer, a rounded decimal fraction) that ignores the C locale: a
// decimal comma in the user's locale changes nothing.
//
// Where the three differ, the difference is deliberate:
//
//   text        typed number   record item   #ERROR argument
//   "&H1F"      31             31            0
//   "&17"       0              15            1
//   "&8"        0              0             0
//   "1D2"       100            100 (1)       1
//   "3.5"       4              4 (2)         4
//
//   (1) the record tokenizer stores D as E and marks the item a fraction.
//   (2) only when the tokenizer marked the item a fraction; it does so for
//       ".", "E", "e", "D" and "d" outside items that begin with "&".
//
// A typed number reads "&" only before a radix letter (H, O, B); a record
// item reads the rest after any other byte in base 8, so files that write
// "&17" keep meaning 15. "#ERROR" reads two characters, where "&" and an
// octal digit give that digit.
//
// All of them round a fraction as the double nearest to the decimal text
// (what C's strtod gives in the "C" locale), then to the nearest whole
// number with halves to the even one; and a number beyond the range of
// long long gives the nearer end of the range: LLONG_MAX, or LLONG_MIN for
// a negative one.
#pragma once

#include <string_view>

namespace kivo {

// The first item of a typed line, without its leading blanks (ReadNumber):
// "&" and a radix letter read that radix; an item holding ".", "E", "e", "D"
// or "d" is a decimal fraction with D or E before the exponent; anything
// else is a decimal integer with an optional sign. No digits give 0.
long long TypedItemNumber(std::string_view item);

// An integer item of a record file; `fraction` is the tokenizer's mark.
// Leading blanks and tabs are skipped.
long long RecordItemNumber(std::string_view item, bool fraction);

// The two characters after "#ERROR ": leading blanks skipped, then a
// decimal number without exponent, rounded; "&" and an octal digit give
// that digit, "&" and anything else 0.
long long ErrorArgumentNumber(std::string_view text);

}  // namespace kivo
