// The key of a word: what the vocabulary's index compares before any byte
// of a stored word. Inline, and without a byte loop for a word of up to
// eight bytes (most words): the learner keys every word of every line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kivo {

// The word's hash (its length mixed in), its length and its first eight
// bytes, zero-padded. Equal keys of words of up to eight bytes are equal
// words, so a lookup seldom reads a stored word.
struct WordKey {
  std::uint64_t Head = 0;
  std::uint32_t Hash = 0;
  std::uint32_t Length = 0;
  bool operator==(const WordKey&) const = default;
};

namespace word_key_detail {

// Mixes eight bytes into the hash with one multiply.
inline std::uint64_t MixBlock(std::uint64_t hash, std::uint64_t block) {
  hash = (hash ^ block) * 0xBF58476D1CE4E5B9u;
  return hash ^ (hash >> 31);
}

// One to eight bytes, zero-padded, read without a loop or a call: as two
// four-byte pieces that may overlap, or as the first, middle and last byte.
inline std::uint64_t PaddedBlock(const char* bytes, std::size_t count) {
  if (count >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, bytes, 4);
    std::memcpy(&last, bytes + count - 4, 4);
    return first | std::uint64_t{last} << (8 * (count - 4));
  }
  auto byte = [bytes](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i); };
  return byte(0) | byte(count / 2) | byte(count - 1);
}

}  // namespace word_key_detail

inline WordKey KeyOf(std::string_view word) {
  using word_key_detail::MixBlock;
  const std::size_t size = word.size();
  WordKey key;
  key.Length = static_cast<std::uint32_t>(size);
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ size;
  if (size > 0 && size <= 8) {
    key.Head = word_key_detail::PaddedBlock(word.data(), size);
    hash = MixBlock(hash, key.Head);
  } else if (size > 8) {
    std::memcpy(&key.Head, word.data(), 8);
    hash = MixBlock(hash, key.Head);
    std::size_t pos = 8;
    for (std::uint64_t block; size - pos >= 8; pos += 8) {
      std::memcpy(&block, word.data() + pos, 8);
      hash = MixBlock(hash, block);
    }
    // The last one to seven bytes, as the last eight bytes of the word.
    if (pos < size) {
      std::uint64_t block;
      std::memcpy(&block, word.data() + size - 8, 8);
      hash = MixBlock(hash, block);
    }
  }
  key.Hash = static_cast<std::uint32_t>(hash ^ (hash >> 32));
  return key;
}

}  // namespace kivo
