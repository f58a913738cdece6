#include "platform/assets/asset_database.h"

namespace engine {

AssetDatabase::AssetDatabase(Engine* engine) : engine_(engine) {}

AssetDatabase::~AssetDatabase() {
  DisableAll();
  for (auto& a : assets_) ObjectLiveness::MarkDestroyed(*a);
}

size_t AssetDatabase::SlotOf(std::string_view name, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.asset || (slot.hash == hash && slot.asset->name() == name)) return i;
  }
}

void AssetDatabase::Grow(size_t capacity) {
  size_t size = 16;
  while (size < capacity * 2) size *= 2;
  if (size <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(size, Slot{});
  for (const Slot& slot : old)
    if (slot.asset) slots_[SlotOf(slot.asset->name(), slot.hash)] = slot;
}

AssetObject* AssetDatabase::Add(std::unique_ptr<AssetObject> asset) {
  Grow(assets_.size() + 1);
  const size_t hash = std::hash<std::string_view>{}(asset->name());
  Slot& slot = slots_[SlotOf(asset->name(), hash)];
  if (slot.asset) return nullptr;
  AssetObject* raw = asset.get();
  slot = {hash, raw};
  raw->database_ = this;
  assets_.push_back(std::move(asset));
  return raw;
}

void AssetDatabase::Prefetch(std::string_view name) const {
  if (slots_.empty()) return;
  const size_t hash = std::hash<std::string_view>{}(name);
  __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

void AssetDatabase::Reserve(size_t count) {
  assets_.reserve(assets_.size() + count);
  Grow(assets_.size() + count);
}

AssetObject* AssetDatabase::Find(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  return slots_[SlotOf(name, std::hash<std::string_view>{}(name))].asset;
}

void AssetDatabase::EnableAll() {
  // Index loop: an OnEnabled may add assets; they are enabled too.
  for (size_t i = 0; i < assets_.size(); ++i) {
    AssetObject* a = assets_[i].get();
    if (a->loaded_) continue;
    a->loaded_ = true;
    a->OnEnabled();
  }
}

void AssetDatabase::DisableAll() {
  for (size_t i = assets_.size(); i-- > 0;) {
    AssetObject* a = assets_[i].get();
    if (!a->loaded_) continue;
    a->loaded_ = false;
    a->OnDisabled();
  }
}

}  // namespace engine

namespace engine {

Engine* AssetObject::engineIfAny() const {
  return database_ ? database_->engine() : nullptr;
}

Engine& AssetObject::engine() const {
  Engine* e = database_ ? database_->engine() : nullptr;
  ENGINE_ASSERT(e, "asset \"" + name() + "\" is in no database served by an engine");
  return *e;
}

Scene* AssetObject::liveSceneIfAny() const {
  Engine* e = engineIfAny();
  if (!e) return nullptr;
  for (Scene* scene : Scene::LiveScenes())
    if (scene->engineIfAny() == e) return scene;
  return nullptr;
}

}  // namespace engine
