// ContentLoader: reads authored JSON content into asset objects, entity
// templates and the scene, through the reflection registry.
//
// A content file is a JSON object with any of three members:
//   "assets":    [{"type": "IntVariable", "name": "Coins", "defaultValue": 0}, ...]
//   "templates": [entity, ...]    each root entity's name is the template's name
//   "scene":     [entity, ...]    the scene's root entities (one file at most);
//                                 {"template": "Canvas"} puts a copy of a template there
// An entity is {"name", "tag", "layer", "active", "transformType", "transform",
// "components": [{"type": "...", "enabled": true, <fields>}], "children": [...]}.
// Only "name" is required. References: an asset by its name; an entity or a
// component by its path from a root of the same tree ("Canvas/Screen/Content"),
// or from a template's root ("Level1/Finish"); a component of a given type as
// "path:TypeName"; explicitly {"asset": name} or {"entity": path, "component": type}.
//
// Loading runs in phases (create every asset, build every tree, then read all
// fields) so references may point anywhere in any order. The first error
// stops loading with a ContentError naming the file, the JSON pointer and
// what was expected. Nothing is written while loading.
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/core/content_report.h"
#include "platform/core/reflection.h"

namespace engine {

struct ContentFile {
  std::string name;  // path shown in errors, relative to the content folder
  std::string text;
};

class ContentLoader {
 public:
  explicit ContentLoader(AssetDatabase& database,
                         const TypeRegistry& registry = TypeRegistry::Global());

  // Every *.json file below `folder`, sorted by path. Throws ContentError when
  // the folder cannot be read. Other files are not content; their paths go to
  // `ignored` when given (a misspelt extension is a common authoring slip).
  static std::vector<ContentFile> ReadFolder(const std::filesystem::path& folder,
                                             std::vector<std::string>* ignored = nullptr);

  // Loads the files; throws ContentError on the first problem.
  void Load(const std::vector<ContentFile>& files);

  // The scene's root entities, held in the template scene until instantiated.
  const std::vector<Entity*>& sceneRoots() const { return sceneRoots_; }
  // Copies the scene into `live` (created and enabled notifications run).
  std::vector<Entity*> InstantiateScene(Scene& live) const;

  // Runs every asset's and scene or template component's Validate.
  void Validate(ContentReport& report) const;

  // Frees the parsed files, which only Load reads: a loader kept for the
  // whole run (to make its scene) then holds no copy of the text's tree.
  void ReleaseDocuments();

  // Deepest nesting accepted in a content file.
  static constexpr int kMaxDepth = 64;

 private:
  struct PendingComponent {
    Component* component;
    const TypeInfo* type;
    const Json* json;
    std::string file;
    std::string pointer;
    const std::vector<Entity*>* treeRoots = nullptr;
    bool inScene = false;
  };
  struct PendingEntity {
    Entity* entity;
    const Json* json;
    std::string file;
    std::string pointer;
    const std::vector<Entity*>* treeRoots = nullptr;
    bool inScene = false;
  };
  // A scene root that is a copy of a template: {"template": "Canvas"}.
  struct SceneTemplateCopy {
    size_t rootIndex;
    std::string templateName;
    std::string name;  // empty: the template's name
    std::string file;
    std::string pointer;
  };
  struct PendingAsset {
    AssetObject* asset;
    const TypeInfo* type;
    const Json* json;
    std::string file;
    std::string pointer;
  };
  class Resolver;

  Entity* BuildEntity(const Json& j, Transform* parent, ReadContext& ctx,
                      std::vector<PendingEntity>& built);
  const TypeInfo& FindType(const Json& typeName, ReadContext& ctx, TypeKind kind) const;

  AssetDatabase& db_;
  const TypeRegistry& registry_;
  std::vector<Json> documents_;
  std::vector<PendingAsset> assets_;
  std::vector<PendingEntity> entities_;
  std::vector<PendingComponent> components_;
  std::vector<Entity*> sceneRoots_;
  std::vector<Entity*> templateRoots_;
  std::deque<std::vector<Entity*>> templateTrees_;  // each template's root, for references
  std::vector<SceneTemplateCopy> sceneCopies_;
};

// Registers AssetObject and EntityTemplate.
void RegisterAssetTypes(TypeRegistry& registry);

}  // namespace engine
