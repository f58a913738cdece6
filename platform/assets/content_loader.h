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
// Content comes in layers (ContentFile::layer, 0 first): a later layer adds
// assets, templates and scene roots to the earlier ones. It may take the place
// of an earlier asset, template or scene root of the same name only where its
// entry says "replace": true; without it a same name is an error naming both
// files. Within one layer names are unique and one file at most holds a scene.
// Any asset or entity may carry "lint": {"ignore": ["unheard-event", ...]}
// to silence those warnings of the content lint (content_lint.h) for itself.
// A file may also hold "$schema" (the address of a JSON schema for editors),
// which the loader ignores.
//
// A file may also hold "$schema" (the address of a JSON schema for editors),
// which the loader ignores.
//
// Loading runs in phases (parse every file, create every asset, build every
// tree, then read all fields) so references may point anywhere in any order.
// Every problem is collected: the part that has it (a file, an asset, an
// entity, a component, a field) is skipped and loading goes on, so one pass
// finds them all. Errors name the file, the line and column, the JSON pointer
// and the entity path or asset (see ContentError). Nothing is written while
// loading.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/core/content_report.h"
#include "platform/core/reflection.h"

namespace engine {

struct ContentFile {
  std::string name;  // path shown in errors, relative to the content folder
  std::string text;
  int layer = 0;  // the content layer the file belongs to (0 first)
  // The file's size when it was too large to be read whole (text holds its
  // start), else 0.
  std::uintmax_t oversizeBytes = 0;
};

// The errors of one load: the first ContentLoader::kMaxErrors in the order
// found, and the count of those beyond. As a ContentError it is the first.
class ContentErrors : public ContentError {
 public:
  ContentErrors(std::vector<ContentError> errors, size_t more)
      : ContentError(errors.front()), errors_(std::move(errors)), more_(more) {}
  const std::vector<ContentError>& errors() const { return errors_; }
  size_t more() const { return more_; }

 private:
  std::vector<ContentError> errors_;
  size_t more_;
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

  // Loads the files; when there are problems, throws ContentErrors with all
  // of them (once every file has been read).
  void Load(const std::vector<ContentFile>& files);

  // The scene's root entities, held in the template scene until instantiated.
  const std::vector<Entity*>& sceneRoots() const { return sceneRoots_; }
  // Copies the scene into `live` (created and enabled notifications run).
  std::vector<Entity*> InstantiateScene(Scene& live) const;

  // Runs every asset's and scene or template component's Validate.
  void Validate(ContentReport& report) const;

  // What the content lint reads.
  struct Loaded {
    Object* object;  // an asset or a template or scene component
    const TypeInfo* type;
    std::string where;  // "file:/json/pointer"
  };
  // Every loaded asset (in load order), every template and scene component,
  // then every template and scene entity.
  std::vector<Loaded> LoadedObjects() const;
  // The warning ids an asset's or entity's "lint": {"ignore": [...]} names.
  const std::vector<std::string>& LintIgnores(const Object& object) const;
  // Names of the templates that the scene copies ({"template": name}).
  std::vector<std::string> SceneTemplateCopies() const;
  // Where the value at `pointer` under an asset's entry was authored, as
  // "file:line:column" when its file is among `files` (the ones loaded),
  // else "file:/json/pointer"; the asset's name when this loader did not read it.
  std::string Locate(const AssetObject& asset, std::string_view pointer,
                     std::span<const ContentFile> files = {}) const;
  // The layer an asset came from (0 when it was not loaded by this loader).
  int LayerOf(const Object& asset) const;
  // Frees the parsed files, which only Load reads: a loader kept for the
  // whole run (to make its scene) then holds no copy of the text's tree.
  void ReleaseDocuments();

  // Deepest nesting accepted in a content file.
  static constexpr int kMaxDepth = 64;
  // Largest content file accepted (the shipped files are a few dozen KB).
  static constexpr size_t kMaxFileBytes = 16u << 20;
  // Errors kept with their place; further ones are only counted.
  static constexpr size_t kMaxErrors = 50;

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
  // Marks an error caused by an earlier one (a reference to an asset that
  // could not be made): not reported again.
  class FollowOnError;

  enum class Section { Assets, Templates, Scene };
  struct EntryKey {
    size_t file;
    Section section;
    size_t index;
    auto operator<=>(const EntryKey&) const = default;
  };
  // Decides which entries of which layer are loaded (see "replace" above);
  // fills skipped_ and sceneOrder_.
  void ResolveLayers(const std::vector<ContentFile>& files);
  bool Skipped(size_t file, Section section, size_t index) const {
    return skipped_.count({file, section, index}) != 0;
  }
  // Reads "lint": {"ignore": [ids]} of an asset or entity entry, if present.
  void ReadLint(const Json& entry, ReadContext& ctx, const Object& object);

  void ParseFiles(const std::vector<ContentFile>& files);
  void CreateAssets(const std::vector<ContentFile>& files);
  void CreateAsset(const Json& entry, ReadContext& ctx, int layer);
  void AddAsset(std::unique_ptr<AssetObject> asset, ReadContext& ctx);
  void BuildTemplates(const std::vector<ContentFile>& files);
  void BuildScene(const std::vector<ContentFile>& files);
  void ReadSceneTemplateCopy(const Json& entry, ReadContext& ctx);
  void ReadAllFields();
  Entity* BuildEntity(const Json& j, Transform* parent, ReadContext& ctx,
                      std::vector<PendingEntity>& built);
  void BuildComponent(Entity& e, const Json& c, ReadContext& ctx);
  const TypeInfo& FindType(const Json& typeName, ReadContext& ctx, TypeKind kind) const;

  // Keeps an error, with its line and column, for the report. `where` is the
  // entity path or asset it concerns ("" when none).
  void Report(const ContentError& error, const std::string& where);
  // Keeps an error whose byte offset in its file is known.
  void ReportAt(const ContentError& error, size_t offset);
  // Whether a further error would be kept (else suggestions are not worked out).
  bool KeepsMoreErrors() const { return errors_.size() < kMaxErrors; }
  // Runs `read`; an error it throws is reported and false returned.
  template <class F>
  bool Attempt(const std::string& where, F&& read);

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
  std::set<EntryKey> skipped_;        // entries another layer replaced
  std::vector<EntryKey> sceneOrder_;  // the scene's root entries, in order
  std::map<const Object*, std::vector<std::string>> lintIgnores_;
  std::map<const Object*, int> assetLayers_;

  std::unordered_map<std::string, std::string_view> texts_;  // by file name
  // Where each asset and template is defined, for the error of a duplicate name.
  struct AssetPlace {
    const AssetObject* asset;
    std::string file, pointer;
  };
  std::vector<AssetPlace> assetPlaces_;
  std::unordered_set<std::string> failedNames_;  // assets and templates that could not be made
  std::vector<ContentError> errors_;
  size_t moreErrors_ = 0;
};

// Registers AssetObject and EntityTemplate.
void RegisterAssetTypes(TypeRegistry& registry);

}  // namespace engine
