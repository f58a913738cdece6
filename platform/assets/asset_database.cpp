/*
 * Keeps the assets in the order they were added, with an index by name beside that list, and
 * switches them on and off through their loaded_ flags. An asset reaches its engine through the
 * database_ pointer that Add sets, so before Add it has none.
 */
#include "platform/assets/asset_database.h"

namespace engine {

AssetDatabase::AssetDatabase(Engine* engine) : engine_(engine) {}

// Disabling comes first, so that an OnDisabled still finds the other assets alive; the list is
// freed after this body.
AssetDatabase::~AssetDatabase() {
  DisableAll();
  for (auto& a : assets_) ObjectLiveness::MarkDestroyed(*a);
}

AssetObject* AssetDatabase::Add(std::unique_ptr<AssetObject> asset) {
  // The refused asset is destroyed with the parameter, so the caller's raw pointers to it dangle.
  if (byName_.contains(asset->name())) return nullptr;
  AssetObject* raw = asset.get();
  raw->database_ = this;
  byName_.emplace(raw->name(), raw);
  assets_.push_back(std::move(asset));
  return raw;
}

void AssetDatabase::Reserve(size_t count) {
  assets_.reserve(assets_.size() + count);
  byName_.reserve(byName_.size() + count);
}

AssetObject* AssetDatabase::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void AssetDatabase::EnableAll() {
  // Index loop: an OnEnabled may add assets; they are enabled too.
  for (size_t i = 0; i < assets_.size(); ++i) {
    AssetObject* a = assets_[i].get();
    if (a->loaded_) continue;
    // Set before the call, so that an OnEnabled that calls EnableAll again does not enable this
    // asset twice.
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
