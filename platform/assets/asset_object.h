// AssetObject: a shared, authored data object (an event, a variable, a
// system). One instance per asset, seen by every referrer; its name is the
// asset's name. It is enabled when loaded and disabled when unloaded; run-time
// state (subscriptions, flags) lives only in the loaded object. An asset
// reaches the engine (scheduler, tweens, scene) through its database.
#pragma once

#include <string>

#include "platform/core/content_report.h"
#include "platform/core/object.h"

namespace engine {

class AssetDatabase;
class Engine;
class Scene;

class AssetObject : public Object {
 public:
  bool loaded() const { return loaded_; }

  // The database that holds this asset (null before it is added) and the
  // engine the database serves; asking for the engine of an asset whose
  // database has none is a programming error.
  AssetDatabase* database() const { return database_; }
  Engine& engine() const;
  Engine* engineIfAny() const;
  // The live scene of that engine (null without one), for the scene's
  // services: an asset that needs only some of the engine looks them up there.
  Scene* liveSceneIfAny() const;

  // Load notifications, called by the asset database.
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  // Checks authored values after loading (see ContentReport).
  virtual void Validate(ContentReport& /*report*/) const {}

  // Where the asset was authored, as a file and JSON pointer ("storage.json:/assets/3"),
  // or its name when it was not read from a file: a place a check can name.
  std::string AuthoredAt() const { return authoredAt_.empty() ? name() : authoredAt_; }
  void SetAuthoredAt(std::string place) { authoredAt_ = std::move(place); }

 private:
  friend class AssetDatabase;
  bool loaded_ = false;
  std::string authoredAt_;
  AssetDatabase* database_ = nullptr;
};

}  // namespace engine
