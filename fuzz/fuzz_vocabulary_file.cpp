// libFuzzer entry point; the check itself is in fuzz_checks.cpp.
#include "fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kivo::fuzz::CheckVocabularyFile(data, size);
  return 0;
}
