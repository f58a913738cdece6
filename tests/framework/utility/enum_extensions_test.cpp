/*
 * Checks conversions between enumerations and their numbers or names, which rely on the members
 * registered in the global TypeRegistry. The fixture registers Fruit and Flags before each test,
 * while Unregistered is left out on purpose. An unknown value or name is an ordinary result or a
 * parse error, but an unregistered type throws logic_error.
 */
#include "framework/utility/enum_extensions.h"

#include <gtest/gtest.h>

namespace MIRN::Systems::Utility {
namespace {

enum class Fruit { None = 0, Apple = 1, Pear = 2 };
enum class Flags { A = 1, B = 2 };
enum class Unregistered { X };

class EnumExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& registry = engine::TypeRegistry::Global();
    registry.RegisterEnum<Fruit>(
        "Fruit", {{"None", Fruit::None}, {"Apple", Fruit::Apple}, {"Pear", Fruit::Pear}});
    registry.RegisterEnum<Flags>("Flags", {{"A", Flags::A}, {"B", Flags::B}});
  }
};

TEST_F(EnumExtensionsTest, EnumToIntGivesNothingForUndefinedValues) {
  EXPECT_EQ(EnumExtensions::EnumToInt(Fruit::Pear), 2);
  EXPECT_EQ(EnumExtensions::EnumToInt(Fruit::None), 0);
  // 1 | 2 = 3 is no registered member, so a combination of flags counts as undefined.
  EXPECT_EQ(EnumExtensions::EnumToInt(static_cast<Flags>(3)), std::nullopt);  // A | B
  EXPECT_EQ(EnumExtensions::EnumToInt(static_cast<Fruit>(7)), std::nullopt);
}

TEST_F(EnumExtensionsTest, TryParseMatchesMemberNamesExactly) {
  Fruit fruit = Fruit::Pear;
  EXPECT_TRUE(StringExtensions::TryParse("Apple", fruit));
  EXPECT_EQ(fruit, Fruit::Apple);
  for (const char* text : {"apple", "APPLE", " Apple", "Apple ", "1", "", "Banana"}) {
    // Starting from Pear makes the reset visible: a failed TryParse must write the zero value,
    // None. Case, blanks and numeric text such as "1" all prevent a match.
    fruit = Fruit::Pear;
    EXPECT_FALSE(StringExtensions::TryParse(text, fruit)) << text;
    EXPECT_EQ(fruit, Fruit{}) << text;
  }
}

TEST_F(EnumExtensionsTest, EnumParseThrowsForUnknownNames) {
  EXPECT_EQ(StringExtensions::EnumParse<Fruit>("Pear"), Fruit::Pear);
  try {
    StringExtensions::EnumParse<Fruit>("pear");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "\"pear\" is not a member of Fruit");
  }
}

TEST_F(EnumExtensionsTest, UnregisteredEnumerationIsAProgrammingError) {
  Unregistered value;
  // TryParse throws here instead of returning false, which keeps a missing registration apart from
  // an unknown name.
  EXPECT_THROW(StringExtensions::TryParse("X", value), std::logic_error);
  EXPECT_THROW(EnumExtensions::EnumToInt(Unregistered::X), std::logic_error);
}

}  // namespace
}  // namespace MIRN::Systems::Utility
