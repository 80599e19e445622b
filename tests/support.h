// Helpers that several tests share: scratch folders and their files, saved
// vocabularies without their time stamp, the screen's rows as text, and the
// fixtures of whole screens.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/text_screen.h"

namespace kivo::support {

inline const std::string kGreeting = " KIVO : Hi There!, type #QUIT to EXIT or #? for HELP";

// ---- Scratch folders and files

// A fresh empty folder under the system's temporary folder; empty when none
// can be made.
inline std::filesystem::path MakeScratchFolder(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "_XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Removes a scratch folder and everything in it, also after a test took
// away its own write permission.
inline void RemoveScratchFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(folder, ignored);
}

// A test with a fresh scratch folder of its own, `folder_`, removed with
// everything in it afterwards. A fixture that prepares more calls this
// SetUp first.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("kivo_test");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { RemoveScratchFolder(folder_); }

  std::filesystem::path folder_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, sorted: to see that a save left no temporary.
inline std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A saved vocabulary without its stamp line (the time and date differ from
// run to run), after checking the stamp's form.
inline std::string Body(const std::string& saved) {
  static const std::regex stamp("\r\n[0-2][0-9]:[0-5][0-9]:[0-5][0-9]      [01][0-9]-[0-3][0-9]-[0-9]{4}\r\n$");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(saved, match, stamp)) << "no stamp line in " << saved;
  return match.empty() ? saved : saved.substr(0, static_cast<std::size_t>(match.position(0)));
}

// ---- The screen as text

// The 80 glyph bytes of one row (1-25) of a page.
inline std::string RowText(const Page& page, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += static_cast<char>(page.At(row, column).Glyph);
  return text;
}

// A row that starts with `start` and is blank after it.
inline std::string RowOf(const std::string& start) { return start + std::string(kScreenColumns - start.size(), ' '); }

// A row inside the double frame: `side`, the text, blanks up to column 79,
// `side` again. The side is one byte on a page and UTF-8 in a headless dump.
inline std::string Framed(const std::string& text, const std::string& side = "\xBA") {
  return side + text + std::string(78 - std::min<std::size_t>(text.size(), 78), ' ') + side;
}

// A whole screen as the headless front-end prints it, from tests/data/screens.
inline std::vector<std::string> ScreenFixture(const std::string& name) {
  std::ifstream in(std::string(KIVO_TEST_DATA) + "/screens/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kivo::support
