// English-like text for the benchmarks: deterministic, so that every run
// measures the same work.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/ascii.h"

namespace kivo {

// Text made of sentences of common English words and invented ones, drawn
// with the skewed frequencies of real text (a few words very often, most
// rarely), with commas and the three marks. Deterministic, so every run
// measures the same work.
class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : random_(seed) {
    const char* common[] = {
        "the", "of", "and", "to", "a", "in", "is", "it", "you", "that", "he", "was", "for", "on", "are", "with",
        "as", "i", "his", "they", "be", "at", "one", "have", "this", "from", "or", "had", "by", "hot", "word",
        "but", "what", "some", "we", "can", "out", "other", "were", "all", "there", "when", "up", "use", "your",
        "how", "said", "an", "each", "she", "which", "do", "their", "time", "if", "will", "way", "about", "many",
        "then", "them", "write", "would", "like", "so", "these", "her", "long", "make", "thing", "see", "him",
        "two", "has", "look", "more", "day", "could", "go", "come", "did", "number", "sound", "no", "most",
        "people", "my", "over", "know", "water", "than", "call", "first", "who", "may", "down", "side", "been",
        "now", "find", "any", "new", "work", "part", "take", "get", "place", "made", "live", "where", "after",
        "back", "little", "only", "round", "man", "year", "came", "show", "every", "good", "me", "give", "our",
        "under", "name", "very", "through", "just", "form", "sentence", "great", "think", "say", "help", "low",
        "line", "differ", "turn", "cause", "much", "mean", "before", "move", "right", "boy", "old", "too", "same",
        "tell", "does", "set", "three", "want", "air", "well", "also", "play", "small", "end", "put", "home",
        "read", "hand", "port", "large", "spell", "add", "even", "land", "here", "must", "big", "high", "such",
        "follow", "act", "why", "ask", "men", "change", "went", "light", "kind", "off", "need", "house",
        "picture", "try", "us", "again", "animal", "point", "mother", "world", "near", "build", "self", "earth",
        "father", "don't", "it's"};
    for (const char* word : common) words_.push_back(word);
    const char* syllables[] = {"ta", "ren", "mo", "li", "sar", "ve", "kon", "du", "pel", "ri", "nas", "tho",
                               "gar", "bi", "lun", "fe", "dor", "mi", "sten", "ca"};
    while (words_.size() < 5000) {
      std::string word;
      int parts = 2 + static_cast<int>(random_() % 2);
      for (int p = 0; p < parts; ++p) word += syllables[random_() % 20];
      words_.push_back(word);
    }
    // Zipf weights: the k-th word is drawn in proportion to 1/k.
    std::vector<double> weights;
    for (std::size_t k = 1; k <= words_.size(); ++k) weights.push_back(1.0 / static_cast<double>(k));
    pick_ = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
  }

  // One sentence of `length` words with its mark, as written.
  std::string Sentence(int length) {
    std::string sentence;
    for (int w = 0; w < length; ++w) {
      if (w > 0) sentence += random_() % 12 == 0 ? ", " : " ";
      sentence += words_[pick_(random_)];
    }
    auto mark = random_() % 20;
    sentence += mark < 14 ? "." : mark < 19 ? "?" : "!";
    return sentence;
  }

  // One typed line of one to three sentences as the loop hands it over.
  std::string Line() {
    std::string line;
    int sentences = 1 + static_cast<int>(random_() % 3);
    for (int s = 0; s < sentences; ++s) line += Sentence(4 + static_cast<int>(random_() % 11)) + " ";
    return AsTyped(line);
  }

  // Upper case, as the loop hands a line to the learner (the blank that it
  // appends is already there).
  static std::string AsTyped(std::string line) { return AsciiUpperCase(std::move(line)); }

  // About `bytes` of running text in lines of about 70 characters, as a
  // text file to import would hold it.
  std::string Prose(std::size_t bytes) {
    std::string text;
    std::size_t lineStart = 0;
    while (text.size() < bytes) {
      std::string sentence = Sentence(4 + static_cast<int>(random_() % 16));
      for (std::size_t begin = 0; begin < sentence.size();) {
        std::size_t blank = sentence.find(' ', begin);
        std::size_t end = blank == std::string::npos ? sentence.size() : blank;
        if (text.size() - lineStart + end - begin > 70) {
          text += '\n';
          lineStart = text.size();
        } else if (text.size() > lineStart) {
          text += ' ';
        }
        text.append(sentence, begin, end - begin);
        begin = end + 1;
      }
    }
    return text + '\n';
  }

  std::vector<std::string> Lines(std::size_t bytes) {
    std::vector<std::string> lines;
    std::size_t total = 0;
    while (total < bytes) {
      lines.push_back(Line());
      total += lines.back().size();
    }
    return lines;
  }

 private:
  std::mt19937 random_;
  std::vector<std::string> words_;
  std::discrete_distribution<std::size_t> pick_;
};

}  // namespace kivo
