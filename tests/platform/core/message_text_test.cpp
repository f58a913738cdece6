/*
 * Checks the helpers that word messages about names: bounded edit distances come from a table,
 * while suggestions, quoting and articles are compared with exact strings.
 */
#include "platform/core/message_text.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(BoundedEditDistance, IsTheEditDistanceUpToTheLimitAndLimitPlusOneBeyond) {
  struct Case {
    const char* a;
    const char* b;
    size_t limit, expected;
  } cases[] = {
      {"", "", 3, 0},
      {"Coins", "Coins", 3, 0},
      {"Coinz", "Coins", 3, 1},
      {"Cions", "Coins", 3, 2},
      {"", "abc", 3, 3},
      {"", "abcd", 3, 4},
      {"kitten", "sitting", 3, 3},
      {"kitten", "sitting", 2, 3},
      {"abcdef", "ab", 3, 4},
      {"xabcdefgh", "abcdefghx", 3, 2},  // a shift along the band
      {"abcdefgh", "hgfedcba", 3, 4},
  };
  // The distance is symmetric, so each pair is also tried swapped. "kitten" and "sitting" are 3
  // apart; under a limit of 2 the answer is 2 + 1 = 3, here meaning "too far".
  for (auto& c : cases) {
    EXPECT_EQ(BoundedEditDistance(c.a, c.b, c.limit), c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(BoundedEditDistance(c.b, c.a, c.limit), c.expected) << c.b << " / " << c.a;
  }
}

TEST(Suggest, PicksTheClosestNameOrALetterCaseVariantAndNothingFar) {
  EXPECT_EQ(Suggest("Coinz", {"Gems", "Coins", "Coin"}), " (did you mean \"Coins\"?)");
  EXPECT_EQ(ClosestName("MIDDLECENTER", {"MiddleLeft", "MiddleCenter"}), "MiddleCenter");
  EXPECT_EQ(Suggest("Zebra", {"Coins", "Gems"}), "");
}

TEST(QuoteName, EscapesControlBytesAndCutsLongNames) {
  // The explicit length of 5 keeps the bytes after the embedded NUL, where a plain C string would
  // end.
  EXPECT_EQ(QuoteName(std::string("a\0b\n\"", 5)), R"("a\u0000b\n\"")");
  EXPECT_EQ(QuoteName(std::string(100, 'x')),
            "\"" + std::string(kShownNameLength, 'x') + "...\" (100 bytes)");
  EXPECT_EQ(WithArticle("IntVariable"), "an IntVariable");
  EXPECT_EQ(WithArticle("Counter"), "a Counter");
}

}  // namespace
}  // namespace engine
