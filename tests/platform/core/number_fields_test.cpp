// The number readers shared by content and the save file: what fits a field
// is that value, what does not is an error naming the place, never a wrapped
// or silently changed value.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/json_writer.h"
#include "platform/core/reflection.h"

namespace engine {
namespace {

// The value read from `json`, or the error message.
template <class T>
std::optional<T> Read(const std::string& json, std::string* error = nullptr) {
  ReadContext ctx("f.json");
  ReadContext::Segment s(ctx, "val");
  T value{};
  try {
    FieldTraits<T>::Read(value, Json::parse(json), ctx);
  } catch (const ContentError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
  return value;
}

TEST(NumberFields, TextsThatRoundToAFiniteFloatAreThatFloat) {
  constexpr float kMax = std::numeric_limits<float>::max();
  struct Case {
    const char* text;
    float expected;
  } cases[] = {
      {"3.4028235e38", kMax},
      {"3.40282347e38", kMax},
      {"3.4028235e+38", kMax},  // what the writer writes for the largest float
      {"-3.4028235e38", -kMax},
      {"1e-50", 0.0f},  // underflow is zero, not an error
      {"0.1", 0.1f},
      {"7", 7.0f},
  };
  for (const Case& c : cases) {
    std::string error;
    auto value = Read<float>(c.text, &error);
    ASSERT_TRUE(value) << c.text << ": " << error;
    EXPECT_EQ(*value, c.expected) << c.text;
  }
}

TEST(NumberFields, TextsBeyondTheFloatRangeAfterRoundingAreOutOfRange) {
  for (const char* text :
       {"3.4028236e38", "340282356779733661637539395458142568448", "-3.5e38", "1e39"}) {
    std::string error;
    EXPECT_FALSE(Read<float>(text, &error)) << text;
    EXPECT_EQ(error, "f.json:/val: number out of the float range") << text;
  }
}

TEST(NumberFields, IntegersOutsideTheFieldsRangeAreErrorsNotWrapped) {
  struct Case {
    const char* text;
    std::string error;
  } cases[] = {
      {"18446744073709551615",
       "f.json:/val: integer 18446744073709551615 out of range -2147483648..2147483647"},
      {"9223372036854775808",
       "f.json:/val: integer 9223372036854775808 out of range -2147483648..2147483647"},
      {"2147483648", "f.json:/val: integer 2147483648 out of range -2147483648..2147483647"},
      {"-2147483649", "f.json:/val: integer -2147483649 out of range -2147483648..2147483647"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Read<int32_t>(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  EXPECT_FALSE(Read<int64_t>("18446744073709551615", &error));
  EXPECT_EQ(error,
            "f.json:/val: integer 18446744073709551615 out of range "
            "-9223372036854775808..9223372036854775807");
  EXPECT_EQ(Read<int64_t>("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(Read<int32_t>("-2147483648"), INT32_MIN);
}

TEST(NumberFields, NegativeZeroKeepsItsSignThroughTheWriterAndTheReader) {
  std::string out;
  JsonWriter w(out);
  w.BeginArray();
  w.Float(-0.0f);
  w.Double(-0.0);
  w.Float(0.0f);
  w.EndArray();
  EXPECT_EQ(out, "[-0.0,-0.0,0]");
  auto value = Read<float>("-0.0");
  ASSERT_TRUE(value);
  EXPECT_TRUE(std::signbit(*value));
}

}  // namespace
}  // namespace engine
