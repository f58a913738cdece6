// Field ranges: a field that states the numbers it accepts refuses others
// where they are read, at the place of the number, and says so in its
// description and schema.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/reflection.h"

namespace engine {
namespace {

// Reads JSON into a record whose fields carry different kinds of bounds, and checks both the
// refusals and the published description. Describe attaches the bounds, BoundedType registers the
// record, and ReadError turns a refused read into its message, which the tests compare in full.
// The schema test takes the same bounds from the FieldInfo and merges them into the field's own
// schema.
struct Bounded {
  int count = 1;
  float volume = 1;
  Vec3 size{1, 1, 1};
  std::vector<int> steps;
  int free = 0;
  static void Describe(TypeBuilder<Bounded>& t) {
    t.Field("count", &Bounded::count, "How many").Range(0, 100);
    t.Field("volume", &Bounded::volume, "Loudness").AtLeast(0);
    t.Field("size", &Bounded::size).Range(0, 10);
    t.Field("steps", &Bounded::steps).AtMost(5);
    t.Field("free", &Bounded::free);
  }
};

const TypeInfo& BoundedType() {
  return TypeRegistry::Global().Register<Bounded>("FieldRangeTestRecord", TypeKind::Record);
}

// The error of reading `json` into a fresh record, or "" when it reads.
std::string ReadError(const std::string& json, Bounded* out = nullptr) {
  // Starts from the member defaults, so fields the JSON leaves out keep them.
  Bounded value;
  ReadContext ctx("f.json");
  try {
    BoundedType().ReadFields(&value, Json::parse(json), ctx);
  } catch (const ContentError& e) {
    return e.what();
  }
  // Reached only when the whole read succeeded; after a refusal `*out` is left as it was.
  if (out) *out = value;
  return "";
}

// A range on a Vec3 or a vector applies to each number inside it, so the path goes down to the
// component or index: /size/y for the object form, /size/2 for the array form. 1e300 fits no int,
// yet is reported as out of range, not as a wrong type.
TEST(FieldRange, NumbersOutsideTheRangeAreRefusedAtTheirPlace) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"count": 2147483647})",
       "f.json:/count: 2147483647 is out of this field's range: 0 to 100"},
      {R"({"count": -1})", "f.json:/count: -1 is out of this field's range: 0 to 100"},
      {R"({"volume": -0.5})", "f.json:/volume: -0.5 is out of this field's range: at least 0"},
      {R"({"size": {"x": 1, "y": 11}})",
       "f.json:/size/y: 11 is out of this field's range: 0 to 10"},
      {R"({"size": [1, 2, -3]})", "f.json:/size/2: -3 is out of this field's range: 0 to 10"},
      {R"({"steps": [1, 6]})", "f.json:/steps/1: 6 is out of this field's range: at most 5"},
      {R"({"count": 1e300})", "f.json:/count: 1e+300 is out of this field's range: 0 to 100"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.json), c.error) << c.json;
}

TEST(FieldRange, TheEndsAndUnboundedFieldsRead) {
  Bounded value;
  // Both ends are inclusive (100, 0, 10 and 5 all read), and a one-sided bound leaves the other
  // side open: -7 passes AtMost(5), 1e30 passes AtLeast(0).
  ASSERT_EQ(ReadError(R"({"count": 100, "volume": 1e30, "size": {"x": 0, "y": 10},
                          "steps": [-7, 5], "free": 2147483647})",
                      &value),
            "");
  EXPECT_EQ(value.count, 100);
  EXPECT_EQ(value.size.y, 10);
  EXPECT_EQ(value.free, 2147483647);
  // A wrong type is still the type's own error, not the range's.
  EXPECT_EQ(ReadError(R"({"count": "many"})"), "f.json:/count: expected an integer, got a text");
}

TEST(FieldRange, DescriptionAndSchemaStateTheRange) {
  const FieldInfo* count = BoundedType().FindField("count");
  ASSERT_TRUE(count && count->range);
  EXPECT_EQ(count->doc, "How many (0 to 100)");
  Json schema = schema::WithRange(count->schema(), *count->range);
  EXPECT_EQ(schema["minimum"], 0);
  EXPECT_EQ(schema["maximum"], 100);

  const FieldInfo* size = BoundedType().FindField("size");
  Json sizeSchema = schema::WithRange(size->schema(), *size->range);
  // A Vec3 may be written as an object or as an array, and the bounds must reach the numbers of
  // both alternatives.
  EXPECT_EQ(sizeSchema["anyOf"][0]["properties"]["x"]["maximum"], 10.0);
  EXPECT_EQ(sizeSchema["anyOf"][1]["items"]["minimum"], 0.0);

  const FieldInfo* steps = BoundedType().FindField("steps");
  Json stepsSchema = schema::WithRange(steps->schema(), *steps->range);
  EXPECT_EQ(stepsSchema["items"]["maximum"], 5);
  // AtMost gives no lower bound, so the minimum of the int schema must survive the merge.
  EXPECT_EQ(stepsSchema["items"]["minimum"], std::numeric_limits<int>::min()) << "type's own";
}

}  // namespace
}  // namespace engine
