// Which of sixteen bytes are one of a few given bytes, in one look where the
// machine has SSE2: the import's and the learner's scans for separators and
// marks pass over every byte of a text.
#pragma once

#ifdef __SSE2__
#include <emmintrin.h>

namespace kivo {

// Bit i set when byte i of the sixteen at `bytes` equals one of `wanted`.
template <typename... Wanted>
inline unsigned MatchSixteen(const void* bytes, Wanted... wanted) {
  const __m128i chunk = _mm_loadu_si128(static_cast<const __m128i*>(bytes));
  __m128i any = _mm_setzero_si128();
  ((any = _mm_or_si128(any, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(wanted))))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(any));
}

}  // namespace kivo
#endif
