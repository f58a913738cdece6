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

  // Takes ownership; returns null when the name is already taken.
  AssetObject* Add(std::unique_ptr<AssetObject> asset);
  template <class T>
  T* Create(std::string name) {
    auto owned = std::make_unique<T>();
    owned->SetName(std::move(name));
    return static_cast<T*>(Add(std::move(owned)));
  }

  AssetObject* Find(std::string_view name) const;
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
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, AssetObject*, NameHash, std::equal_to<>> byName_;
  Scene templates_{false};
  Engine* engine_ = nullptr;
};

}  // namespace engine
