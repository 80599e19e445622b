// The word map: the DOT text of a small vocabulary against a fixture, the
// choice of words on full tables, and labels that Graphviz itself renders
// back to the words.
#include "storage/word_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// Fills a table with exact cells, as a file would.
void Fill(VocabularyTable& table, const std::vector<WordRow>& rows) {
  table.ReplaceRows(static_cast<int>(rows.size()), [&](int row, WordRow& cells) { cells = rows[row - 1]; });
}

// What a map shows: node names with their labels, and edges as "a -> b".
struct MapParts {
  std::vector<std::pair<std::string, std::string>> Nodes;
  std::set<std::string> Names;
  std::set<std::string> Edges;
};

MapParts Parse(const std::string& dot) {
  static const std::regex node(R"re(^  ([sq]\d+) \[label="((?:[^"\\]|\\.)*)")re");
  static const std::regex edge(R"(^  ([sq]\d+) -> ([sq]\d+) )");
  MapParts parts;
  std::istringstream lines(dot);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, node)) {
      parts.Nodes.emplace_back(match[1], match[2]);
      parts.Names.insert(match[1]);
    } else if (std::regex_search(line, match, edge)) {
      parts.Edges.insert(match[1].str() + " -> " + match[2].str());
    }
  }
  return parts;
}

TEST(WordMap, SmallVocabularyMatchesTheFixture) {
  VocabularyTable words(kWordCapacity), questions(kQuestionWordCapacity);
  // A repeated entry is one link; a row past the count and a non-number
  // name no word, as the reply's walk reads them.
  Fill(words, {{"HELLO", "1", "2|3|2|", "0"}, {"THERE", "0", "3|", "1"}, {"YOU", "1", "1|9|X|", "1"}});
  Fill(questions, {{"HOW", "1", "2|", "0"}, {"ARE", "0", "2|", "1"}});
  std::string expected = support::ReadFile(fs::path(KIVO_TEST_DATA) / "word_map" / "small.dot");
  EXPECT_EQ(WordMapDot(words, questions, {}), expected);
}

// 1000 statement words W1..W1000, each leading to the next, and the last,
// HUB, leading to W1..W10 as well; 500 question words W1..W500 in a chain.
class FullTables : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<WordRow> statements;
    for (int row = 1; row <= kWordCapacity; ++row) {
      std::string links = row < kWordCapacity ? std::to_string(row + 1) + "|" : "";
      if (row == kWordCapacity) {
        for (int to = 1; to <= 10; ++to) links += std::to_string(to) + "|";
      }
      statements.push_back({row == kWordCapacity ? "HUB" : "W" + std::to_string(row), "0", links, "0"});
    }
    std::vector<WordRow> asked;
    for (int row = 1; row <= kQuestionWordCapacity; ++row) {
      asked.push_back({"W" + std::to_string(row), "0", row < kQuestionWordCapacity ? std::to_string(row + 1) + "|" : "", "0"});
    }
    Fill(words_, statements);
    Fill(questions_, asked);
  }

  MapParts Map(const WordMapChoice& choice) const { return Parse(WordMapDot(words_, questions_, choice)); }

  VocabularyTable words_{kWordCapacity}, questions_{kQuestionWordCapacity};
};

TEST_F(FullTables, EveryWordAndEveryLinkWithoutAChoice) {
  MapParts map = Map({});
  EXPECT_EQ(map.Nodes.size(), 1500u);
  EXPECT_EQ(map.Names.size(), 1500u);
  EXPECT_EQ(map.Edges.size(), 999u + 10u + 499u);
  EXPECT_TRUE(map.Edges.contains("s1000 -> s1"));
  EXPECT_TRUE(map.Edges.contains("q499 -> q500"));
}

