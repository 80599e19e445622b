// The three readers of whole numbers side by side: where they differ, the
// difference is the one the readers promise; and no locale changes them.
#include "console/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <string>

#include "support.h"

namespace kivo {
namespace {

struct Readings {
  std::string Text;
  long long Typed, Record, Error;
};

// The record item is given the fraction mark its tokenizer would set: for
// ".", "E", "e", "D" or "d" in an item that does not begin with "&" (D is
// stored as E).
long long AsRecordItem(std::string text) {
  const bool fraction = text.find('&') == std::string::npos && text.find_first_of(".EeDd") != std::string::npos;
  for (char& c : text) {
    if (fraction && (c == 'D' || c == 'd')) c = c == 'D' ? 'E' : 'e';
  }
  return RecordItemNumber(text, fraction);
}

const Readings kReadings[] = {
    // A radix letter after "&" reads that radix, except for "#ERROR".
    {"&H1F", 31, 31, 0},
    {"&b101", 5, 5, 0},
    // After "&" and any other byte a record item reads the rest in base 8;
    // a typed number is no number at all; "#ERROR" takes the octal digit.
    {"&17", 0, 15, 1},
    {"&8", 0, 0, 0},
    // Fractions round to even; only "#ERROR" reads no exponent.
    {"2.5", 2, 2, 2},
    {"-3.5", -4, -4, -4},
    {".5", 0, 0, 0},
    {"1D2", 100, 100, 1},
    {"15E-1", 2, 2, 15},
    {"12abc", 12, 12, 12},
    {"-", 0, 0, 0},
    // The ends of the range are exact, and beyond them the nearer end holds.
    {"9223372036854775807", LLONG_MAX, LLONG_MAX, LLONG_MAX},
    {"-9223372036854775808", LLONG_MIN, LLONG_MIN, LLONG_MIN},
    {"-99999999999999999999", LLONG_MIN, LLONG_MIN, LLONG_MIN},
    {"-1E30", LLONG_MIN, LLONG_MIN, -1},
    {"1E400", LLONG_MAX, LLONG_MAX, 1},
    {"&HFFFFFFFFFFFFFFFFF", LLONG_MAX, LLONG_MAX, 0},
    // A fraction goes through the nearest double first: 2^53 + 1 has none.
    {"9007199254740993.0", 9007199254740992LL, 9007199254740992LL, 9007199254740992LL},
};

TEST(Numbers, TheThreeReadersDifferOnlyWhereTheyPromiseTo) {
  for (const Readings& r : kReadings) {
    EXPECT_EQ(TypedItemNumber(r.Text), r.Typed) << r.Text;
    EXPECT_EQ(AsRecordItem(r.Text), r.Record) << r.Text;
    EXPECT_EQ(ErrorArgumentNumber(r.Text), r.Error) << r.Text;
  }
}

// The terminal front-end adopts the user's locale. One with a decimal comma
// must not make "3.5" read as 3 (a C library parse stops at the ".").
class DecimalCommaLocale : public support::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    std::ofstream(folder_ / "comma.src") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    const std::string build = "localedef -c -i " + (folder_ / "comma.src").string() + " " +
                              (folder_ / "comma").string() + " >/dev/null 2>&1";
    (void)std::system(build.c_str());   // warns, and fails, about the categories it leaves out
    setenv("LOCPATH", folder_.c_str(), 1);
    if (std::setlocale(LC_NUMERIC, "comma") == nullptr) GTEST_SKIP() << "localedef could not build a locale";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  void TearDown() override {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    ScratchFolderTest::TearDown();
  }
};

TEST_F(DecimalCommaLocale, ChangesNoReading) {
  for (const Readings& r : kReadings) {
    EXPECT_EQ(TypedItemNumber(r.Text), r.Typed) << r.Text;
    EXPECT_EQ(AsRecordItem(r.Text), r.Record) << r.Text;
    EXPECT_EQ(ErrorArgumentNumber(r.Text), r.Error) << r.Text;
  }
  EXPECT_EQ(TypedItemNumber("3.5"), 4);
  EXPECT_EQ(TypedItemNumber("3,5"), 3);
}

}  // namespace
}  // namespace kivo
