// Random numbers for replies, the seconds counter and the time stamp texts.
#include "console/random_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kivo {

namespace {

// The classic C-runtime generator, kept here rather than calling the C
// library's rand so that replies are the same on every platform and run.
constexpr std::uint32_t kStartState = 1;
std::uint32_t generatorState = kStartState;
double lastValue = 0;

int NextRaw() {
  generatorState = generatorState * 214013u + 2531011u;   // wraps mod 2^32
  return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}

// The current local calendar time, read once per call.
std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

double Random(double x) {
  if (x != 0) lastValue = NextRaw() * (1.0 / 32768.0);
  return lastValue;
}

void ResetRandom() {
  generatorState = kStartState;
  lastValue = 0;
}

std::uint32_t RandomState() { return generatorState; }

void SetRandomState(std::uint32_t state) { generatorState = state; }

double Timer() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string TimeTextOf(const std::tm& local) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string DateTextOf(const std::tm& local) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

std::string TimeText() { return TimeTextOf(LocalNow()); }

std::string DateText() { return DateTextOf(LocalNow()); }

}  // namespace kivo
