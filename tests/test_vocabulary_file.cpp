// The vocabulary file: the exact bytes of a save, loading in place, and
// files that must not damage the vocabulary in memory.
#include "storage/vocabulary_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/error_numbers.h"
#include "support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

const std::string kTime = "09:30:00";
const std::string kDate = "12-31-1999";
const std::string kStamp = "\r\n09:30:00      12-31-1999\r\n";

// Sets one row, and the rows in use up to it, as loading a file would.
void SetRow(VocabularyTable& table, int row, std::string word, std::string start, std::string links, std::string end) {
  table.ReplaceRows(std::max(row, table.Count()), [&](int filled, WordRow& cells) {
    if (filled == row) cells = WordRow{word, start, links, end};
  });
}

class VocabularyFileTest : public support::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    path_ = (folder_ / "BRAIN.KV").string();
  }

  std::string Save(const VocabularyTable& words, const VocabularyTable& questions, int* rowsSeen = nullptr) {
    RecordFile file;
    file.Open(path_, FileMode::Output);
    WriteVocabulary(file, words, questions, kTime, kDate, [&] {
      if (rowsSeen) ++*rowsSeen;
    });
    file.Close();
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Loads `bytes`; returns the error raised (0 for none).
  int Load(const std::string& bytes, VocabularyTable& words, VocabularyTable& questions, int* rowsSeen = nullptr) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    RecordFile file;
    file.Open(path_, FileMode::Input);
    try {
      ReadVocabulary(file, words, questions, [&] {
        if (rowsSeen) ++*rowsSeen;
      });
    } catch (const RaisedError& error) {
      return error.Number;
    }
    return 0;
  }

  std::string path_;
  VocabularyTable words_{kWordCapacity};
  VocabularyTable questions_{kQuestionWordCapacity};
};

void ExpectSameRows(const VocabularyTable& a, const VocabularyTable& b) {
  ASSERT_EQ(a.Count(), b.Count());
  for (int row = 1; row <= a.Capacity(); ++row) {
    EXPECT_EQ(a.Row(row).Word, b.Row(row).Word) << "row " << row;
    EXPECT_EQ(a.Row(row).Start, b.Row(row).Start) << "row " << row;
    EXPECT_EQ(a.Row(row).Links, b.Row(row).Links) << "row " << row;
    EXPECT_EQ(a.Row(row).End, b.Row(row).End) << "row " << row;
  }
}

TEST_F(VocabularyFileTest, SavedFilesAreExactBytes) {
  // Empty vocabulary.
  EXPECT_EQ(Save(words_, questions_), "0,0\r\n" + kStamp);

  // One word, HI: exactly the 50 bytes of the exchange format.
  SetRow(words_, 1, "HI", "1", "", "1");
  std::string one = Save(words_, questions_);
  const unsigned char expected[] = {0x31, 0x2C, 0x30, 0x0D, 0x0A, 0x22, 0x48, 0x49, 0x22, 0x2C, 0x22, 0x31, 0x22,
                                    0x2C, 0x22, 0x22, 0x2C, 0x22, 0x31, 0x22, 0x0D, 0x0A, 0x0D, 0x0A, 0x30, 0x39,
                                    0x3A, 0x33, 0x30, 0x3A, 0x30, 0x30, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x31,
                                    0x32, 0x2D, 0x33, 0x31, 0x2D, 0x31, 0x39, 0x39, 0x39, 0x0D, 0x0A};
  EXPECT_EQ(one, std::string(reinterpret_cast<const char*>(expected), sizeof expected));

  // HELLO THERE. and WHO ARE YOU?: links are rows of their own table.
  SetRow(words_, 1, "HELLO", "1", "2|", "0");
  SetRow(words_, 2, "THERE", "0", "", "1");
  SetRow(questions_, 1, "WHO", "1", "2|", "0");
  SetRow(questions_, 2, "ARE", "0", "3|", "0");
  SetRow(questions_, 3, "YOU", "0", "", "1");
  int rows = 0;
  EXPECT_EQ(Save(words_, questions_, &rows),
            "2,3\r\n"
            "\"HELLO\",\"1\",\"2|\",\"0\"\r\n"
            "\"THERE\",\"0\",\"\",\"1\"\r\n"
            "\"WHO\",\"1\",\"2|\",\"0\"\r\n"
            "\"ARE\",\"0\",\"3|\",\"0\"\r\n"
            "\"YOU\",\"0\",\"\",\"1\"\r\n" +
                kStamp);
  EXPECT_EQ(rows, 5);
}