TEST_F(FullTables, AroundKeepsTheWordsWithinSoManyLinksEitherWayInBothTables) {
  const struct {
    const char* Word;
    int Depth;
    std::set<std::string> Names;
  } cases[] = {
      {"W500", 0, {"s500", "q500"}},
      {"W500", 2, {"s498", "s499", "s500", "s501", "s502", "q498", "q499", "q500"}},
      // Out along the hub's links and back against the chain.
      {"HUB", 1, {"s999", "s1000", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10"}},
      {"W5", 1, {"s4", "s5", "s6", "s1000", "q4", "q5", "q6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Word) + " depth " + std::to_string(c.Depth));
    WordMapChoice choice;
    choice.Around = c.Word;
    choice.Depth = c.Depth;
    MapParts map = Map(choice);
    EXPECT_EQ(map.Names, c.Names);
    for (const std::string& edge : map.Edges) {
      std::string from = edge.substr(0, edge.find(' ')), to = edge.substr(edge.rfind(' ') + 1);
      EXPECT_TRUE(c.Names.contains(from) && c.Names.contains(to)) << edge;
    }
  }
  WordMapChoice choice;
  choice.Around = "W500";
  EXPECT_EQ(Map(choice).Edges, (std::set<std::string>{"s498 -> s499", "s499 -> s500", "s500 -> s501", "s501 -> s502",
                                                     "q498 -> q499", "q499 -> q500"}));
}

TEST_F(FullTables, TopKeepsTheWordsWithMostLinksAndTheLinksBetweenThem) {
  // HUB has 11 links; W2..W10 three each (the chain in and out, the hub);
  // ties go to the earlier row.
  WordMapChoice choice;
  choice.Top = 4;
  MapParts map = Map(choice);
  EXPECT_EQ(map.Names, (std::set<std::string>{"s1000", "s2", "s3", "s4"}));
  EXPECT_EQ(map.Edges,
            (std::set<std::string>{"s1000 -> s2", "s1000 -> s3", "s1000 -> s4", "s2 -> s3", "s3 -> s4"}));
  choice.Top = kWordMapDefaultTop;
  EXPECT_EQ(Map(choice).Nodes.size(), 150u);
  // Within a neighbourhood, the word itself (in both tables), then the top
  // of the rest.
  choice.Around = "W5";
  choice.Depth = 1;
  choice.Top = 3;
  EXPECT_EQ(Map(choice).Names, (std::set<std::string>{"s5", "q5", "s1000"}));
}

// The texts Graphviz draws in the nodes of an SVG, entities decoded.
std::vector<std::string> NodeTexts(const std::string& svg) {
  static const std::regex text(R"(<g id="node\d+" class="node">[\s\S]*?<text[^>]*>([^<]*)</text>)");
  std::vector<std::string> texts;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
    std::string t = (*it)[1];
    for (auto [entity, plain] : {std::pair{"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
      for (std::size_t at; (at = t.find(entity)) != std::string::npos;) t.replace(at, std::string(entity).size(), plain);
    }
    texts.push_back(t);
  }
  return texts;
}

TEST(WordMap, GraphvizDrawsEveryWordAsItIs) {
  // Quotes, backslashes (a label reads "\N" as the node's name and "\l" as
  // a line end), "&" (an entity in a label), markup, code page 437 letters
  // and a control byte's glyph.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SAY\"HI\"", "SAY\"HI\""}, {"A\\B", "A\\B"},         {"\\N", "\\N"},       {"X\\", "X\\"},
      {"L\\l", "L\\l"},           {"&AMP;", "&AMP;"},       {"&", "&"},           {"<B>", "<B>"},
      {"CAF\x82", "CAFé"},        {"\x9A" "BER", "ÜBER"}, {"\x01", "☺"},     {"IT'S", "IT'S"},
  };
  VocabularyTable words(kWordCapacity), questions(kQuestionWordCapacity);
  std::vector<WordRow> rows;
  for (const auto& [word, shown] : cases) rows.push_back({word, "1", "1|", "1"});
  Fill(words, rows);

  fs::path folder = support::MakeScratchFolder("kivo_word_map");
  ASSERT_FALSE(folder.empty());
  support::WriteFile(folder / "map.dot", WordMapDot(words, questions, {}));
  std::string command = "dot -Tsvg '" + (folder / "map.dot").string() + "' 2>&1";
  std::FILE* dot = popen(command.c_str(), "r");
  ASSERT_NE(dot, nullptr);
  std::string svg;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, dot)) > 0;) svg.append(block, n);
  int status = pclose(dot);
  support::RemoveScratchFolder(folder);
  ASSERT_EQ(status, 0) << "dot -Tsvg failed (graphviz is installed by scripts/install_deps):\n" << svg;

  std::vector<std::string> expected;
  for (const auto& [word, shown] : cases) expected.push_back(shown);
  EXPECT_EQ(NodeTexts(svg), expected);
}

TEST(WordMap, TypedWordsAreReadAsTheLearnerStoresThem) {
  EXPECT_EQ(WordFromUtf8("café"), "CAF\x82");
  EXPECT_EQ(WordFromUtf8("Hello"), "HELLO");
  EXPECT_EQ(WordFromUtf8("a€b"), "A?B");   // no glyph for the euro sign
  VocabularyTable words(kWordCapacity), questions(kQuestionWordCapacity);
  Fill(questions, {{"HOW", "1", "", "1"}});
  EXPECT_TRUE(VocabularyHolds(words, questions, "HOW"));
  EXPECT_FALSE(VocabularyHolds(words, questions, "WHO"));
}

}  // namespace
}  // namespace kivo
