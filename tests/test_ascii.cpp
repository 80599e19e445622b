#include "console/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

// The whole-text form works eight bytes at a time: every byte value, at
// every offset from an eight-byte step, must come out as the one-byte form
// gives it.
TEST(AsciiUpperCase, TheWholeTextFormAgreesWithTheOneByteFormForEveryByte) {
  std::string everyByte;
  for (int round = 0; round < 2; ++round) {
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  }
  for (std::size_t offset = 0; offset < 8; ++offset) {
    const std::string text = everyByte.substr(offset);
    std::string upper = text;
    AsciiUpperCase(std::span<char>(upper));
    for (std::size_t i = 0; i < text.size(); ++i) {
      ASSERT_EQ(upper[i], AsciiUpperCase(text[i])) << "byte " << +static_cast<unsigned char>(text[i]) << " offset " << offset;
    }
  }
  EXPECT_EQ(AsciiUpperCase(std::string("az{`@AZ\x82z")), "AZ{`@AZ\x82Z");
}

}  // namespace
}  // namespace kivo
