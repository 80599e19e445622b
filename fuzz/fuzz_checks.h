// The checks behind the fuzz targets. Each takes arbitrary bytes, drives one
// piece of the program that reads outside input, and compares what it did
// with a plain model of the same rules written here. A failed check throws
// CheckFailure: under libFuzzer that ends the run as a crash with the
// message; the regression test replays saved inputs through the same checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kivo::fuzz {

struct CheckFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The most words a reply may hold before the walk is cut off.
constexpr int kWalkBound = 200;

// The record layer's item reader: the bytes as a file, read as a mix of text
// and integer items (chosen by the first byte) until the end of the data.
void CheckTokenizer(const std::uint8_t* data, std::size_t size);

// The bytes loaded as a vocabulary file over a small vocabulary; then many
// replies composed from what was loaded; then (for half of the inputs) a
// save and a second load, which must give back every row, each cell as the
// save wrote it; then lines learned on top and more replies.
void CheckVocabularyFile(const std::uint8_t* data, std::size_t size);

// The bytes (after one control byte) split into lines, each learned as a
// typed line; then replies, and (by the control byte) a save and load.
void CheckLearner(const std::uint8_t* data, std::size_t size);

// The bytes as a window, a prompt and a stream of key presses for ReadLine
// and ReadNumber, with the screen checked against the edited line whenever
// the editor waits for a key.
void CheckLineInput(const std::uint8_t* data, std::size_t size);

}  // namespace kivo::fuzz
