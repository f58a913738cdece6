#include "platform/core/object.h"

namespace engine {
namespace detail {
namespace {
// Slot 0 is the null handle and never handed out.
struct SlotTable {
  std::vector<ObjectSlot> slots{ObjectSlot{0, nullptr}};
  std::vector<uint32_t> free;
};
SlotTable& Table() {
  static SlotTable table;
  return table;
}
}  // namespace
ObjectSlot* g_objectSlots = Table().slots.data();
}  // namespace detail

Object::Object() {
  auto& table = detail::Table();
  uint32_t index;
  if (!table.free.empty()) {
    index = table.free.back();
    table.free.pop_back();
  } else {
    index = static_cast<uint32_t>(table.slots.size());
    table.slots.push_back({});
    detail::g_objectSlots = table.slots.data();
  }
  table.slots[index].object = this;
  handle_ = {index, table.slots[index].generation};
}

Object::~Object() {
  MarkDestroyed();
}

void Object::MarkDestroyed() {
  if (!IsAlive(handle_)) return;
  auto& table = detail::Table();
  auto& slot = table.slots[handle_.index];
  slot.object = nullptr;
  // Generation 0 is never valid, so wrap past it.
  if (++slot.generation == 0) slot.generation = 1;
  table.free.push_back(handle_.index);
}

Object* Object::Resolve(ObjectHandle handle) {
  return IsAlive(handle) ? detail::g_objectSlots[handle.index].object : nullptr;
}

}  // namespace engine