TEST_F(VocabularyFileTest, AFullVocabularyWithOddWordsSurvivesSaveAndLoad) {
  const std::vector<std::string> odd = {"", "TWO WORDS", " LEADING", "TRAILING ", "A|B", "12|", "007", "&H1F",
                                        "1.5E3", "COMMA,INSIDE", "\x01\x7F\xFF", "#QUIT", "TAB\tIN", "  "};
  for (int row = 1; row <= kWordCapacity; ++row) {
    std::string word = row <= static_cast<int>(odd.size()) ? odd[row - 1] : "W" + std::to_string(row);
    std::string links = std::to_string(row) + "|" + std::to_string(kWordCapacity + 1 - row) + "|";   // itself first
    SetRow(words_, row, word, row % 2 ? "1" : "0", row % 7 ? links : "", row % 3 ? "0" : "1");
  }
  for (int row = 1; row <= kQuestionWordCapacity; ++row) {
    SetRow(questions_, row, "Q" + std::to_string(row), "1", std::to_string(row) + "|", "1");
  }
  Save(words_, questions_);

  VocabularyTable words(kWordCapacity), questions(kQuestionWordCapacity);
  SetRow(words, 1, "STALE", "0", "", "0");
  int rows = 0;
  std::ifstream in(path_, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(Load(bytes, words, questions, &rows), 0);
  EXPECT_EQ(rows, kWordCapacity + kQuestionWordCapacity);
  ExpectSameRows(words, words_);
  ExpectSameRows(questions, questions_);
  // The loaded rows are found by the store's lookup.
  EXPECT_EQ(words.Find("W500"), 500);
  EXPECT_EQ(words.Find("TWO WORDS"), 2);
  EXPECT_EQ(words.Find("STALE"), 0);
  EXPECT_EQ(questions.Find("Q500"), 500);
}

TEST_F(VocabularyFileTest, LoadingFillsRowsInPlace) {
  for (int row = 1; row <= 5; ++row) SetRow(words_, row, "OLD" + std::to_string(row), "1", "1|", "1");
  SetRow(questions_, 1, "OLDQ", "1", "", "1");

  // Fewer rows: the counts drop, rows above keep their old cells.
  ASSERT_EQ(Load("2,0\r\n\"A\",\"1\",\"\",\"0\"\r\n\"B\",\"0\",\"1|\",\"1\"\r\n" + kStamp, words_, questions_), 0);
  EXPECT_EQ(words_.Count(), 2);
  EXPECT_EQ(questions_.Count(), 0);
  EXPECT_EQ(words_.Row(2).Links, "1|");
  EXPECT_EQ(words_.Row(3).Word, "OLD3");
  EXPECT_EQ(questions_.Row(1).Word, "OLDQ");
  EXPECT_EQ(words_.Find("OLD3"), 0);   // outside the rows in use
  EXPECT_EQ(words_.Find("B"), 2);
}

TEST_F(VocabularyFileTest, OddFilesLoadAsTheItemStreamSays) {
  // The header says 3 words but two follow: every later cell shifts.
  ASSERT_EQ(Load("3,1\r\n\"A\",\"1\",\"\",\"1\"\r\n\"B\",\"1\",\"\",\"1\"\r\n\"Q\",\"1\",\"\",\"1\"\r\n", words_,
                 questions_),
            0);
  EXPECT_EQ(words_.Row(3).Word, "Q");
  EXPECT_EQ(questions_.Row(1).Word, "");   // past the end: empty cells

  // Items are what matter, not lines.
  ASSERT_EQ(Load("1,0,\"X\",\"1\"\r\n\"2|\"\r\n\"0\"", words_, questions_), 0);
  EXPECT_EQ(words_.Row(1).Links, "2|");
  EXPECT_EQ(words_.Row(1).End, "0");

  // Plain text: the counts read as 0, no rows.
  ASSERT_EQ(Load("Hello there, how are you?\r\nFine.\r\n", words_, questions_), 0);
  EXPECT_EQ(words_.Count(), 0);
  EXPECT_EQ(questions_.Count(), 0);

  // Truncated in the middle of a row; NUL bytes are kept, 0x1A ends the data.
  const char truncated[] = "2,0\r\n\"A\0B\",\"1\",\"3|\",\"1\"\r\n\"C\",\"0\x1A\",\"x\"";
  ASSERT_EQ(Load(std::string(truncated, sizeof truncated - 1), words_, questions_), 0);
  EXPECT_EQ(words_.Row(1).Word, std::string("A\0B", 3));
  EXPECT_EQ(words_.Row(2).Start, "0");
  EXPECT_EQ(words_.Row(2).Links, "");
  EXPECT_EQ(words_.Row(2).End, "");

  // Links that point nowhere are stored as read.
  ASSERT_EQ(Load("4,0\r\n\"A\",\"1\",\"0|\",\"1\"\r\n\"B\",\"1\",\"99999|\",\"1\"\r\n\"C\",\"1\",\"abc|\",\"1\"\r\n"
                 "\"D\",\"1\",\"7\",\"1\"\r\n",
                 words_, questions_),
            0);
  EXPECT_EQ(words_.Row(2).Links, "99999|");
  EXPECT_EQ(words_.Row(4).Links, "7");
}

TEST_F(VocabularyFileTest, CountsTheTablesCannotHoldChangeNothing) {
  SetRow(words_, 1, "KEEP", "1", "1|", "1");
  SetRow(questions_, 1, "ME", "1", "", "1");
  const VocabularyTable wordsBefore = words_, questionsBefore = questions_;

  for (const char* header : {"99999,0", "-5,0", "0,-5", "1001,0", "0,501", "1,99999", "&HFFFFFFFF,0", "1E30,1"}) {
    int rows = 0;
    EXPECT_EQ(Load(std::string(header) + "\r\n\"X\",\"1\",\"\",\"1\"\r\n", words_, questions_, &rows),
              kErrorSubscriptOutOfRange)
        << header;
    EXPECT_EQ(rows, 0) << header;
    ExpectSameRows(words_, wordsBefore);
    ExpectSameRows(questions_, questionsBefore);
    EXPECT_EQ(words_.Find("KEEP"), 1);
  }
  // The capacities themselves are fine.
  EXPECT_EQ(Load("1000,500\r\n", words_, questions_), 0);
  EXPECT_EQ(words_.Count(), 1000);
  EXPECT_EQ(questions_.Count(), 500);
}

// Cells the format could not carry are mended as they are written, so that
// the file loads back row for row.
TEST_F(VocabularyFileTest, QuotesAndOverlongCellsAreMendedAndTheFileLoadsBackRowForRow) {
  // A quote becomes an apostrophe.
  SetRow(words_, 1, "\"HI\"", "1", "", "1");
  EXPECT_EQ(Save(words_, questions_), "1,0\r\n\"'HI'\",\"1\",\"\",\"1\"\r\n" + kStamp);

  // Long cells are cut to 4,095 bytes; links after their last whole entry
  // (1,023 entries of four bytes fill 4,092 bytes, the next would end at
  // byte 4,096).
  std::string links;
  for (int i = 0; i < 1100; ++i) links += "999|";
  SetRow(words_, 1, std::string(5000, 'W'), "1", links, "0");
  SetRow(words_, 2, "HE\"S", "0", "1|", "1");
  SetRow(questions_, 1, std::string(4096, 'Q'), "1", std::string(4095, '7') + "|", "1");
  std::string cutLinks = links.substr(0, 1023 * 4);
  EXPECT_EQ(Save(words_, questions_),
            "2,1\r\n\"" + std::string(4095, 'W') + "\",\"1\",\"" + cutLinks + "\",\"0\"\r\n"
            "\"HE'S\",\"0\",\"1|\",\"1\"\r\n"
            "\"" + std::string(4095, 'Q') + "\",\"1\",\"\",\"1\"\r\n" + kStamp);

  std::ifstream in(path_, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  VocabularyTable words(kWordCapacity), questions(kQuestionWordCapacity);
  ASSERT_EQ(Load(bytes, words, questions), 0);
  ASSERT_EQ(words.Count(), 2);
  ASSERT_EQ(questions.Count(), 1);
  EXPECT_EQ(words.Row(1).Word, std::string(4095, 'W'));
  EXPECT_EQ(words.Row(1).Links, cutLinks);
  EXPECT_EQ(words.Row(1).End, "0");
  EXPECT_EQ(words.Row(2).Word, "HE'S");
  EXPECT_EQ(words.Row(2).Links, "1|");
  EXPECT_EQ(questions.Row(1).Word, std::string(4095, 'Q'));
  EXPECT_EQ(questions.Row(1).Links, "");   // no whole entry within 4,095 bytes
  EXPECT_EQ(questions.Row(1).End, "1");
}

}  // namespace
}  // namespace kivo
