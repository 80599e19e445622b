// The vocabulary store: rows, flags, links, capacity, clearing, renaming,
// and the index that must always agree with a scan from row 1.
#include "engine/vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kivo {
namespace {

// What FindWord must return: the first equal row of a scan from row 1.
int ScanForWord(const VocabularyTable& table, std::string_view word) {
  for (int row = 1; row <= table.Count; ++row) {
    if (table.Rows[row].Word == word) return row;
  }
  return 0;
}

TEST(VocabularyTable, StartsEmptyWithRowZeroUnused) {
  VocabularyTable table(kWordCapacity);
  EXPECT_EQ(table.Count, 0);
  ASSERT_EQ(table.Rows.size(), 1001u);
  for (const WordRow& row : table.Rows) {
    EXPECT_TRUE(row.Word.empty() && row.Start.empty() && row.Links.empty() && row.End.empty());
  }
  EXPECT_EQ(FindWord(table, ""), 0);
  EXPECT_EQ(AddWord(table, "HELLO", "1", "0"), 1);
  EXPECT_EQ(table.Rows[0].Word, "");
  EXPECT_EQ(table.Rows[1].Word, "HELLO");
  EXPECT_EQ(table.Rows[1].Start, "1");
  EXPECT_EQ(table.Rows[1].End, "0");
  EXPECT_EQ(FindWord(table, "HELLO"), 1);
  EXPECT_EQ(FindWord(table, "hello"), 0);   // case matters
  EXPECT_EQ(FindWord(table, "HELL"), 0);
}

TEST(VocabularyTable, AddWordOverwritesAllFourCellsOfARowAboveTheCount) {
  VocabularyTable table(5);
  table.Rows[1] = WordRow{"OLD", "1", "4|", "1"};   // left over above the count
  EXPECT_EQ(FindWord(table, "OLD"), 0);
  EXPECT_EQ(AddWord(table, "NEW", "0", "1"), 1);
  EXPECT_EQ(table.Rows[1].Word, "NEW");
  EXPECT_EQ(table.Rows[1].Start, "0");
  EXPECT_EQ(table.Rows[1].Links, "");
  EXPECT_EQ(table.Rows[1].End, "1");
}

TEST(VocabularyTable, FlagsOnlyEverGoFromZeroToOne) {
  VocabularyTable table(10);
  AddWord(table, "A", "0", "0");
  MergeFlags(table, "A", "0", "1");
  EXPECT_EQ(table.Rows[1].Start, "0");
  EXPECT_EQ(table.Rows[1].End, "1");
  MergeFlags(table, "A", "1", "0");
  EXPECT_EQ(table.Rows[1].Start, "1");
  EXPECT_EQ(table.Rows[1].End, "1");   // a "1" never goes back

  // Text that is not exactly "0" (an erased cell, a file's odd text) stays.
  table.Rows[1].Start = "";
  table.Rows[1].End = "00";
  MergeFlags(table, "A", "1", "1");
  EXPECT_EQ(table.Rows[1].Start, "");
  EXPECT_EQ(table.Rows[1].End, "00");
  MergeFlags(table, "MISSING", "1", "1");   // no row, no change, no row added
  EXPECT_EQ(table.Count, 1);
}

TEST(VocabularyTable, LinksKeepTheirOrderAndNeverRepeat) {
  VocabularyTable table(20);
  for (int i = 1; i <= 12; ++i) AddWord(table, "W" + std::to_string(i), "0", "0");
  for (int to : {2, 7, 12, 7, 2, 12}) AddLink(table, 1, to);
  EXPECT_EQ(table.Rows[1].Links, "2|7|12|");
  EXPECT_EQ(LinkCount(table, 1), 3);
  EXPECT_EQ(LinkAt(table, 1, 0), "2");
  EXPECT_EQ(LinkAt(table, 1, 1), "7");
  EXPECT_EQ(LinkAt(table, 1, 2), "12");
  EXPECT_EQ(LinkAt(table, 1, 3), "");

  // Entries are compared whole: 12 is not 2, and 1 is not 11.
  table.Rows[3].Links = "12|";
  AddLink(table, 3, 2);
  EXPECT_EQ(table.Rows[3].Links, "12|2|");
  table.Rows[4].Links = "11|";
  AddLink(table, 4, 1);
  AddLink(table, 4, 11);
  EXPECT_EQ(table.Rows[4].Links, "11|1|");

  AddLink(table, 5, 5);   // a word may follow itself
  EXPECT_EQ(table.Rows[5].Links, "5|");
}

TEST(VocabularyTable, AddLinkRepairsAListWithoutItsLastBar) {
  VocabularyTable table(10);
  for (int i = 1; i <= 4; ++i) AddWord(table, "W" + std::to_string(i), "0", "0");
  table.Rows[1].Links = "1|2";
  AddLink(table, 1, 3);
  EXPECT_EQ(table.Rows[1].Links, "1|2|3|");
  // Text after the last "|" is no entry, so it does not count as present.
  table.Rows[2].Links = "1|2";
  AddLink(table, 2, 2);
  EXPECT_EQ(table.Rows[2].Links, "1|2|2|");
  table.Rows[3].Links = "4";
  AddLink(table, 3, 4);
  EXPECT_EQ(table.Rows[3].Links, "4|4|");
}

TEST(VocabularyTable, LinkListsFromFilesAreReadAsWritten) {
  VocabularyTable table(10);
  AddWord(table, "A", "1", "1");
  table.Rows[1].Links = "5";   // no "|" at all
  EXPECT_EQ(LinkCount(table, 1), 0);
  EXPECT_EQ(LinkAt(table, 1, 0), "5");
  table.Rows[1].Links = "|3||";
  EXPECT_EQ(LinkCount(table, 1), 3);
  EXPECT_EQ(LinkAt(table, 1, 0), "");
  EXPECT_EQ(LinkAt(table, 1, 1), "3");
  EXPECT_EQ(LinkAt(table, 1, 2), "");
  EXPECT_EQ(LinkAt(table, 1, -1), "");
  EXPECT_EQ(LinkCount(table, 5000), 0);
  EXPECT_EQ(LinkAt(table, -1, 0), "");
}

TEST(VocabularyTable, LinksOutsideTheRowsInUseAreRefused) {
  VocabularyTable table(10);
  AddWord(table, "A", "1", "1");
  AddLink(table, 1, 0);
  AddLink(table, 1, 2);
  AddLink(table, 0, 1);
  AddLink(table, 11, 1);
  EXPECT_EQ(table.Rows[1].Links, "");
  EXPECT_EQ(table.Rows[0].Links, "");
}

TEST(VocabularyTable, FullTableStoresNothingWhileTheOtherStillAccepts) {
  VocabularyTable words(kWordCapacity);
  VocabularyTable questions(kQuestionWordCapacity);
  for (int i = 1; i <= kWordCapacity; ++i) ASSERT_EQ(AddWord(words, "W" + std::to_string(i), "0", "0"), i);
  EXPECT_EQ(AddWord(words, "ONE-TOO-MANY", "1", "1"), 0);
  EXPECT_EQ(words.Count, 1000);
  EXPECT_EQ(FindWord(words, "ONE-TOO-MANY"), 0);
  EXPECT_EQ(FindWord(words, "W1000"), 1000);
  EXPECT_EQ(AddWord(questions, "ONE-TOO-MANY", "1", "1"), 1);
  for (int i = 2; i <= kQuestionWordCapacity; ++i) ASSERT_EQ(AddWord(questions, "Q" + std::to_string(i), "0", "0"), i);
  EXPECT_EQ(AddWord(questions, "LAST", "1", "1"), 0);
  EXPECT_EQ(questions.Count, 500);
}

TEST(VocabularyTable, ClearEmptiesEveryCellAndStartsAgainAtRowOne) {
  VocabularyTable table(10);
  AddWord(table, "A", "1", "1");
  AddWord(table, "B", "0", "1");
  AddLink(table, 1, 2);
  ClearTable(table);
  EXPECT_EQ(table.Count, 0);
  for (const WordRow& row : table.Rows) {
    EXPECT_TRUE(row.Word.empty() && row.Start.empty() && row.Links.empty() && row.End.empty());
  }
  EXPECT_EQ(FindWord(table, "A"), 0);
  EXPECT_EQ(AddWord(table, "B", "1", "0"), 1);
  EXPECT_EQ(FindWord(table, "B"), 1);
}

TEST(VocabularyTable, RenamedDuplicatesAreFoundAtTheLowerRowAndAllTakeFlags) {
  VocabularyTable table(10);
  for (std::string word : {"A", "B", "C", "D", "E"}) AddWord(table, word, "0", "0");
  SetWordText(table, 5, "B");   // rows 2 and 5 now both hold B
  EXPECT_EQ(FindWord(table, "B"), 2);
  EXPECT_EQ(FindWord(table, "E"), 0);
  SetWordText(table, 2, "Z");   // the higher duplicate is now the only B
  EXPECT_EQ(FindWord(table, "B"), 5);
  SetWordText(table, 1, "B");   // a lower row takes the word
  EXPECT_EQ(FindWord(table, "B"), 1);

  MergeFlags(table, "B", "1", "1");
  EXPECT_EQ(table.Rows[1].Start, "1");
  EXPECT_EQ(table.Rows[5].Start, "1");
  EXPECT_EQ(table.Rows[5].End, "1");
  EXPECT_EQ(table.Rows[2].Start, "0");   // Z, no longer B

  SetWordText(table, 8, "C");   // above the count: not in use, not found
  EXPECT_EQ(FindWord(table, "C"), 3);
  SetWordText(table, 0, "C");   // row 0 stays empty
  EXPECT_EQ(table.Rows[0].Word, "");
}

TEST(VocabularyTable, RowsReplacedWholesaleAreFoundAsAScanWouldFindThem) {
  VocabularyTable table(10);
  AddWord(table, "GONE", "1", "1");
  table.Rows[1] = WordRow{"X", "1", "2|", "0"};
  table.Rows[2] = WordRow{"Y", "0", "", "1"};
  table.Rows[3] = WordRow{"X", "0", "", "0"};
  table.Rows[4] = WordRow{"", "0", "", "0"};
  table.Count = 4;
  RowsReplaced(table);
  EXPECT_EQ(FindWord(table, "GONE"), 0);
  EXPECT_EQ(FindWord(table, "X"), 1);
  EXPECT_EQ(FindWord(table, "Y"), 2);
  EXPECT_EQ(FindWord(table, ""), 4);
  MergeFlags(table, "X", "1", "1");
  EXPECT_EQ(table.Rows[3].Start, "1");
  EXPECT_EQ(AddWord(table, "Z", "1", "1"), 5);

  table.Count = 50;   // more than the capacity: held to it
  RowsReplaced(table);
  EXPECT_EQ(table.Count, 10);
  EXPECT_EQ(AddWord(table, "FULL", "1", "1"), 0);
}

// Words, renames, clears and wholesale replacements at random, with a small
// alphabet so that duplicates are common; after every step FindWord must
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
      if (FindWord(table, word) == 0) AddWord(table, word, "0", "0");
    } else if (action < 50) {
      AddWord(table, word, "0", "0");   // may make a duplicate directly
    } else if (action < 80) {
      SetWordText(table, pick(table.Capacity + 2), word);
    } else if (action < 88) {
      std::vector<bool> expected(table.Rows.size());
      for (int row = 1; row <= table.Count; ++row) {
        table.Rows[row].Start = "0";
        expected[row] = table.Rows[row].Word == word;
      }
      MergeFlags(table, word, "1", "0");
      for (int row = 1; row <= table.Count; ++row) {
        ASSERT_EQ(table.Rows[row].Start == "1", expected[row]) << "row " << row << " word " << word;
      }
    } else if (action < 98) {
      table.Count = pick(table.Capacity + 1);
      for (int row = 1; row <= table.Count; ++row) {
        if (pick(3) == 0) table.Rows[row].Word = alphabet[static_cast<std::size_t>(pick(40))];
      }
      RowsReplaced(table);
    } else {
      ClearTable(table);
    }
    for (const std::string& probe : alphabet) {
      ASSERT_EQ(FindWord(table, probe), ScanForWord(table, probe)) << "step " << step << " word " << probe;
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

// AddLink remembers where it saw each link; the lists may also be replaced
// behind its back (as a load does). Whatever happens, every list must be
// exactly what the literal rule makes of it.
TEST(VocabularyTable, AddLinkAgreesWithTheLiteralRuleWhileListsChangeUnderIt) {
  std::mt19937 random(77);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  VocabularyTable table(30);
  for (int i = 1; i <= 30; ++i) AddWord(table, "W" + std::to_string(i), "0", "0");
  std::vector<std::string> expected(31);
  for (int step = 0; step < 20000; ++step) {
    int from = 1 + pick(30);
    int action = pick(100);
    if (action < 85) {
      int to = 1 + pick(30);
      AddLink(table, from, to);
      LiteralAddLink(expected[from], to);
    } else if (action < 90) {
      std::string& links = table.Rows[from].Links;
      if (!links.empty()) links.pop_back();   // drop the last "|" or digit
      expected[from] = links;
    } else if (action < 95) {
      std::string text;   // the same entries in another order, or others
      for (int k = pick(6); k > 0; --k) text += std::to_string(1 + pick(30)) + "|";
      table.Rows[from].Links = expected[from] = text;
    } else {
      table.Rows[from].Links.clear();
      expected[from].clear();
    }
    ASSERT_EQ(table.Rows[from].Links, expected[from]) << "step " << step;
  }
}

TEST(VocabularyTable, LinkCountAndLinkAtAgreeWithTheLiteralRuleOnAnyText) {
  std::mt19937 random(99);
  VocabularyTable table(3);
  AddWord(table, "A", "1", "1");
  const std::string pieces[] = {"|", "1", "23", "456", "|", "x", "||", "9"};
  for (int trial = 0; trial < 300; ++trial) {
    std::string links;
    // Short texts, and long ones past the 4080 bytes that one round of the
    // fast count covers.
    std::size_t length = trial % 10 == 0 ? 4000 + random() % 9000 : random() % 80;
    while (links.size() < length) links += pieces[random() % 8];
    table.Rows[1].Links = links;
    int bars = static_cast<int>(std::count(links.begin(), links.end(), '|'));
    ASSERT_EQ(LinkCount(table, 1), bars);
    for (int n : {0, 1, 2, bars / 3, bars / 2, bars - 1, bars, bars + 1}) {
      ASSERT_EQ(std::string(LinkAt(table, 1, n)), LiteralLinkAt(links, n)) << "n " << n << " length " << links.size();
    }
  }
}

TEST(VocabularyTable, ACountChangedWithoutRowsReplacedIsStillSafe) {
  VocabularyTable table(10);
  for (std::string word : {"A", "B", "C", "D"}) AddWord(table, word, "0", "0");
  table.Count = 2;   // cut back by hand, the index not told
  EXPECT_EQ(FindWord(table, "C"), 0);
  EXPECT_EQ(AddWord(table, "E", "1", "1"), 3);
  EXPECT_EQ(FindWord(table, "E"), 3);
  EXPECT_EQ(FindWord(table, "D"), 0);
  table.Count = 4;   // and grown again: row 4 still holds D
  EXPECT_EQ(FindWord(table, "D"), 4);
  MergeFlags(table, "D", "1", "1");
  EXPECT_EQ(table.Rows[4].Start, "1");
  EXPECT_EQ(AddWord(table, "F", "1", "1"), 5);
  EXPECT_EQ(FindWord(table, "F"), 5);
}

TEST(VocabularyTable, ACopiedTableKeepsATrueIndex) {
  VocabularyTable original(10);
  AddWord(original, "A", "1", "1");
  VocabularyTable copy = original;
  AddWord(copy, "B", "1", "1");
  SetWordText(copy, 1, "C");
  EXPECT_EQ(FindWord(original, "A"), 1);
  EXPECT_EQ(FindWord(original, "B"), 0);
  EXPECT_EQ(FindWord(copy, "C"), 1);
  EXPECT_EQ(FindWord(copy, "B"), 2);
}

}  // namespace
}  // namespace kivo
