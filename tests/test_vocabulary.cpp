// The vocabulary store: rows, flags, links, capacity, clearing, renaming,
// and the index that must always agree with a scan from row 1.
#include "engine/vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kivo {
namespace {

// Rows 1..n as a loaded file gives them, {Word, Start, Links, End} each.
void Load(VocabularyTable& table, const std::vector<WordRow>& rows) {
  table.ReplaceRows(static_cast<int>(rows.size()), [&](int row, WordRow& cells) { cells = rows[static_cast<std::size_t>(row) - 1]; });
}

// Changes the cells of one row in use as a load of a changed file would.
void Reload(VocabularyTable& table, int changed, const std::function<void(WordRow&)>& change) {
  table.ReplaceRows(table.Count(), [&](int row, WordRow& cells) {
    if (row == changed) change(cells);
  });
}

// What Find must return: the first equal row of a scan from row 1.
int ScanForWord(const VocabularyTable& table, std::string_view word) {
  for (int row = 1; row <= table.Count(); ++row) {
    if (table.Row(row).Word == word) return row;
  }
  return 0;
}

// Every cell of every row, row 0 included, is empty.
void ExpectEveryRowEmpty(const VocabularyTable& table) {
  for (int row = 0; row <= table.Capacity(); ++row) {
    const WordRow& cells = table.Row(row);
    EXPECT_TRUE(cells.Word.empty() && cells.Start.empty() && cells.Links.empty() && cells.End.empty()) << "row " << row;
  }
}

TEST(VocabularyTable, StartsEmptyWithRowZeroUnused) {
  VocabularyTable table(kWordCapacity);
  EXPECT_EQ(table.Count(), 0);
  ASSERT_EQ(table.Capacity(), 1000);
  ExpectEveryRowEmpty(table);
  EXPECT_EQ(table.Find(""), 0);
  EXPECT_EQ(table.Add("HELLO", "1", "0"), 1);
  EXPECT_EQ(table.Row(0).Word, "");
  EXPECT_EQ(table.Row(1).Word, "HELLO");
  EXPECT_EQ(table.Row(1).Start, "1");
  EXPECT_EQ(table.Row(1).End, "0");
  EXPECT_EQ(table.Find("HELLO"), 1);
  EXPECT_EQ(table.Find("hello"), 0);   // case matters
  EXPECT_EQ(table.Find("HELL"), 0);
}

TEST(VocabularyTable, AddOverwritesAllFourCellsOfARowAboveTheCount) {
  VocabularyTable table(5);
  Load(table, {{"OLD", "1", "4|", "1"}});
  Load(table, {});   // a smaller file: row 1 is left over above the count
  EXPECT_EQ(table.Find("OLD"), 0);
  EXPECT_EQ(table.Add("NEW", "0", "1"), 1);
  EXPECT_EQ(table.Row(1).Word, "NEW");
  EXPECT_EQ(table.Row(1).Start, "0");
  EXPECT_EQ(table.Row(1).Links, "");
  EXPECT_EQ(table.Row(1).End, "1");
}

TEST(VocabularyTable, FlagsOnlyEverGoFromZeroToOne) {
  VocabularyTable table(10);
  table.Add("A", "0", "0");
  table.MergeFlags(table.Find("A"), false, true);
  EXPECT_EQ(table.Row(1).Start, "0");
  EXPECT_EQ(table.Row(1).End, "1");
  table.MergeFlags(table.Find("A"), true, false);
  EXPECT_EQ(table.Row(1).Start, "1");
  EXPECT_EQ(table.Row(1).End, "1");   // a "1" never goes back

  // Text that is not exactly "0" (an erased cell, a file's odd text) stays.
  Load(table, {{"A", "", "", "00"}});
  table.MergeFlags(table.Find("A"), true, true);
  EXPECT_EQ(table.Row(1).Start, "");
  EXPECT_EQ(table.Row(1).End, "00");
  table.MergeFlags(table.Find("MISSING"), true, true);   // no row, no change, no row added
  EXPECT_EQ(table.Count(), 1);
}

TEST(VocabularyTable, LinksKeepTheirOrderAndNeverRepeat) {
  VocabularyTable table(20);
  for (int i = 1; i <= 12; ++i) table.Add("W" + std::to_string(i), "0", "0");
  for (int to : {2, 7, 12, 7, 2, 12}) table.AddLink(1, to);
  EXPECT_EQ(table.Row(1).Links, "2|7|12|");
  EXPECT_EQ(table.LinkCount(1), 3);
  EXPECT_EQ(table.LinkAt(1, 0), "2");
  EXPECT_EQ(table.LinkAt(1, 1), "7");
  EXPECT_EQ(table.LinkAt(1, 2), "12");
  EXPECT_EQ(table.LinkAt(1, 3), "");

  // Entries are compared whole: 12 is not 2, and 1 is not 11.
  Reload(table, 3, [](WordRow& cells) { cells.Links = "12|"; });
  table.AddLink(3, 2);
  EXPECT_EQ(table.Row(3).Links, "12|2|");
  Reload(table, 4, [](WordRow& cells) { cells.Links = "11|"; });
  table.AddLink(4, 1);
  table.AddLink(4, 11);
  EXPECT_EQ(table.Row(4).Links, "11|1|");

  table.AddLink(5, 5);   // a word may follow itself
  EXPECT_EQ(table.Row(5).Links, "5|");
}

TEST(VocabularyTable, AddLinkRepairsAListWithoutItsLastBar) {
  VocabularyTable table(10);
  Load(table, {{"W1", "0", "1|2", "0"}, {"W2", "0", "1|2", "0"}, {"W3", "0", "4", "0"}, {"W4", "0", "", "0"}});
  table.AddLink(1, 3);
  EXPECT_EQ(table.Row(1).Links, "1|2|3|");
  // Text after the last "|" is no entry, so it does not count as present.
  table.AddLink(2, 2);
  EXPECT_EQ(table.Row(2).Links, "1|2|2|");
  table.AddLink(3, 4);
  EXPECT_EQ(table.Row(3).Links, "4|4|");
}

TEST(VocabularyTable, LinkListsFromFilesAreReadAsWritten) {
  VocabularyTable table(10);
  Load(table, {{"A", "1", "5", "1"}});   // no "|" at all
  EXPECT_EQ(table.LinkCount(1), 0);
  EXPECT_EQ(table.LinkAt(1, 0), "5");
  Load(table, {{"A", "1", "|3||", "1"}});
  EXPECT_EQ(table.LinkCount(1), 3);
  EXPECT_EQ(table.LinkAt(1, 0), "");
  EXPECT_EQ(table.LinkAt(1, 1), "3");
  EXPECT_EQ(table.LinkAt(1, 2), "");
  EXPECT_EQ(table.LinkAt(1, -1), "");
  EXPECT_EQ(table.LinkCount(5000), 0);
  EXPECT_EQ(table.LinkAt(-1, 0), "");
}

// Only an entry written exactly as AddLink writes it (plain digits, no
// leading zero) names a row; loaded lists may hold anything else.
TEST(VocabularyTable, LoadedListsOfAnyFormGetALinkOnlyWhenNoEntryNamesIt) {
  struct Case {
    std::string Loaded;
    int To;
    std::string Expected;
  };
  const Case cases[] = {
      {"7|", 7, "7|"},         {"3|7", 3, "3|7"},           {"3|7", 7, "3|7|7|"},   {"|7", 7, "|7|7|"},
      {"07|", 7, "07|7|"},     {"7x|", 7, "7x|7|"},         {"+7|", 7, "+7|7|"},    {"99999|", 9, "99999|9|"},
      {"17|71|", 7, "17|71|7|"}, {"", 7, "7|"},             {"2|7||", 7, "2|7||"},
  };
  for (const Case& example : cases) {
    VocabularyTable table(10);
    std::vector<WordRow> rows(10, WordRow{"W", "0", "", "0"});
    rows[0].Links = example.Loaded;
    Load(table, rows);
    table.AddLink(1, example.To);
    table.AddLink(1, example.To);   // a second time changes nothing
    EXPECT_EQ(table.Row(1).Links, example.Expected) << example.Loaded;
    EXPECT_EQ(table.LinkCount(1), static_cast<int>(std::count(example.Expected.begin(), example.Expected.end(), '|')))
        << example.Loaded;
  }
  // A row taken again by Add starts with no links, whatever it held before.
  VocabularyTable table(10);
  Load(table, {{"A", "1", "2|", "1"}, {"B", "1", "", "1"}});
  table.ReplaceRows(0, [](int, WordRow&) {});
  table.Add("C", "1", "1");
  table.Add("D", "1", "1");
  table.AddLink(1, 2);
  EXPECT_EQ(table.Row(1).Links, "2|");
  EXPECT_EQ(table.LinkCount(1), 1);
}

TEST(VocabularyTable, LinksOutsideTheRowsInUseAreRefused) {
  VocabularyTable table(10);
  table.Add("A", "1", "1");
  table.AddLink(1, 0);
  table.AddLink(1, 2);
  table.AddLink(0, 1);
  table.AddLink(11, 1);
  EXPECT_EQ(table.Row(1).Links, "");
  EXPECT_EQ(table.Row(0).Links, "");
}

TEST(VocabularyTable, FullTableStoresNothingWhileTheOtherStillAccepts) {
  VocabularyTable words(kWordCapacity);
  VocabularyTable questions(kQuestionWordCapacity);
  for (int i = 1; i <= kWordCapacity; ++i) ASSERT_EQ(words.Add("W" + std::to_string(i), "0", "0"), i);
  EXPECT_EQ(words.Add("ONE-TOO-MANY", "1", "1"), 0);
  EXPECT_EQ(words.Count(), 1000);
  EXPECT_EQ(words.Find("ONE-TOO-MANY"), 0);
  EXPECT_EQ(words.Find("W1000"), 1000);
  EXPECT_EQ(questions.Add("ONE-TOO-MANY", "1", "1"), 1);
  for (int i = 2; i <= kQuestionWordCapacity; ++i) ASSERT_EQ(questions.Add("Q" + std::to_string(i), "0", "0"), i);
  EXPECT_EQ(questions.Add("LAST", "1", "1"), 0);
  EXPECT_EQ(questions.Count(), 500);
}

TEST(VocabularyTable, ClearEmptiesEveryCellAndStartsAgainAtRowOne) {
  VocabularyTable table(10);
  table.Add("A", "1", "1");
  table.Add("B", "0", "1");
  table.AddLink(1, 2);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  ExpectEveryRowEmpty(table);
  EXPECT_EQ(table.Find("A"), 0);
  EXPECT_EQ(table.Add("B", "1", "0"), 1);
  EXPECT_EQ(table.Find("B"), 1);
}

TEST(VocabularyTable, RenamedDuplicatesAreFoundAtTheLowerRowAndAllTakeFlags) {
  VocabularyTable table(10);
  for (std::string word : {"A", "B", "C", "D", "E"}) table.Add(word, "0", "0");
  table.Rename(5, "B");   // rows 2 and 5 now both hold B
  EXPECT_EQ(table.Find("B"), 2);
  EXPECT_EQ(table.Find("E"), 0);
  table.Rename(2, "Z");   // the higher duplicate is now the only B
  EXPECT_EQ(table.Find("B"), 5);
  table.Rename(1, "B");   // a lower row takes the word
  EXPECT_EQ(table.Find("B"), 1);

  table.MergeFlags(table.Find("B"), true, true);
  EXPECT_EQ(table.Row(1).Start, "1");
  EXPECT_EQ(table.Row(5).Start, "1");
  EXPECT_EQ(table.Row(5).End, "1");
  EXPECT_EQ(table.Row(2).Start, "0");   // Z, no longer B

  table.Rename(8, "C");   // above the count: not in use, nothing changes
  EXPECT_EQ(table.Find("C"), 3);
  EXPECT_EQ(table.Row(8).Word, "");
  table.Rename(0, "C");   // row 0 stays empty
  EXPECT_EQ(table.Row(0).Word, "");
}

TEST(VocabularyTable, LoadedRowsAreFoundAsAScanWouldFindThem) {
  VocabularyTable table(10);
  table.Add("GONE", "1", "1");
  Load(table, {{"X", "1", "2|", "0"}, {"Y", "0", "", "1"}, {"X", "0", "", "0"}, {"", "0", "", "0"}});
  EXPECT_EQ(table.Find("GONE"), 0);
  EXPECT_EQ(table.Find("X"), 1);
  EXPECT_EQ(table.Find("Y"), 2);
  EXPECT_EQ(table.Find(""), 4);
  table.MergeFlags(table.Find("X"), true, true);
  EXPECT_EQ(table.Row(3).Start, "1");
  EXPECT_EQ(table.Add("Z", "1", "1"), 5);

  int filled = 0;
  table.ReplaceRows(50, [&](int, WordRow&) { ++filled; });   // more than the capacity: held to it
  EXPECT_EQ(filled, 10);
  EXPECT_EQ(table.Count(), 10);
  EXPECT_EQ(table.Add("FULL", "1", "1"), 0);
}

// Words, renames, clears and loads at random, with a small
// alphabet so that duplicates are common; after every step Find must
// agree with a scan for every word, and MergeFlags must reach every row that
// a scan reaches.
TEST(VocabularyTable, IndexAgreesWithAPlainScanUnderRandomChanges) {
  std::mt19937 random(20240607);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> alphabet;
  for (int i = 0; i < 40; ++i) alphabet.push_back(i == 0 ? "" : "W" + std::to_string(i));
  VocabularyTable table(60);

  for (int step = 0; step < 4000; ++step) {
    int action = pick(100);
    const std::string& word = alphabet[static_cast<std::size_t>(pick(40))];
    if (action < 45) {
      if (table.Find(word) == 0) table.Add(word, "0", "0");
    } else if (action < 50) {
      table.Add(word, "0", "0");   // may make a duplicate directly
    } else if (action < 80) {
      table.Rename(pick(table.Capacity() + 2), word);
    } else if (action < 88) {
      std::vector<bool> expected(static_cast<std::size_t>(table.Capacity()) + 1);
      table.ReplaceRows(table.Count(), [&](int row, WordRow& cells) {
        cells.Start = "0";
        expected[static_cast<std::size_t>(row)] = cells.Word == word;
      });
      table.MergeFlags(table.Find(word), true, false);
      for (int row = 1; row <= table.Count(); ++row) {
        ASSERT_EQ(table.Row(row).Start == "1", expected[row]) << "row " << row << " word " << word;
      }
    } else if (action < 98) {
      // A load: rows above the old count come back into use as they were.
      table.ReplaceRows(pick(table.Capacity() + 1), [&](int, WordRow& cells) {
        if (pick(3) == 0) cells.Word = alphabet[static_cast<std::size_t>(pick(40))];
      });
    } else {
      table.Clear();
    }
    for (const std::string& probe : alphabet) {
      ASSERT_EQ(table.Find(probe), ScanForWord(table, probe)) << "step " << step << " word " << probe;
    }
  }
}

// The link rules done the slow, literal way, to compare against.
void LiteralAddLink(std::string& links, int toRow) {
  std::string target = std::to_string(toRow);
  std::string collected;
  for (char c : links) {
    if (c == '|') {
      if (collected == target) return;
      collected.clear();
    } else {
      collected += c;
    }
  }
  if (!links.empty() && links.back() != '|') links += '|';
  links += target + "|";
}

std::string LiteralLinkAt(const std::string& links, int n) {
  std::string entry;
  int bars = 0;
  for (char c : links) {
    if (c == '|') {
      if (bars == n) return entry;
      ++bars;
    } else if (bars == n) {
      entry += c;
    }
  }
  return bars == n ? entry : "";
}

// AddLink remembers where it saw each link; a load may also replace the
// lists behind its back. Whatever happens, every list must be
// exactly what the literal rule makes of it.
TEST(VocabularyTable, AddLinkAgreesWithTheLiteralRuleWhileListsChangeUnderIt) {
  std::mt19937 random(77);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  VocabularyTable table(30);
  for (int i = 1; i <= 30; ++i) table.Add("W" + std::to_string(i), "0", "0");
  std::vector<std::string> expected(31);
  for (int step = 0; step < 20000; ++step) {
    int from = 1 + pick(30);
    int action = pick(100);
    if (action < 85) {
      int to = 1 + pick(30);
      table.AddLink(from, to);
      LiteralAddLink(expected[from], to);
    } else if (action < 90) {
      Reload(table, from, [&](WordRow& cells) {
        if (!cells.Links.empty()) cells.Links.pop_back();   // drop the last "|" or digit
        expected[from] = cells.Links;
      });
    } else if (action < 95) {
      std::string text;   // the same entries in another order, or others
      for (int k = pick(6); k > 0; --k) text += std::to_string(1 + pick(30)) + "|";
      Reload(table, from, [&](WordRow& cells) { cells.Links = expected[from] = text; });
    } else {
      Reload(table, from, [](WordRow& cells) { cells.Links.clear(); });
      expected[from].clear();
    }
    ASSERT_EQ(table.Row(from).Links, expected[from]) << "step " << step;
  }
}

TEST(VocabularyTable, LinkCountAndLinkAtAgreeWithTheLiteralRuleOnAnyText) {
  std::mt19937 random(99);
  VocabularyTable table(3);
  table.Add("A", "1", "1");
  const std::string pieces[] = {"|", "1", "23", "456", "|", "x", "||", "9"};
  for (int trial = 0; trial < 300; ++trial) {
    std::string links;
    // Short texts, and long ones past the 4080 bytes that one round of the
    // fast count covers.
    std::size_t length = trial % 10 == 0 ? 4000 + random() % 9000 : random() % 80;
    while (links.size() < length) links += pieces[random() % 8];
    Load(table, {{"A", "1", links, "1"}});
    int bars = static_cast<int>(std::count(links.begin(), links.end(), '|'));
    ASSERT_EQ(table.LinkCount(1), bars);
    for (int n : {0, 1, 2, bars / 3, bars / 2, bars - 1, bars, bars + 1}) {
      ASSERT_EQ(std::string(table.LinkAt(1, n)), LiteralLinkAt(links, n)) << "n " << n << " length " << links.size();
    }
  }
}

// Rows that leave use and come back keep their cells, and the index follows.
TEST(VocabularyTable, RowsLeavingAndReturningToUseAreIndexedAsTheyStand) {
  VocabularyTable table(10);
  for (std::string word : {"A", "B", "C", "D"}) table.Add(word, "0", "0");
  auto keep = [](int, WordRow&) {};
  table.ReplaceRows(2, keep);   // fewer rows in use
  EXPECT_EQ(table.Find("C"), 0);
  EXPECT_EQ(table.Add("E", "1", "1"), 3);
  EXPECT_EQ(table.Find("E"), 3);
  EXPECT_EQ(table.Find("D"), 0);
  table.ReplaceRows(4, keep);   // and more again: row 4 still holds D
  EXPECT_EQ(table.Find("D"), 4);
  table.MergeFlags(table.Find("D"), true, true);
  EXPECT_EQ(table.Row(4).Start, "1");
  EXPECT_EQ(table.Add("F", "1", "1"), 5);
  EXPECT_EQ(table.Find("F"), 5);
}

TEST(VocabularyTable, ACopiedTableKeepsATrueIndex) {
  VocabularyTable original(10);
  original.Add("A", "1", "1");
  VocabularyTable copy = original;
  copy.Add("B", "1", "1");
  copy.Rename(1, "C");
  EXPECT_EQ(original.Find("A"), 1);
  EXPECT_EQ(original.Find("B"), 0);
  EXPECT_EQ(copy.Find("C"), 1);
  EXPECT_EQ(copy.Find("B"), 2);
}

}  // namespace
}  // namespace kivo
