/*
 * Checks the reader that turns content text into a Json tree kept in the document's own arena. A
 * parse gives a result that tests false on success and otherwise carries the JSON pointer of the
 * fault. The tests compare trees with those of Json::parse, look for the nodes in the arena before
 * a move, require an empty document after a fault, and bound the heap allocations of a large
 * parse.
 */
#include "platform/assets/content_json.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/allocations/allocation_count.h"

namespace engine {
namespace {

std::string Entries(int count) {
  std::string text = "{\"assets\": [";
  for (int i = 0; i < count; ++i)
    text += std::string(i ? ", " : "") + R"({"type": "IntVariable", "name": "Variable)" +
            std::to_string(i) + R"(", "defaultValue": )" + std::to_string(i) + "}";
  return text + "]}";
}

// The objects, arrays and strings of `j`, each once.
template <class F>
void ForEachNode(const Json& j, F&& visit) {
  if (j.is_object()) {
    // The address is that of the stored container, not of the Json value referring to it, so it
    // shows where the parser allocated. Numbers, booleans, nulls and object keys are not visited.
    visit(&j.get_ref<const Json::object_t&>());
    for (auto& [key, value] : j.items()) ForEachNode(value, visit);
  } else if (j.is_array()) {
    visit(&j.get_ref<const Json::array_t&>());
    for (auto& item : j) ForEachNode(item, visit);
  } else if (j.is_string()) {
    visit(&j.get_ref<const std::string&>());
  }
}

TEST(ContentDocument, HoldsWhatAPlainJsonReaderReads) {
  const std::string longText(40, 'y');
  // The integers are the largest unsigned and the smallest signed of 64 bits; "huge" fits neither
  // and "tiny" underflows.
  const char* texts[] = {
      R"({})",
      R"([])",
      R"("a text")",
      R"({"a": 1, "b": -2, "c": 2.5, "d": 18446744073709551615, "e": -9223372036854775808})",
      R"({"huge": 123456789012345678901234567890, "tiny": 1e-400, "exp": 1E3})",
      R"({"t": true, "f": false, "n": null, "nested": [[], {}, [[{"deep": [1, [2]]}]]]})",
      R"({"escapes": "\"\\\/\b\f\n\r\t", "unicode": "\u00e9\ud83d\ude00 é 😀"})",
  };
  for (const char* text : texts) {
    ContentDocument doc;
    ASSERT_FALSE(ParseContentJson(text, doc, 64)) << text;
    EXPECT_EQ(doc.root(), Json::parse(text)) << text;
  }
  // Keys and texts longer than a string holds in itself.
  const std::string text = "{\"" + longText + "\": [\"" + longText + "\", {\"" + longText +
                           "x\": \"" + longText + "z\"}]}";
  ContentDocument doc;
  ASSERT_FALSE(ParseContentJson(text, doc, 64));
  EXPECT_EQ(doc.root(), Json::parse(text));
  EXPECT_EQ(doc.root()[longText][1][longText + "x"], longText + "z");
}

TEST(ContentDocument, ItsTreeLivesInItsArenaAndStaysWhenTheDocumentMoves) {
  ContentDocument doc;
  // The text is a temporary that ends with this statement, so whatever is read from the tree
  // afterwards must be held by the document.
  ASSERT_FALSE(ParseContentJson(Entries(50) + " ", doc, 64));
  const void* list = &doc.root()["assets"].get_ref<const Json::array_t&>();
  size_t nodes = 0;
  ForEachNode(doc.root(), [&](const void* node) {
    ++nodes;
    EXPECT_TRUE(doc.arena().Holds(node));
  });
  // The root object, the "assets" array, and for each of the 50 entries its object and two
  // strings; "defaultValue" is a number and adds no node.
  EXPECT_EQ(nodes, 1 + 1 + 50 * 3);
  ContentDocument moved(std::move(doc));
  EXPECT_EQ(&moved.root()["assets"].get_ref<const Json::array_t&>(), list);
  EXPECT_EQ(moved.root()["assets"][49]["name"], "Variable49");
  EXPECT_EQ(doc.root(), Json::object());
}

TEST(ContentDocument, AFaultLeavesTheDocumentEmpty) {
  const std::string longKey(30, 'k');
  const struct {
    const char* why;
    std::string text, pointer;
  } faults[] = {
      {"not closed", R"({"assets": [{"type": "IntVariable", "name": ")" + longKey,
       "/assets/0/name"},
      {"a long key twice", "{\"" + longKey + "\": 1, \"" + longKey + "\": 2}", "/" + longKey},
      {"a bad value under a long key", "{\"" + longKey + "\": [1, 2,]}", "/" + longKey + "/2"},
  };
  for (auto& fault : faults) {
    ContentDocument doc;
    // The document is filled first, so the checks below also show that a failed parse drops the
    // earlier content.
    ASSERT_FALSE(ParseContentJson(R"({"before": ")" + longKey + "\"}", doc, 64));
    const auto error = ParseContentJson(fault.text, doc, 64);
    ASSERT_TRUE(error) << fault.why;
    EXPECT_EQ(doc.root(), Json::object()) << fault.why;
    EXPECT_EQ(doc.arena().reserved(), 0u) << fault.why;
    EXPECT_EQ(error->pointer, fault.pointer) << fault.why;
  }
}

TEST(ContentDocument, ParsingTakesNoHeapAllocationPerValue) {
  // Blocks double in size, so a hundred times the entries costs a few more
  // blocks, not a node each (about seven per entry on the heap).
  const std::string few = Entries(20), many = Entries(2000);
  auto allocationsOf = [](const std::string& text) {
    ContentDocument doc;
    // Counting starts after the text and the document exist and stops before the document is
    // destroyed, so it covers the parse alone.
    testing_support::AllocationCount count;
    EXPECT_FALSE(ParseContentJson(text, doc, 64));
    return count.Stop();
  };
  const uint64_t forFew = allocationsOf(few), forMany = allocationsOf(many);
  // A hundredfold total needs about seven doublings, as 2^7 is 128, so 8 leaves one to spare.
  EXPECT_LE(forMany, forFew + 8) << forFew << " allocations for 20 entries";
}

}  // namespace
}  // namespace engine
