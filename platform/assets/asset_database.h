// AssetDatabase: the loaded asset objects, by name, and the template scene
// that holds entity templates. Names are unique across all assets. Load
// notifications (OnEnabled) run in load order when EnableAll is called and
// OnDisabled in reverse order on DisableAll or destruction. The app hands
// the database the engine its assets run in (SetEngine).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_object.h"
#include "platform/assets/entity_template.h"
#include "platform/scene/scene.h"

namespace engine {

class AssetDatabase {
 public:
  explicit AssetDatabase(Engine* engine = nullptr);
  ~AssetDatabase();

  // Takes ownership; returns null when the name is already taken. An asset's
  // name is its key: it is not renamed once added.
  AssetObject* Add(std::unique_ptr<AssetObject> asset);
  template <class T>
  T* Create(std::string name) {
    auto owned = std::make_unique<T>();
    owned->SetName(std::move(name));
    return static_cast<T*>(Add(std::move(owned)));
  }

  AssetObject* Find(std::string_view name) const;
  // Starts fetching the table's slot for `name` into the cache: a loader
  // adding many assets calls it a few names ahead of Add.
  void Prefetch(std::string_view name) const;
  // Makes room for `count` more assets (a loader that knows how many follow).
  void Reserve(size_t count);

  void SetEngine(Engine* engine) { engine_ = engine; }
  Engine* engine() const { return engine_; }
  template <class T>
  T* Find(std::string_view name) const {
    return dynamic_cast<T*>(Find(name));
  }
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    for (auto& a : assets_)
      if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
    return out;
  }
  const std::vector<std::unique_ptr<AssetObject>>& all() const { return assets_; }

  void EnableAll();
  void DisableAll();

  // Where template trees live; never notifies.
  Scene& templateScene() { return templates_; }

 private:
  std::vector<std::unique_ptr<AssetObject>> assets_;
  // The assets by name: an open-addressing table of (hash, asset), at most
  // half full, so that a look-up touches one slot in the common case even
  // with hundreds of thousands of assets (a node-based map misses the cache
  // two or three times per look-up).
  struct Slot {
    size_t hash = 0;
    AssetObject* asset = nullptr;  // null: free
  };
  // The slot holding `name`, or the free slot where it would go.
  size_t SlotOf(std::string_view name, size_t hash) const;
  void Grow(size_t capacity);
  std::vector<Slot> slots_;
  Scene templates_{false};
  Engine* engine_ = nullptr;
};

}  // namespace engine
