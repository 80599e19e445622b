// The word map in DOT.
#include "storage/word_map.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "console/ascii.h"
#include "console/cp437.h"
#include "console/utf8.h"

namespace kivo {

namespace {

struct Kind {
  char Prefix;             // node names: s1, s2, ... and q1, q2, ...
  const char* Fill;
  const char* EdgeColour;
  const char* FaintEdgeColour;   // in a crowded map, so that the words stay readable
};
constexpr Kind kStatement{'s', "#cfe2ff", "#4a6fa5", "#4a6fa560"};
constexpr Kind kQuestion{'q', "#ffd8a8", "#c2701e", "#c2701e60"};

// dot lays words out in ranks that read like sentences, which suits a few
// words. A map with many words or many links per word would take dot
// minutes to route and come out a tangle: it is laid out by force (sfdp)
// instead, with straight, faint edges drawn under the words.
constexpr int kMostWordsInRanks = 200;
constexpr int kMostLinksPerWordInRanks = 2;
bool Crowded(int nodes, int edges) { return nodes > kMostWordsInRanks || edges > kMostLinksPerWordInRanks * nodes; }

// Both tables as one graph: node n < StatementCount is statement row n + 1,
// the rest question rows in order.
struct Graph {
  const VocabularyTable& Words;
  const VocabularyTable& Questions;
  int StatementCount;
  std::vector<std::vector<int>> Next;       // distinct links, in the row's order
  std::vector<std::vector<int>> Previous;   // the same links the other way

  int Size() const { return static_cast<int>(Next.size()); }
  bool IsQuestion(int node) const { return node >= StatementCount; }
  const VocabularyTable& TableOf(int node) const { return IsQuestion(node) ? Questions : Words; }
  int RowOf(int node) const { return IsQuestion(node) ? node - StatementCount + 1 : node + 1; }
  const WordRow& Cells(int node) const { return TableOf(node).Row(RowOf(node)); }
  int Degree(int node) const { return static_cast<int>(Next[node].size() + Previous[node].size()); }
};


// The rows a Links cell names: each entry ends with "|"; a cell without
// any "|" is one entry, as the walk takes it.
std::vector<int> LinkedRows(std::string_view links, int rows) {
  std::vector<int> linked;
  std::size_t from = 0;
  for (std::size_t bar = links.find('|'); bar != std::string_view::npos; bar = links.find('|', from)) {
    linked.push_back(LinkedRow(links.substr(from, bar - from), rows));
    from = bar + 1;
  }
  if (from == 0) linked.push_back(LinkedRow(links, rows));
  return linked;
}

void AddTableLinks(Graph& graph, const VocabularyTable& table, int firstNode) {
  // The row whose links last reached each row: a repeated entry is one link
  // (a row of a file may repeat hundreds of entries).
  std::vector<int> lastReachedFrom(static_cast<std::size_t>(table.Count()) + 1, 0);
  for (int row = 1; row <= table.Count(); ++row) {
    int from = firstNode + row - 1;
    for (int linked : LinkedRows(table.Row(row).Links, table.Count())) {
      if (linked == 0 || lastReachedFrom[linked] == row) continue;
      lastReachedFrom[linked] = row;
      int to = firstNode + linked - 1;
      graph.Next[from].push_back(to);
      graph.Previous[to].push_back(from);
    }
  }
}

Graph BuildGraph(const VocabularyTable& words, const VocabularyTable& questions) {
  Graph graph{words, questions, words.Count(), {}, {}};
  std::size_t size = static_cast<std::size_t>(words.Count() + questions.Count());
  graph.Next.resize(size);
  graph.Previous.resize(size);
  AddTableLinks(graph, words, 0);
  AddTableLinks(graph, questions, words.Count());
  return graph;
}

// How far each node is from a node holding `word`, following links either
// way, up to `depth`; -1 for a node farther away.
std::vector<int> DistancesFrom(const Graph& graph, std::string_view word, int depth) {
  std::vector<int> distance(static_cast<std::size_t>(graph.Size()), -1);
  std::deque<int> waiting;
  for (int node = 0; node < graph.Size(); ++node) {
    if (graph.Cells(node).Word == word) {
      distance[node] = 0;
      waiting.push_back(node);
    }
  }
  while (!waiting.empty()) {
    int node = waiting.front();
    waiting.pop_front();
    if (distance[node] >= depth) continue;
    for (const auto* neighbours : {&graph.Next[node], &graph.Previous[node]}) {
      for (int neighbour : *neighbours) {
        if (distance[neighbour] >= 0) continue;
        distance[neighbour] = distance[node] + 1;
        waiting.push_back(neighbour);
      }
    }
  }
  return distance;
}

// Keeps the `top` shown nodes that come first: the word asked for (distance
// 0) before the others, then most links; stable, so ties go to the earlier
// node.
void KeepTop(const Graph& graph, int top, const std::vector<int>& distance, std::vector<bool>& shown) {
  std::vector<int> candidates;
  for (int node = 0; node < graph.Size(); ++node) {
    if (shown[node]) candidates.push_back(node);
  }
  if (static_cast<int>(candidates.size()) <= top) return;
  auto rank = [&](int node) { return std::pair{distance[node] == 0, graph.Degree(node)}; };
  std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) { return rank(a) > rank(b); });
  std::fill(shown.begin(), shown.end(), false);
  for (int i = 0; i < top; ++i) shown[candidates[i]] = true;
}

