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
// Composition: any entity of a template or of the scene may be a copy of a
// template, {"basedOn": "Runner", ...}: the template's tree is built there
// (named after the entity, or the template when it has no "name") and the
// entity's own members change it. Its "components" and "children" are added
// to the copy's root, "transform", "tag", "layer" and "active" are read over
// the copy's, and
//   "add":       [{"path": "Course/Track", "components": [...], "children": [...]}]
//   "remove":    [{"path": "Player/Muzzle"}, {"path": "Camera", "component": "CameraBrain"}]
//   "overrides": [{"path": "Body/ArmL", "component": "MeshRenderer",
//                  "field": "material", "value": "Gold"}]      (or "fields": {...})
// reach any entity of the copy by its path from the copy's root ("" for the
// root itself). An override without "component" sets the entity's own fields
// (tag, layer, active). References written inside a template that name its
// own root ("Runner/Body") point into each copy. A template that replaces
// one of an earlier layer may be based on that one by naming itself.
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
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/assets/content_json.h"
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
  // Why the entry could not be read (a FIFO, a link that leads nowhere, a
  // folder named like a file, ...): the loader reports it as an error.
  std::string readError = {};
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

  // Every *.json file below `folder`, sorted by path (links are followed,
  // once per folder). Throws ContentError only when the folder itself cannot
  // be read: an entry named *.json that is not a readable regular file (a
  // FIFO, a device, a folder, a link that leads nowhere or in a loop, a
  // subfolder that cannot be listed) comes back with its readError. Other
  // files are not content; their paths go to `ignored` when given (a
  // misspelt extension is a common authoring slip).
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
  // Names of the templates that the scene copies ({"template": name}) and
  // that entities are based on ("basedOn").
  std::vector<std::string> SceneTemplateCopies() const;
  // Where the value at `pointer` under an asset's entry was authored, as
  // "file:line:column" when its file is among `files` (the ones loaded),
  // else "file:/json/pointer"; the asset's name when this loader did not read it.
  std::string Locate(const AssetObject& asset, std::string_view pointer,
                     std::span<const ContentFile> files = {}) const;
  // The layer an asset came from (0 when it was not loaded by this loader).
  int LayerOf(const Object& asset) const;
  // Where a report entry (of Validate, the lint or the caller) was written:
  // "file:line:column: /pointer", found from its `where` (an asset's name,
  // an entity's path, or "file:/pointer") in `files` (those loaded); for an
  // entity whose message starts with a component's type ("BoxCollider: ..."),
  // that component's place. Empty when it is not known.
  std::string PlaceOf(const std::string& where, const std::string& message,
                      const std::vector<ContentFile>& files) const;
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
  // A copy of a template being built: references written in the template
  // that start with its name lead to `copy`. Copies inside copies chain
  // through `outer`; they live as long as the loader.
  struct CopyAlias {
    std::string templateName;
    Entity* copy;
    const CopyAlias* outer;
  };
  struct PendingComponent {
    Component* component;
    const TypeInfo* type;
    const Json* json;
    std::string file;
    std::string pointer;
    const std::vector<Entity*>* treeRoots = nullptr;
    bool inScene = false;
    const CopyAlias* aliases = nullptr;
  };
  struct PendingEntity {
    Entity* entity;
    const Json* json;
    std::string file;
    std::string pointer;
    const std::vector<Entity*>* treeRoots = nullptr;
    bool inScene = false;
    const CopyAlias* aliases = nullptr;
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
  // An override of a copy, read once every field of its tree is.
  struct PendingOverride {
    Entity* entity;  // the overridden entity, or the one holding the component
    void* owner;     // the entity or the component, as its fields expect it
    const TypeInfo* type;
    const Json* fields;  // an object of fields, or the single value
    std::string field;   // the field named by "field"; empty with "fields"
    std::string file;
    std::string pointer;  // of "value" or "fields"
    const std::vector<Entity*>* treeRoots = nullptr;
    const CopyAlias* aliases = nullptr;
    bool inScene = false;
  };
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
  // The first asset entry named `name` before entry `index` of file `file`.
  std::optional<EntryKey> EarlierAsset(size_t file, size_t index, const std::string& name) const;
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
  // What BuildEntity is building: the copies it is inside (innermost first)
  // and, for a template's root, the template's entry.
  struct BuildPlace {
    const CopyAlias* aliases = nullptr;
    const EntryKey* templateKey = nullptr;
  };
  Entity* BuildEntity(const Json& j, Transform* parent, ReadContext& ctx,
                      std::vector<PendingEntity>& built, BuildPlace place);
  void BuildComponent(Entity& e, const Json& c, ReadContext& ctx, const CopyAlias* aliases);
  void ReadEntityMembers(Entity& e, const Json& j, ReadContext& ctx);
  // Composition (content_composition.cpp): builds the template "basedOn"
  // names under `parent`, then applies the entity's add, remove and
  // overrides to it.
  Entity* BuildCopy(const Json& j, Transform* parent, ReadContext& ctx,
                    std::vector<PendingEntity>& built, BuildPlace place);
  void ApplyAdditions(Entity& copy, const Json& list, ReadContext& ctx,
                      std::vector<PendingEntity>& built, const CopyAlias* aliases);
  void ApplyRemovals(Entity& copy, const Json& list, ReadContext& ctx,
                     std::vector<PendingEntity>& built);
  void ApplyOverrides(Entity& copy, const Json& list, ReadContext& ctx, const CopyAlias* aliases);
  // The entity at `path` below `copy` ("" is `copy`); fails naming what is there.
  Entity& FindInCopy(Entity& copy, const Json& entry, ReadContext& ctx);
  Component& FindComponentIn(Entity& e, const Json& typeName, ReadContext& ctx);
  void ReadOverrides(bool scene);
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
  bool Attempt(const std::string& where, F&& read) {
    try {
      read();
      return true;
    } catch (const ContentError& error) {
      Report(error, where);
      return false;
    }
  }

  AssetDatabase& db_;
  const TypeRegistry& registry_;
  std::vector<ContentDocument> documents_;  // by file index
  const Json& Document(size_t file) const { return documents_[file].root(); }
  std::vector<PendingAsset> assets_;
  std::vector<PendingEntity> entities_;
  std::vector<PendingComponent> components_;
  std::vector<Entity*> sceneRoots_;
  std::vector<Entity*> templateRoots_;
  std::deque<std::vector<Entity*>> templateTrees_;  // each template's root, for references
  std::vector<SceneTemplateCopy> sceneCopies_;
  std::set<EntryKey> skipped_;  // entries another layer replaced
  // Every template by name (the one that stands after the layers), and for a
  // template that replaced one, the entry it replaced.
  std::unordered_map<std::string, EntryKey> templateEntries_;
  std::map<EntryKey, EntryKey> replacedBy_;
  std::vector<EntryKey> copyStack_;  // templates being copied, to find cycles
  std::deque<CopyAlias> copyAliases_;
  std::vector<PendingOverride> overrides_;
  std::vector<std::string> basedOnNames_;
  std::vector<std::string>
      fileNames_;  // of the files being loaded, by index  // templates copied by "basedOn"
  std::unordered_set<std::string> reported_;  // errors kept, to report each once
  std::vector<EntryKey> sceneOrder_;          // the scene's root entries, in order
  std::unordered_map<const Object*, std::vector<std::string>> lintIgnores_;

  std::unordered_map<std::string, std::string_view> texts_;  // by file name
  std::unordered_set<std::string> failedNames_;  // assets and templates that could not be made
  std::vector<ContentError> errors_;
  size_t moreErrors_ = 0;
};

// Registers AssetObject and EntityTemplate.
void RegisterAssetTypes(TypeRegistry& registry);

}  // namespace engine
