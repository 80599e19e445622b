// Composing replies: forced replies, the exact order of the random draws,
// and the ways a vocabulary from a file could trap the walk: no starting
// word, a cycle that never stops, links that lead nowhere.
#include "engine/reply.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/ascii.h"
#include "console/random_clock.h"
#include "engine/learner.h"

namespace kivo {
namespace {

constexpr int kMaxReplyWords = 200;

struct Vocabulary {
  VocabularyTable Words{kWordCapacity};
  VocabularyTable Questions{kQuestionWordCapacity};

  void Learn(std::string line) { LearnLine(AsciiUpperCase(std::move(line)) + " ", Words, Questions); }
  std::string Reply() const { return ComposeReply(Words, Questions); }
};

// Fills a table from rows given as {Word, Start, Links, End}, as a load does.
void Fill(VocabularyTable& table, const std::vector<WordRow>& rows) {
  table.Clear();
  table.ReplaceRows(static_cast<int>(rows.size()), [&](int row, WordRow& cells) { cells = rows[static_cast<std::size_t>(row) - 1]; });
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// The next raw value the generator would give, as a check of how many
// draws a reply used.
int NextRaw() { return static_cast<int>(Random(1) * 32768); }

class Reply : public testing::Test {
 protected:
  void SetUp() override { ResetRandom(); }
  Vocabulary vocabulary;
};

TEST_F(Reply, EmptyVocabularyGivesTheFixedReplyWithoutDrawing) {
  EXPECT_EQ(vocabulary.Reply(), "I have no words in my vocabulary yet!");
  EXPECT_EQ(std::string(kNoWordsReply), "I have no words in my vocabulary yet!");
  EXPECT_EQ(NextRaw(), 41);
}

TEST_F(Reply, OnlyHelloAlwaysGivesHelloWithTwoDrawsEach) {
  vocabulary.Learn("hello");
  for (int i = 0; i < 20; ++i) ASSERT_EQ(vocabulary.Reply(), "HELLO.");
  // No kind draw with no questions: a probe and a stop toss per reply.
  ResetRandom();
  vocabulary.Reply();
  EXPECT_EQ(NextRaw(), 6334);
}

TEST_F(Reply, TheCatSatAlwaysGivesTheWholeSentence) {
  vocabulary.Learn("the cat sat.");
  for (int i = 0; i < 50; ++i) ASSERT_EQ(vocabulary.Reply(), "THE CAT SAT.");
}

TEST_F(Reply, OnlyQuestionsLearnedGivesQuestions) {
  vocabulary.Learn("how are you?");
  vocabulary.Learn("what is that?");
  vocabulary.Learn("are you there?");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string reply = vocabulary.Reply();
    ASSERT_EQ(reply.back(), '?') << reply;
    seen.insert(reply);
  }
  EXPECT_GT(seen.size(), 2u);
}

TEST_F(Reply, OneStatementWordAndSomeQuestionsGivesOnlyQuestions) {
  vocabulary.Learn("hello");
  vocabulary.Learn("how are you?");
  for (int i = 0; i < 50; ++i) ASSERT_EQ(vocabulary.Reply(), "HOW ARE YOU?");
}

// The draws in order: the kind, probes until a row has begun a sentence,
// then per word a stop toss and, when the walk goes on, a link. Expected
// replies worked out separately with the same generator.
TEST_F(Reply, DrawsFollowTheRuleInOrder) {
  Fill(vocabulary.Words, {{"A", "1", "2|3|", "0"}, {"B", "0", "1|3|", "1"}, {"C", "1", "", "1"}, {"D", "0", "4|", "0"}});
  Fill(vocabulary.Questions, {{"X", "1", "2|", "0"}, {"Y", "0", "1|", "1"}});
  std::vector<std::string> replies;
  for (int i = 0; i < 12; ++i) replies.push_back(vocabulary.Reply());
  EXPECT_EQ(replies, (std::vector<std::string>{"X Y X Y?", "X Y X Y X Y X Y?", "X Y?", "C.", "C.", "C.", "A B.",
                                               "C.", "X Y X Y X Y?", "C.", "X Y?", "X Y?"}));
}

// Replies built from what the learner stored: each word follows the one
// before it by a learned link, and the mark comes right after the last word.
TEST_F(Reply, RepliesWalkLearnedLinksAndEndWithTheirMark) {
  for (const char* line : {"the cat sat on the mat.", "the dog ate the bone, then it slept!",
                           "is the cat on the mat? where is the dog?", "a dog and a cat sat there",
                           "what did the dog eat? it ate the cat's dinner."}) {
    vocabulary.Learn(line);
  }
  int questions = 0;
  for (int i = 0; i < 300; ++i) {
    std::string reply = vocabulary.Reply();
    ASSERT_GE(reply.size(), 2u);
    char mark = reply.back();
    ASSERT_TRUE(mark == '.' || mark == '?') << reply;
    ASSERT_NE(reply[reply.size() - 2], ' ') << reply;
    const VocabularyTable& table = mark == '?' ? vocabulary.Questions : vocabulary.Words;
    questions += mark == '?';
    std::vector<std::string> words = Split(reply.substr(0, reply.size() - 1));
    int row = table.Find(words.front());
    ASSERT_NE(row, 0) << reply;
    EXPECT_EQ(table.Row(row).Start, "1") << reply;
    for (std::size_t w = 1; w < words.size(); ++w) {
      int next = table.Find(words[w]);
      ASSERT_NE(next, 0) << reply;
      EXPECT_NE(("|" + table.Row(row).Links).find("|" + std::to_string(next) + "|"), std::string::npos) << reply;
      row = next;
    }
    EXPECT_TRUE(table.Row(row).End == "1" || table.Row(row).Links.empty()) << reply;
  }
  EXPECT_GT(questions, 40);    // about one in three
  EXPECT_LT(questions, 160);
}

// No row has begun a sentence (a vocabulary file can say so).
// The search ends: the first probed row starts the reply, and the draws are
// one probe and then the walk's.
TEST_F(Reply, NoStartingWordStillEndsWithTheFirstProbedRow) {
  Fill(vocabulary.Words, {{"A", "0", "", "1"}, {"B", "", "", "1"}, {"C", "X", "", "1"}});
  EXPECT_EQ(vocabulary.Reply(), "A.");   // 41/32768*3 -> row 1
  EXPECT_EQ(NextRaw(), 6334);            // a probe and a toss
  for (int i = 0; i < 20; ++i) {
    std::string reply = vocabulary.Reply();
    EXPECT_TRUE(reply == "A." || reply == "B." || reply == "C.") << reply;
  }
}

// When one row far down has begun a sentence, the search is the plain one
// and finds it.
TEST_F(Reply, ASingleStartingWordAmongAThousandIsFound) {
  std::vector<WordRow> rows(kWordCapacity, WordRow{"OTHER", "0", "", "1"});
  rows.back() = WordRow{"LAST", "1", "", "1"};
  Fill(vocabulary.Words, rows);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(vocabulary.Reply(), "LAST.");
}

// A cycle of words that never ended a sentence. The walk stops at
// its bound, with the mark straight after the last word.
TEST_F(Reply, ACycleWithoutStoppingWordsIsCutAtTheBound) {
  vocabulary.Learn("a b a b .");
  ASSERT_EQ(vocabulary.Words.Row(1).End, "0");
  ASSERT_EQ(vocabulary.Words.Row(2).End, "0");
  std::string reply = vocabulary.Reply();
  std::vector<std::string> words = Split(reply);
  ASSERT_EQ(words.size(), static_cast<std::size_t>(kMaxReplyWords));
  EXPECT_GE(words.size(), 50u);
  EXPECT_EQ(reply.substr(0, 8), "A B A B ");
  EXPECT_EQ(reply.substr(reply.size() - 3), " B.");
  // Each word drew a toss and each step a link; the draws go on as usual.
  EXPECT_EQ(vocabulary.Reply().size(), reply.size());
}

// A loop that can end does end before the bound: the walk is not cut short.
TEST_F(Reply, RepliesThatCanEndAreNeverCut) {
  vocabulary.Learn("go on and on and on and on and on and on and on until the end.");
  for (int i = 0; i < 300; ++i) {
    std::string reply = vocabulary.Reply();
    ASSERT_LT(Split(reply).size(), static_cast<std::size_t>(kMaxReplyWords)) << reply;
    ASSERT_EQ(reply.substr(reply.size() - 4), "END.");
  }
}

// A link that names no row in use, or is no plain number, is read
// as row 0: an empty word is appended and the walk ends there.
TEST_F(Reply, LinksOutsideTheTableLeadToTheEmptyRow) {
  for (std::string links : {"0|", "3|", "1001|", "99999999999999999999|", "|", "-3|", "abc|", "1x|", "+2|", " 2|",
                            "0", "2147483648|"}) {
    Fill(vocabulary.Words, {{"HELLO", "1", links, "0"}, {"WORLD", "0", "", "1"}});
    ResetRandom();
    EXPECT_EQ(vocabulary.Reply(), "HELLO .") << "links " << links;
  }
}

TEST_F(Reply, LinkTextsThatAreRowNumbersAreFollowed) {
  // No "|" at all: no links counted, the whole text is link 0.
  for (std::string links : {"2", "2|", "02|", "2|2"}) {
    Fill(vocabulary.Words, {{"HELLO", "1", links, "0"}, {"WORLD", "0", "", "1"}});
    ResetRandom();
    EXPECT_EQ(vocabulary.Reply(), "HELLO WORLD.") << "links " << links;
  }
}

TEST_F(Reply, AQuestionWordWithTheLinkTextZeroEndsTheQuestion) {
  Fill(vocabulary.Questions, {{"WHAT", "1", "0", "0"}});
  EXPECT_EQ(vocabulary.Reply(), "WHAT?");
  Fill(vocabulary.Words, {{"WHAT", "1", "0", "0"}});   // a statement follows it to row 0
  Fill(vocabulary.Questions, {});
  EXPECT_EQ(vocabulary.Reply(), "WHAT .");
}

}  // namespace
}  // namespace kivo