std::vector<bool> ChooseNodes(const Graph& graph, const WordMapChoice& choice) {
  std::vector<bool> shown(static_cast<std::size_t>(graph.Size()), true);
  std::vector<int> distance(shown.size(), -1);
  if (!choice.Around.empty()) {
    distance = DistancesFrom(graph, choice.Around, std::max(choice.Depth, 0));
    for (std::size_t node = 0; node < shown.size(); ++node) shown[node] = distance[node] >= 0;
  }
  if (choice.Top > 0) KeepTop(graph, choice.Top, distance, shown);
  return shown;
}

// A word as the text of a quoted DOT label: UTF-8, with the quote and the
// backslash escaped (a label reads "\N" and the like as its own escapes)
// and "&" written as an entity (labels read "&amp;" and the like as one).
std::string LabelText(std::string_view word) {
  std::string label;
  for (char c : word) {
    if (c == '"' || c == '\\') {
      label += '\\';
      label += c;
    } else if (c == '&') {
      label += "&amp;";
    } else {
      label += Cp437ToUtf8(static_cast<std::uint8_t>(c));
    }
  }
  return label;
}

std::string NodeName(const Graph& graph, int node) {
  const Kind& kind = graph.IsQuestion(node) ? kQuestion : kStatement;
  return kind.Prefix + std::to_string(graph.RowOf(node));
}

// The legend as the graph's label: sample cells drawn as the nodes are.
constexpr const char* kLegend =
    "<<TABLE BORDER=\"0\" CELLSPACING=\"6\"><TR>"
    "<TD BORDER=\"1\" BGCOLOR=\"#cfe2ff\">statement word</TD>"
    "<TD BORDER=\"1\" BGCOLOR=\"#ffd8a8\">question word</TD>"
    "<TD BORDER=\"3\">begins a sentence</TD>"
    "<TD><TABLE BORDER=\"1\" CELLBORDER=\"1\" CELLSPACING=\"2\"><TR><TD>ends a sentence</TD></TR></TABLE></TD>"
    "<TD>A → B: B has followed A</TD>"
    "</TR></TABLE>>";

void WriteHeader(bool crowded, std::string& dot) {
  dot += "digraph vocabulary {\n";
  dot += crowded ? "  graph [layout=sfdp, overlap=false, splines=false, outputorder=edgesfirst, "
                 : "  graph [rankdir=LR, ";
  dot += "labelloc=t, fontname=\"DejaVu Sans\", label=";
  dot += kLegend;
  dot += "];\n";
  dot += "  node [shape=box, style=\"rounded,filled\", fontname=\"DejaVu Sans\"];\n";
  dot += "  edge [arrowsize=0.6];\n";
}

void WriteNode(const Graph& graph, int node, std::string& dot) {
  const WordRow& cells = graph.Cells(node);
  const Kind& kind = graph.IsQuestion(node) ? kQuestion : kStatement;
  dot += "  " + NodeName(graph, node) + " [label=\"" + LabelText(cells.Word) + "\", fillcolor=\"" + kind.Fill + "\"";
  if (cells.Start == "1") dot += ", penwidth=3";
  if (cells.End == "1") dot += ", peripheries=2";
  dot += "];\n";
}

// The links between shown words, in node order.
std::vector<std::pair<int, int>> ShownEdges(const Graph& graph, const std::vector<bool>& shown) {
  std::vector<std::pair<int, int>> edges;
  for (int from = 0; from < graph.Size(); ++from) {
    if (!shown[from]) continue;
    for (int to : graph.Next[from]) {
      if (shown[to]) edges.emplace_back(from, to);
    }
  }
  return edges;
}

void WriteEdge(const Graph& graph, std::pair<int, int> edge, bool crowded, std::string& dot) {
  const Kind& kind = graph.IsQuestion(edge.first) ? kQuestion : kStatement;
  dot += "  " + NodeName(graph, edge.first) + " -> " + NodeName(graph, edge.second) + " [color=\"" +
         (crowded ? kind.FaintEdgeColour : kind.EdgeColour) + "\"];\n";
}

}  // namespace

std::string WordMapDot(const VocabularyTable& words, const VocabularyTable& questions, const WordMapChoice& choice) {
  Graph graph = BuildGraph(words, questions);
  std::vector<bool> shown = ChooseNodes(graph, choice);
  std::vector<std::pair<int, int>> edges = ShownEdges(graph, shown);
  bool crowded = Crowded(static_cast<int>(std::count(shown.begin(), shown.end(), true)), static_cast<int>(edges.size()));
  std::string dot;
  WriteHeader(crowded, dot);
  for (int node = 0; node < graph.Size(); ++node) {
    if (shown[node]) WriteNode(graph, node, dot);
  }
  for (std::pair<int, int> edge : edges) WriteEdge(graph, edge, crowded, dot);
  dot += "}\n";
  return dot;
}

bool VocabularyHolds(const VocabularyTable& words, const VocabularyTable& questions, std::string_view word) {
  return words.Find(word) != 0 || questions.Find(word) != 0;
}

std::string WordFromUtf8(std::string_view typed) {
  std::string word;
  for (char32_t c : DecodeUtf8(typed).Text) {
    word += static_cast<char>(TypedCharacterToCp437(c).value_or('?'));
  }
  return AsciiUpperCase(word);
}

}  // namespace kivo
