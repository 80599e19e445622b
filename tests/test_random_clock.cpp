// The reply generator's numbers and the clock texts.
#include "console/random_clock.h"

#include <gtest/gtest.h>

#include <regex>

namespace kivo {
namespace {

// Each expected value is a raw 15-bit draw divided by 32768, e.g. 41 gives about 0.00125; dividing
// by a power of two is exact in double, so EXPECT_EQ can compare exactly.
TEST(Random, FirstValuesFollowTheClassicGenerator) {
  ResetRandom();
  for (int raw : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}) {
    EXPECT_EQ(Random(1), raw / 32768.0);
  }
}

// Random(0) gives back the last value without drawing, and 0.0 before any draw.
TEST(Random, ZeroRepeatsTheLastValueAndDrawsNothing) {
  ResetRandom();
  EXPECT_EQ(Random(0), 0.0);   // nothing drawn yet
  double first = Random(1);
  double second = Random(1);
  EXPECT_NE(first, second);
  EXPECT_EQ(Random(0), second);
  EXPECT_EQ(Random(0), second);
  // 6334 is the third raw value of the sequence above, so the two Random(0) calls did not use up a
  // draw.
  EXPECT_EQ(Random(1), 6334 / 32768.0);   // the zeros did not advance it
}

TEST(Random, ValuesStayBelowOneOverALongRun) {
  ResetRandom();
  bool sawZero = false;
  // 200000 draws is many more than the 32768 possible raw values, so a 0 is expected to come up.
  for (int i = 0; i < 200000; ++i) {
    double value = Random(1);
    ASSERT_GE(value, 0.0);
    ASSERT_LT(value, 1.0);
    sawZero = sawZero || value == 0.0;
  }
  EXPECT_TRUE(sawZero);   // every 15-bit value comes up, 0 included
}

TEST(Random, ResetStartsTheSameSequenceAgain) {
  ResetRandom();
  double a = Random(1), b = Random(1);
  Random(1);
  ResetRandom();
  EXPECT_EQ(Random(0), 0.0);
  EXPECT_EQ(Random(1), a);
  EXPECT_EQ(Random(1), b);
}

TEST(Timer, ReadingsDoNotGoBackwards) {
  double before = Timer();
  volatile double sink = 0;
  // The volatile sink keeps the loop from being removed, so some time passes between the two
  // readings.
  for (int i = 0; i < 100000; ++i) sink = sink + i;
  double after = Timer();
  EXPECT_GT(after, before);
  EXPECT_LT(after - before, 5.0);
}

TEST(ClockTexts, FormatFixedTimes) {
  std::tm morning{};
  morning.tm_hour = 9;
  morning.tm_min = 5;
  morning.tm_sec = 3;
  morning.tm_mon = 2;   // March
  morning.tm_mday = 7;
  morning.tm_year = 2024 - 1900;
  EXPECT_EQ(TimeTextOf(morning), "09:05:03");
  // The date is month-day-year and tm_mon counts from zero, so tm_mon = 2 prints as 03.
  EXPECT_EQ(DateTextOf(morning), "03-07-2024");

  std::tm night{};
  night.tm_hour = 23;
  night.tm_min = 59;
  night.tm_sec = 58;
  night.tm_mon = 11;
  night.tm_mday = 31;
  night.tm_year = 1999 - 1900;
  EXPECT_EQ(TimeTextOf(night), "23:59:58");
  EXPECT_EQ(DateTextOf(night), "12-31-1999");
}

TEST(ClockTexts, CurrentTimeAndDateHaveTheirShapes) {
  EXPECT_TRUE(std::regex_match(TimeText(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")));
  EXPECT_TRUE(std::regex_match(DateText(), std::regex("[01][0-9]-[0-3][0-9]-[0-9]{4}")));
}

}  // namespace
}  // namespace kivo
