// Learning lines: sentences, words, the start and end flags and the links,
// checked cell by cell against whole expected tables.
#include "engine/learner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/ascii.h"

namespace kivo {
namespace {

struct Row {
  std::string Word, Start, Links, End;
};

// The loop hands the learner upper-cased lines with one blank appended.
std::string Typed(std::string line) { return AsciiUpperCase(std::move(line)) + " "; }

std::vector<Row> RowsOf(const VocabularyTable& table) {
  std::vector<Row> rows;
  for (int r = 1; r <= table.Count(); ++r) {
    const WordRow& cells = table.Row(r);
    rows.push_back({cells.Word, cells.Start, cells.Links, cells.End});
  }
  return rows;
}

std::string Describe(const std::vector<Row>& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    text += std::to_string(i + 1) + ": \"" + row.Word + "\" start=" + row.Start + " links=" + row.Links +
            " end=" + row.End + "\n";
  }
  return text.empty() ? "(empty)\n" : text;
}

struct LearningCase {
  std::string Line;
  std::vector<Row> Statements;
  std::vector<Row> Questions;
};

// Names each case by its line in test listings.
void PrintTo(const LearningCase& example, std::ostream* out) { *out << '"' << example.Line.substr(0, 40) << '"'; }

class LearningExamples : public testing::TestWithParam<LearningCase> {};

TEST_P(LearningExamples, FillTheTablesExactly) {
  const LearningCase& example = GetParam();
  VocabularyTable words(kWordCapacity);
  VocabularyTable questions(kQuestionWordCapacity);
  LearnLine(Typed(example.Line), words, questions);
  EXPECT_EQ(Describe(RowsOf(words)), Describe(example.Statements)) << "line: " << example.Line;
  EXPECT_EQ(Describe(RowsOf(questions)), Describe(example.Questions)) << "line: " << example.Line;
  EXPECT_EQ(words.Row(0).Word + words.Row(0).Links + questions.Row(0).Word, "");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LearningExamples,
    testing::Values(
        LearningCase{"hello", {{"HELLO", "1", "", "1"}}, {}},
        LearningCase{"hello there.", {{"HELLO", "1", "2|", "0"}, {"THERE", "0", "", "1"}}, {}},
        LearningCase{"how are you?", {}, {{"HOW", "1", "2|", "0"}, {"ARE", "0", "3|", "0"}, {"YOU", "0", "", "1"}}},
        LearningCase{"hello. how are you?",
                     {{"HELLO", "1", "", "1"}},
                     {{"HOW", "1", "2|", "0"}, {"ARE", "0", "3|", "0"}, {"YOU", "0", "", "1"}}},
        LearningCase{"yes, no", {{"YES", "1", "2|", "0"}, {"NO", "0", "", "1"}}, {}},
        LearningCase{"hello .", {{"HELLO", "1", "", "0"}}, {}},
        LearningCase{"hello,.", {{"HELLO", "1", "", "0"}}, {}},
        LearningCase{"wow!", {{"WOW", "1", "", "1"}}, {}},
        LearningCase{"the cat and the dog",
                     {{"THE", "1", "2|4|", "0"}, {"CAT", "0", "3|", "0"}, {"AND", "0", "1|", "0"}, {"DOG", "0", "", "1"}},
                     {}},
        LearningCase{"3.14", {{"3", "1", "", "1"}, {"14", "1", "", "1"}}, {}},
        LearningCase{"i am bob. who are you?fine",
                     {{"I", "1", "2|", "0"}, {"AM", "0", "3|", "0"}, {"BOB", "0", "", "1"}, {"FINE", "1", "", "1"}},
                     {{"WHO", "1", "2|", "0"}, {"ARE", "0", "3|", "0"}, {"YOU", "0", "", "1"}}},
        // Eleven marks: the eleventh sentence is not learned.
        LearningCase{"a. b. c. d. e. f. g. h. i. j. k.",
                     {{"A", "1", "", "1"}, {"B", "1", "", "1"}, {"C", "1", "", "1"}, {"D", "1", "", "1"},
                      {"E", "1", "", "1"}, {"F", "1", "", "1"}, {"G", "1", "", "1"}, {"H", "1", "", "1"},
                      {"I", "1", "", "1"}, {"J", "1", "", "1"}},
                     {}},
        // After the tenth mark nothing is learned, not even the unmarked rest.
        LearningCase{"a.b.c.d.e.f.g.h.i.j?k l",
                     {{"A", "1", "", "1"}, {"B", "1", "", "1"}, {"C", "1", "", "1"}, {"D", "1", "", "1"},
                      {"E", "1", "", "1"}, {"F", "1", "", "1"}, {"G", "1", "", "1"}, {"H", "1", "", "1"},
                      {"I", "1", "", "1"}},
                     {{"J", "1", "", "1"}}},
        LearningCase{"don't", {{"DON'T", "1", "", "1"}}, {}},
        LearningCase{"no no no", {{"NO", "1", "1|", "1"}}, {}},
        // One word in each table, unrelated rows.
        LearningCase{"yes. yes? yes yes?", {{"YES", "1", "", "1"}}, {{"YES", "1", "1|", "1"}}},
        // A second sentence starting with a word seen inside the first.
        LearningCase{"big red dog. red dog",
                     {{"BIG", "1", "2|", "0"}, {"RED", "1", "3|", "0"}, {"DOG", "0", "", "1"}},
                     {}},
        // No link crosses a mark; the last word of a sentence links nowhere.
        LearningCase{"a b. b a.", {{"A", "1", "2|", "1"}, {"B", "1", "1|", "1"}}, {}},
        // Marks, commas and blanks with no words between them.
        LearningCase{"", {}, {}},
        LearningCase{"...?!", {}, {}},
        LearningCase{" , ,, ", {}, {}},
        // Blanks typed after the last word: it did not end the line.
        LearningCase{"   spaced    out   ", {{"SPACED", "1", "2|", "0"}, {"OUT", "0", "", "0"}}, {}},
        // Only the blank separates: tabs and other bytes belong to words.
        LearningCase{"tab\there|x #7", {{"TAB\tHERE|X", "1", "2|", "0"}, {"#7", "0", "", "1"}}, {}},
        // The line is read in windows of 64 bytes: a word across the edge
        // of a window, a word longer than a window, a mark on either side.
        LearningCase{std::string(58, 'a') + " bcdefghijk l.",
                     {{std::string(58, 'A'), "1", "2|", "0"}, {"BCDEFGHIJK", "0", "3|", "0"}, {"L", "0", "", "1"}},
                     {}},
        LearningCase{std::string(100, 'x') + " y?", {}, {{std::string(100, 'X'), "1", "2|", "0"}, {"Y", "0", "", "1"}}},
        LearningCase{std::string(64, 'm') + ". n", {{std::string(64, 'M'), "1", "", "1"}, {"N", "1", "", "1"}}, {}},
        LearningCase{std::string(63, 'p') + "?q", {{"Q", "1", "", "1"}}, {{std::string(63, 'P'), "1", "", "1"}}}));

TEST(Learner, AnyByteBelongsToAWord) {
  VocabularyTable words(kWordCapacity);
  VocabularyTable questions(kQuestionWordCapacity);
  std::string line("A\0B\xFF\x01 \x7F.", 8);
  LearnLine(line + " ", words, questions);
  ASSERT_EQ(words.Count(), 2);
  EXPECT_EQ(words.Row(1).Word, std::string("A\0B\xFF\x01", 5));
  EXPECT_EQ(words.Row(1).Links, "2|");
  EXPECT_EQ(words.Row(2).Word, "\x7F");
  EXPECT_EQ(words.Row(2).End, "1");
}

TEST(Learner, LaterLinesRaiseFlagsAndAddOnlyNewLinks) {
  VocabularyTable words(kWordCapacity);
  VocabularyTable questions(kQuestionWordCapacity);
  LearnLine(Typed("hello there."), words, questions);
  LearnLine(Typed("there you are"), words, questions);
  LearnLine(Typed("hello there"), words, questions);
  EXPECT_EQ(Describe(RowsOf(words)), Describe({{"HELLO", "1", "2|", "0"},
                                               {"THERE", "1", "3|", "1"},
                                               {"YOU", "0", "4|", "0"},
                                               {"ARE", "0", "", "1"}}));
}

TEST(Learner, RenamedDuplicatesAreLinkedAtTheLowerRowAndAllTakeFlags) {
  VocabularyTable words(kWordCapacity);
  VocabularyTable questions(kQuestionWordCapacity);
  LearnLine(Typed("a b c"), words, questions);
  words.Rename(3, "A");   // rows 1 and 3 now both hold A
  LearnLine(Typed("b a."), words, questions);
  EXPECT_EQ(words.Row(2).Links, "3|1|");
  EXPECT_EQ(words.Row(1).End, "1");
  EXPECT_EQ(words.Row(3).End, "1");
  EXPECT_EQ(words.Row(3).Start, "0");
  EXPECT_EQ(words.Count(), 3);
}

// A full table stores nothing more: an occurrence that could not be stored
// has no Entry, so no link is made to or from it, while known words of the
// same line are still found, flagged and linked.
TEST(Learner, AFullTableTakesNoLinksToOrFromWordsItCannotHold) {
  VocabularyTable words(kWordCapacity);
  VocabularyTable questions(kQuestionWordCapacity);
  for (int i = 1; i <= kWordCapacity - 1; ++i) words.Add("X" + std::to_string(i), "0", "0");
  LearnLine(Typed("a x1 b x2 x3."), words, questions);
  EXPECT_EQ(words.Count(), kWordCapacity);
  EXPECT_EQ(words.Row(1000).Word, "A");
  EXPECT_EQ(words.Row(1000).Links, "1|");
  EXPECT_EQ(words.Find("B"), 0);
  EXPECT_EQ(words.Row(1).Links, "");     // X1 -> B not made
  EXPECT_EQ(words.Row(2).Links, "3|");   // X2 -> X3 made
  EXPECT_EQ(words.Row(3).End, "1");
  EXPECT_EQ(words.Row(1).Start, "0");

  LearnLine(Typed("c?"), words, questions);   // the question table still takes words
  EXPECT_EQ(questions.Count(), 1);
  EXPECT_EQ(questions.Row(1).Word, "C");
}

// "W1 W2 ... Wn", words separated by single blanks.
std::string Numbered(const std::string& prefix, int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += (i == from ? "" : " ") + prefix + std::to_string(i);
  return text;
}

// Each word list holds 200 occurrences; words of one kind past the 200th in
// a line are ignored entirely (not stored, no flags, no links), and the
// other kind is learned as usual.
TEST(Learner, WordsOfOneKindPastThe200thInALineAreIgnored) {
  VocabularyTable words(kWordCapacity);
  VocabularyTable questions(kQuestionWordCapacity);
  std::string line = Numbered("W", 1, 150) + ". " + Numbered("W", 151, 250) + "? " + Numbered("V", 1, 120) +
                     ". LATE WORDS. HOW ARE YOU? ";
  LearnLine(line, words, questions);
  EXPECT_EQ(words.Count(), 200);
  EXPECT_EQ(words.Row(150).End, "1");
  EXPECT_EQ(words.Row(150).Links, "");
  EXPECT_EQ(words.Row(151).Word, "V1");
  EXPECT_EQ(words.Row(151).Start, "1");
  EXPECT_EQ(words.Row(199).Links, "200|");
  EXPECT_EQ(words.Row(200).Word, "V50");
  EXPECT_EQ(words.Row(200).Links, "");
  EXPECT_EQ(words.Row(200).End, "0");
  EXPECT_EQ(words.Find("V51"), 0);
  EXPECT_EQ(words.Find("LATE"), 0);
  // 100 question words, then the last question: all 103 are learned.
  EXPECT_EQ(questions.Count(), 103);
  EXPECT_EQ(questions.Row(100).Links, "");
  EXPECT_EQ(questions.Row(101).Word, "HOW");
  EXPECT_EQ(questions.Row(103).End, "1");

  // A known word past the 200th is not even flagged.
  VocabularyTable again(kWordCapacity);
  again.Add("KNOWN", "0", "0");
  LearnLine(Numbered("W", 1, 200) + " KNOWN. ", again, questions);
  EXPECT_EQ(again.Row(1).End, "0");
  EXPECT_EQ(again.Row(201).Links, "");
  EXPECT_EQ(again.Count(), 201);
}

TEST(Learner, ALineWithoutTheAppendedBlankIsLearnedSafely) {
  VocabularyTable words(kWordCapacity);
  VocabularyTable questions(kQuestionWordCapacity);
  LearnLine("END?TAIL", words, questions);
  EXPECT_EQ(questions.Row(1).End, "1");
  ASSERT_EQ(words.Count(), 1);
  EXPECT_EQ(words.Row(1).Word, "TAIL");
  // The end position is the last character itself, inside the word.
  EXPECT_EQ(words.Row(1).End, "0");
}

}  // namespace
}  // namespace kivo
