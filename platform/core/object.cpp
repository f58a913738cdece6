/*
 * Hands out and recycles the table slots behind object handles. The constructor reuses a freed
 * slot or appends one; MarkDestroyed clears the slot, raises its generation and frees it, so older
 * handles stop matching.
 */
#include "platform/core/object.h"

namespace engine {
namespace detail {
namespace {
// Slot 0 is the null handle and never handed out; its generation stays 0.
struct SlotTable {
  std::vector<uint32_t> generations{0};
  std::vector<Object*> objects{nullptr};
  std::vector<uint32_t> free;
};
SlotTable& Table() {
  static SlotTable table;
  return table;
}
}  // namespace
uint32_t* g_objectGenerations = Table().generations.data();
}  // namespace detail

Object::Object() {
  auto& table = detail::Table();
  uint32_t index;
  if (!table.free.empty()) {
    index = table.free.back();
    table.free.pop_back();
  } else {
    index = static_cast<uint32_t>(table.generations.size());
    table.generations.push_back(1);
    table.objects.push_back(nullptr);
    // push_back may have moved the storage, and the inlined IsAlive reads through this pointer.
    detail::g_objectGenerations = table.generations.data();
  }
  table.objects[index] = this;
  handle_ = {index, table.generations[index]};
}

Object::~Object() {
  MarkDestroyed();
}

void Object::MarkDestroyed() {
  // The destructor also calls this after an explicit mark; without the return it could free a slot
  // that a newer object already holds.
  if (!IsAlive(handle_)) return;
  auto& table = detail::Table();
  table.objects[handle_.index] = nullptr;
  // Generation 0 is never valid, so wrap past it.
  uint32_t& generation = table.generations[handle_.index];
  if (++generation == 0) generation = 1;
  table.free.push_back(handle_.index);
}

Object* Object::Resolve(ObjectHandle handle) {
  return IsAlive(handle) ? detail::Table().objects[handle.index] : nullptr;
}

}  // namespace engine
