// Random numbers for replies, the seconds counter and the time stamp texts.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace kivo {

// The next value of the 15-bit generator times 1/32768 (0 <= value < 1);
// Random(0) repeats the last value (0 before the first draw).
double Random(double x = 1);
// Puts the generator back to its state at start-up (for tests).
void ResetRandom();
// The generator's state, to replay a stretch of draws (benchmarks, tests).
std::uint32_t RandomState();
void SetRandomState(std::uint32_t state);

// Seconds from a monotonic counter; only differences mean anything.
double Timer();
// Local time "HH:MM:SS" and local date "MM-DD-YYYY".
std::string TimeText();
std::string DateText();

// The two texts for a given broken-down local time (TimeText and DateText
// apply them to the current time).
std::string TimeTextOf(const std::tm& local);
std::string DateTextOf(const std::tm& local);

}  // namespace kivo
