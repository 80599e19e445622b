#include "console/numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace kivo {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t CountDigits(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - from;
}

std::string_view SkipBlanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  return text.substr(start);
}

long long Saturate(unsigned long long magnitude, bool negative) {
  constexpr auto kMostPositive = static_cast<unsigned long long>(LLONG_MAX);
  if (magnitude > kMostPositive) return negative ? LLONG_MIN : LLONG_MAX;
  const auto value = static_cast<long long>(magnitude);
  return negative ? -value : value;
}

// The digits of `radix` at the start of `text`, up to the first byte that
// is not one.
long long RadixDigits(std::string_view text, int radix, bool negative = false) {
  unsigned long long magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, radix);
  (void)end;
  if (error == std::errc::result_out_of_range) magnitude = ULLONG_MAX;
  return Saturate(magnitude, negative);
}

// An optional sign, then decimal digits.
long long SignedDecimal(std::string_view text) {
  const bool signed_ = !text.empty() && (text[0] == '+' || text[0] == '-');
  return signed_ ? RadixDigits(text.substr(1), 10, text[0] == '-') : RadixDigits(text, 10);
}

int RadixOfLetter(char letter) {
  switch (letter) {
    case 'H': case 'h': return 16;
    case 'O': case 'o': return 8;
    case 'B': case 'b': return 2;
    default: return 0;
  }
}

// Digits with an optional "." (at least one digit in all) and exponent, as
// the "C" locale writes them, to the nearest double. A stream with the
// classic locale reads them whatever locale the program runs in; unlike a
// floating-point from_chars it is there in every standard library the
// program is built with. Fractions are rare in the inputs, so its cost does
// not matter.
double NearestDouble(const std::string& decimal) {
  std::istringstream stream(decimal);
  stream.imbue(std::locale::classic());
  double value = 0;
  stream >> value;   // a number too large for a double reads as the largest one
  return value;
}

// The longest decimal number at the start of `text`: optional sign, digits,
// optional "." and digits, and after one of `exponentMarks` an optional sign
// and digits. Rounded to the nearest double, then to the nearest whole
// number, halves to even.
long long RoundedDecimal(std::string_view text, std::string_view exponentMarks) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
  const std::size_t start = i;
  std::size_t digits = CountDigits(text, i);
  i += digits;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = CountDigits(text, i + 1);
    digits += fraction;
    i += 1 + fraction;
  }
  if (digits == 0) return 0;
  // A leading "0" gives ".5" a digit before the point.
  std::string decimal = "0" + std::string(text.substr(start, i - start));
  if (i < text.size() && exponentMarks.find(text[i]) != std::string_view::npos) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (const std::size_t exponent = CountDigits(text, j); exponent > 0) {
      decimal += 'e';
      decimal += text.substr(i + 1, j + exponent - (i + 1));
    }
  }
  double value = std::nearbyint(NearestDouble(decimal));   // the default rounding: halves to even
  if (negative) value = -value;
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (value >= kTwoTo63) return LLONG_MAX;
  if (value <= -kTwoTo63) return LLONG_MIN;
  return static_cast<long long>(value);
}

}  // namespace

long long TypedItemNumber(std::string_view item) {
  if (item.size() >= 2 && item[0] == '&' && RadixOfLetter(item[1]) != 0) {
    return RadixDigits(item.substr(2), RadixOfLetter(item[1]));
  }
  if (item.find_first_of(".EeDd") != std::string_view::npos) return RoundedDecimal(item, "EeDd");
  return SignedDecimal(item);
}

long long RecordItemNumber(std::string_view item, bool fraction) {
  item = SkipBlanks(item);
  if (fraction) return RoundedDecimal(item, "Ee");
  if (item.size() >= 2 && item[0] == '&') {
    const int radix = RadixOfLetter(item[1]);
    return radix != 0 ? RadixDigits(item.substr(2), radix) : RadixDigits(item.substr(1), 8);
  }
  return SignedDecimal(item);
}

long long ErrorArgumentNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  text.remove_prefix(start);
  if (!text.empty() && text[0] == '&') {
    const char next = text.size() > 1 ? text[1] : '\0';
    return next >= '0' && next <= '7' ? next - '0' : 0;
  }
  return RoundedDecimal(text, "");
}

}  // namespace kivo
