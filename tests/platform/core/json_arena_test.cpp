#include "platform/core/json_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/core/reflection.h"

namespace engine {
namespace {

const std::string kLongText(100, 'x');  // beyond a std::string's own storage

// The objects, arrays and strings of `j`, depth first, each once.
template <class F>
void ForEachNode(const Json& j, F&& visit) {
  if (j.is_object()) {
    visit(&j.get_ref<const Json::object_t&>());
    for (auto& [key, value] : j.items()) ForEachNode(value, visit);
  } else if (j.is_array()) {
    visit(&j.get_ref<const Json::array_t&>());
    if (!j.empty()) visit(j.get_ref<const Json::array_t&>().data());
    for (auto& item : j) ForEachNode(item, visit);
  } else if (j.is_string()) {
    visit(&j.get_ref<const std::string&>());
  }
}

TEST(JsonArena, ValuesMadeUnderAUseTakeTheirNodesFromTheArena) {
  JsonArena arena;
  // Made and dropped like a parsed tree: in place, never destroyed.
  alignas(Json) unsigned char storage[sizeof(Json)];
  Json* tree = nullptr;
  {
    JsonArena::Use use(&arena);
    tree = new (storage) Json(Json::object());
    auto& members = tree->get_ref<Json::object_t&>();
    for (int i = 0; i < 200; ++i) {
      auto [member, added] = members.try_emplace("key" + std::to_string(i) + kLongText);
      arena.Adopt(member->first);
      member->second = Json::array();
      for (int n = 0; n < 5; ++n) member->second.push_back(kLongText + std::to_string(n));
      for (auto& item : member->second) arena.Adopt(item.get_ref<const std::string&>());
    }
  }
  size_t nodes = 0;
  ForEachNode(*tree, [&](const void* node) {
    ++nodes;
    EXPECT_TRUE(arena.Holds(node));
  });
  EXPECT_EQ(nodes, 1 + 200 * (2 + 5));
  EXPECT_GT(arena.used(), 200 * 5 * sizeof(std::string));
  EXPECT_LE(arena.used(), arena.reserved());
  EXPECT_EQ((*tree)["key7" + kLongText][3], kLongText + "3");
  // The arena's destructor frees the long texts; the sanitizer build finds
  // any it missed (a leak) or freed twice.
}

TEST(JsonArena, OutsideAUseAndUnderANullUseValuesAreOnTheHeap) {
  JsonArena arena;
  const Json before = Json::array({kLongText});
  Json dropped = Json::array({kLongText});
  EXPECT_FALSE(arena.Holds(&before.get_ref<const Json::array_t&>()));
  EXPECT_EQ(JsonArena::Current(), nullptr);
  {
    JsonArena::Use use(&arena);
    EXPECT_EQ(JsonArena::Current(), &arena);
    {
      JsonArena::Use heap(nullptr);
      EXPECT_EQ(JsonArena::Current(), nullptr);
      const Json made = Json::object({{"a", 1}});
      EXPECT_FALSE(arena.Holds(&made.get_ref<const Json::object_t&>()));
    }
    EXPECT_EQ(JsonArena::Current(), &arena);
    // A heap value dropped while the arena is in use goes back to the heap
    // (the sanitizer build reports a leak otherwise).
    dropped = nullptr;
    Json copy = before;
    EXPECT_TRUE(arena.Holds(&copy.get_ref<const Json::array_t&>()));
    copy = nullptr;  // arena nodes dropped: only the copied text is freed
  }
  EXPECT_EQ(JsonArena::Current(), nullptr);
  const Json after = before;
  EXPECT_FALSE(arena.Holds(&after.get_ref<const Json::array_t&>()));
}

TEST(JsonArena, BlocksGrowAndALargeRequestGetsABlockOfItsOwn) {
  JsonArena arena;
  void* first = arena.Allocate(24, 8);
  EXPECT_TRUE(arena.Holds(first));
  EXPECT_EQ(arena.reserved(), JsonArena::kFirstBlockBytes);
  const size_t large = JsonArena::kLargestBlockBytes + 1;
  auto* big = static_cast<unsigned char*>(arena.Allocate(large, 16));
  EXPECT_TRUE(arena.Holds(big));
  EXPECT_TRUE(arena.Holds(big + large - 1));
  EXPECT_FALSE(arena.Holds(big + large));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(big) % 16, 0u);
  // Alignment is kept after an odd size.
  arena.Allocate(3, 1);
  void* aligned = arena.Allocate(8, 16);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 16, 0u);
  int outside = 0;
  EXPECT_FALSE(arena.Holds(&outside));

  // A reservation is one block of that size, used before any other.
  JsonArena reserved;
  reserved.Reserve(10000);
  EXPECT_EQ(reserved.reserved(), 10000u);
  for (int i = 0; i < 100; ++i) reserved.Allocate(96, 8);
  EXPECT_EQ(reserved.reserved(), 10000u);
  reserved.Reserve(100);  // there is room
  EXPECT_EQ(reserved.reserved(), 10000u);
  reserved.Allocate(800, 8);  // there is none: the blocks grow again
  EXPECT_EQ(reserved.reserved(), 10000u + JsonArena::kFirstBlockBytes);
}

TEST(JsonArena, AMovedArenaKeepsItsTreeWhereItIs) {
  JsonArena arena;
  alignas(Json) unsigned char storage[sizeof(Json)];
  Json* tree = nullptr;
  {
    JsonArena::Use use(&arena);
    tree = new (storage) Json(Json::array({kLongText, 2, 3}));
    arena.Adopt((*tree)[0].get_ref<const std::string&>());
  }
  JsonArena moved(std::move(arena));
  EXPECT_TRUE(moved.Holds(&tree->get_ref<const Json::array_t&>()));
  EXPECT_FALSE(arena.Holds(&tree->get_ref<const Json::array_t&>()));
  EXPECT_EQ(arena.reserved(), 0u);
  EXPECT_EQ((*tree)[0], kLongText);
  JsonArena assigned;
  assigned = std::move(moved);
  EXPECT_TRUE(assigned.Holds(&tree->get_ref<const Json::array_t&>()));
  EXPECT_EQ((*tree)[2], 3);
}

}  // namespace
}  // namespace engine
