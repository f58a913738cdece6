/*
 * Turns JSON content files into assets, template entity trees and a scene that can be
 * instantiated. Load works in passes: parse, choose entries by layer, create named assets, build
 * templates, build the scene, then read fields. Fields wait until the objects exist, so a
 * reference may name something defined later or in another file. Between passes, pending lists tie
 * each object to its JSON, which must stay in memory until the fields are read. Errors in single
 * entries are collected so that one load reports many of them, and are thrown together at the end.
 */
#include "platform/assets/content_loader.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "platform/assets/content_json.h"
#include "platform/assets/content_lint.h"
#include "platform/assets/content_resolver.h"
#include "platform/assets/string_table.h"
#include "platform/core/message_text.h"

namespace engine {
namespace {

// Members of content entries that the loader reads itself; every other
// member of an asset entry is one of its fields.
constexpr std::string_view kFileMembers[] = {"assets", "templates", "scene", "$schema"};
// Handed to ReadFields as the members that are not fields of the asset's type.
constexpr std::string_view kAssetEntryMembers[] = {"type", "name", "replace", "lint"};
// Serves both to detect unknown members and to suggest the nearest name. It has tag, layer and
// active, which the next list leaves out because ReadFields reads them.
constexpr std::string_view kEntityMembers[] = {
    "name",          "tag",     "layer", "active",  "transform", "components", "children",
    "transformType", "replace", "lint",  "basedOn", "add",       "remove",     "overrides"};
// The entity's own fields (its description's) are every member but these.
constexpr std::string_view kEntityLoaderMembers[] = {
    "name", "transform", "components", "children", "transformType", "replace",
    "lint", "basedOn",   "add",        "remove",   "overrides"};
constexpr std::string_view kComponentEntryMembers[] = {"type", "enabled"};
constexpr std::string_view kTemplateCopyMembers[] = {"template", "name", "replace"};

template <size_t N>
bool IsOneOf(std::string_view key, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), key) != std::end(names);
}

template <size_t N>
std::vector<std::string> NamesOf(const std::string_view (&names)[N]) {
  return {std::begin(names), std::end(names)};
}

}  // namespace

ContentLoader::ContentLoader(AssetDatabase& database, const TypeRegistry& registry)
    : db_(database), registry_(registry) {}

// Keeps an error with its line and column. Follow-on errors are dropped, and repeats are removed
// before the limit is checked, so moreErrors_ does not count the same error twice.
void ContentLoader::Report(const ContentError& error, const std::string& where) {
  if (dynamic_cast<const FollowOnError*>(&error)) return;
  // A template's error is met again in each copy of it: reported once.
  if (!reported_.insert(error.file() + '\n' + error.pointer() + '\n' + error.what()).second) return;
  if (!KeepsMoreErrors()) {
    ++moreErrors_;
    return;
  }
  // A file whose text is not held leaves the position at 0, 0.
  TextPosition position{0, 0};
  if (auto it = texts_.find(error.file()); it != texts_.end())
    position = PositionOf(it->second, LocatePointer(it->second, error.pointer()));
  errors_.push_back(error.Located(position.line, position.column, where));
}

// For errors found before there is a usable JSON tree: the caller gives the offset in the text
// instead of having the pointer located. Repeats are not filtered here.
void ContentLoader::ReportAt(const ContentError& error, size_t offset) {
  if (!KeepsMoreErrors()) {
    ++moreErrors_;
    return;
  }
  TextPosition position{0, 0};
  if (auto it = texts_.find(error.file()); it != texts_.end())
    position = PositionOf(it->second, offset);
  errors_.push_back(error.Located(position.line, position.column, {}));
}

// Returns a type that can be created, of the wanted kind. Callers and the code below rely on Fail
// throwing, since t may be null up to that point.
const TypeInfo& ContentLoader::FindType(const Json& typeName, ReadContext& ctx,
                                        TypeKind kind) const {
  ReadContext::Segment s(ctx, "type");
  if (!typeName.is_string()) ctx.Fail("expected a type name (a text)");
  const std::string& name = typeName.get_ref<const std::string&>();
  const TypeInfo* t = registry_.Find(name);
  std::string kindName = kind == TypeKind::Asset ? "asset" : "component";
  // A type of the other kind counts as unknown, so a component's name given to an asset gets
  // suggestions from the asset types.
  if (!t || t->kind() != kind) {
    std::vector<std::string> names;
    // Candidate names are gathered just for an error that will be kept; past the limit the message
    // is not stored.
    if (KeepsMoreErrors())
      for (auto* candidate : registry_.All())
        if (candidate->kind() == kind && candidate->CanCreate()) names.push_back(candidate->name());
    ctx.Fail("unknown " + kindName + " type " + QuoteName(name) + Suggest(name, names));
  }
  if (!t->CanCreate()) ctx.Fail(kindName + " type " + QuoteName(name) + " is abstract");
  return *t;
}

// Builds an entity and, recursively, its children, without reading transform or component fields.
// Mistakes in single members are reported through Attempt and building goes on; a missing name or
// a non-object entry fails the whole entity.
Entity* ContentLoader::BuildEntity(const Json& j, Transform* parent, ReadContext& ctx,
                                   std::vector<PendingEntity>& built, BuildPlace place) {
  if (!j.is_object()) ctx.Fail("expected an entity object, got " + JsonTypeName(j));
  const std::string parentPath = parent ? parent->entity().path() : std::string();
  const bool copies = j.contains("basedOn");
  const bool named = j.contains("name") && j["name"].is_string();
  // The path for messages, worked out before the entity exists. Under a parent "Menu", the name
  // "Play" gives "Menu/Play"; an unnamed entry uses "Menu".
  const std::string ownPath =
      !named ? parentPath
             : (parent ? parentPath + "/" : std::string()) + j["name"].get<std::string>();
  // A named key, not a structured binding: clang (the fuzz build) cannot
  // capture a binding in the lambda below.
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    if (IsOneOf(key, kEntityMembers)) {
      // With "basedOn" these three are valid, and without it they are reported here; the other
      // known members need no check.
      if (copies || (key != "add" && key != "remove" && key != "overrides")) continue;
      ReadContext::Segment s(ctx, key);
      Attempt(ownPath, [&] {
        ctx.Fail(QuoteName(key) + " changes a copy of a template: it needs \"basedOn\"");
      });
      continue;
    }
    ReadContext::Segment s(ctx, key);
    Attempt(ownPath, [&] {
      ctx.Fail("unknown member " + QuoteName(key) +
               " of an entity (expected name, tag, layer, active, transformType, transform, "
               "components, children, basedOn, add, remove, overrides, replace, lint)" +
               Suggest(key, NamesOf(kEntityMembers)));
    });
  }
  if (parent && j.contains("replace")) {
    ReadContext::Segment s(ctx, "replace");
    Attempt(ownPath, [&] {
      ctx.Fail("\"replace\" belongs on a template or a scene root, not on a child entity");
    });
  }
  // Taken before the name check, so an entry based on a template is not refused here for lacking a
  // name.
  if (copies) return BuildCopy(j, parent, ctx, built, place);
  if (!named) ctx.Fail("an entity needs a \"name\" text");
  const TypeInfo* transformType = nullptr;
  if (j.contains("transformType")) {
    ReadContext::Segment s(ctx, "transformType");
    Attempt(ownPath, [&] {
      const Json& tt = j["transformType"];
      const TypeInfo* found = tt.is_string() ? registry_.Find(tt.get<std::string>()) : nullptr;
      const TypeInfo* base = registry_.Find<Transform>();
      if (!found || !base || !found->IsA(*base) || !found->CanCreate())
        ctx.Fail("expected the name of a Transform type");
      // Set only after the checks pass. On failure it stays null and the entity is still made, so
      // mistakes in its components and children are reported in the same load.
      transformType = found;
    });
  }
  Entity* e = db_.templateScene().CreateEntity(j["name"].get<std::string>(), parent, transformType);
  ReadEntityMembers(*e, j, ctx);
  // Added before the children, so a parent precedes its children in `built`. The entry points at
  // the JSON instead of copying it.
  built.push_back({e, &j, ctx.file(), ctx.Pointer(), {}, false, place.aliases});
  const std::string path = e->path();
  if (j.contains("components")) {
    ReadContext::Segment s(ctx, "components");
    const Json& list = j["components"];
    if (!list.is_array()) {
      Attempt(path, [&] { ctx.Fail("expected a list of components"); });
    } else {
      for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Segment item(ctx, i);
        // One Attempt per component: a bad one is left out and the rest are still added.
        Attempt(path, [&] { BuildComponent(*e, list[i], ctx, place.aliases); });
      }
    }
  }
  if (j.contains("children")) {
    ReadContext::Segment s(ctx, "children");
    const Json& list = j["children"];
    if (!list.is_array()) {
      Attempt(path, [&] { ctx.Fail("expected a list of child entities"); });
    } else {
      for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Segment item(ctx, i);
        Attempt(path, [&] {
          // Children inherit the aliases but not the template's entry key, which belongs to the
          // root of a template.
          BuildEntity(list[i], &e->transform(), ctx, built, {place.aliases, nullptr});
        });
      }
    }
  }
  return e;
}

// The entity's lint and its own fields (tag, layer, active), through the
// Entity type's description.
void ContentLoader::ReadEntityMembers(Entity& e, const Json& j, ReadContext& ctx) {
  const std::string path = e.path();
  // Lint and fields are attempted separately, so a mistake in one does not keep the other from
  // being read.
  Attempt(path, [&] { ReadLint(j, ctx, e); });
  const TypeInfo* type = registry_.Of(e);
  if (!type) return;
  Attempt(path, [&] {
    Resolver fields(*this, ctx.file(), ctx.Pointer(), nullptr, path);
    type->ReadFields(&e, j, fields, kEntityLoaderMembers);
    // Checked after reading, on the stored value: 0 and 31 pass, -1 and 32 fail. An entry without
    // "layer" is not checked.
    if (j.contains("layer") && (e.layer() < 0 || e.layer() > 31)) {
      ReadContext::Segment s(fields, "layer");
      fields.Fail("a layer is 0 to 31");
    }
  });
}

// Checks the entry and adds the component with its fields still unread. AddComponent follows all
// the checks, so a refused entry leaves no component on the entity.
void ContentLoader::BuildComponent(Entity& e, const Json& c, ReadContext& ctx,
                                   const CopyAlias* aliases) {
  if (!c.is_object() || !c.contains("type"))
    ctx.Fail("expected a component object with a \"type\"");
  const TypeInfo& type = FindType(c["type"], ctx, TypeKind::Component);
  if (type.IsA(*registry_.Find<Transform>()))
    ctx.Fail("the transform is given by \"transform\" and \"transformType\", not as a component");
  // A held component of a type derived from this one counts as a second one too.
  if (type.oncePerEntity())
    for (auto& held : e.components())
      if (const TypeInfo* t = registry_.Of(*held); t && t->IsA(type)) {
        ReadContext::Segment s(ctx, "type");
        ctx.Fail("a second " + type.name() + ": an entity holds one " + type.name() + " at most");
      }
  bool enabled = true;
  if (c.contains("enabled")) {
    ReadContext::Segment en(ctx, "enabled");
    FieldTraits<bool>::Read(enabled, c["enabled"], ctx);
  }
  Component* component = e.AddComponent(type);
  if (!enabled) component->SetEnabled(false);
  // ReadAllFields reads the fields later from this record, when the objects they may refer to have
  // been made.
  components_.push_back({component, &type, &c, ctx.file(), ctx.Pointer(), {}, false, aliases});
}

// Parses each file and checks its top-level members. Unreadable, oversized or malformed files are
// reported and skipped, and the others continue.
void ContentLoader::ParseFiles(const std::vector<ContentFile>& files) {
  for (auto& file : files) {
    texts_[file.name] = file.text;
    // Added before any check can skip the file, because later passes find a document by its file's
    // index.
    ContentDocument& doc = documents_.emplace_back();
    if (!file.readError.empty()) {
      ReportAt(ContentError(file.name, "", file.readError), 0);
      continue;
    }
    // A nonzero oversizeBytes marks a file as too large whatever its text holds, and the message
    // then gives that size; otherwise the text's own length is compared.
    if (file.oversizeBytes > 0 || file.text.size() > kMaxFileBytes) {
      const std::uintmax_t bytes = file.oversizeBytes > 0 ? file.oversizeBytes : file.text.size();
      ReportAt(ContentError(file.name, "",
                            "the file is " + std::to_string(bytes) +
                                " bytes, more than a content file may hold (" +
                                std::to_string(kMaxFileBytes) + " bytes)"),
               0);
      continue;
    }
    if (auto error = ParseContentJson(file.text, doc, kMaxDepth)) {
      ReportAt(ContentError(file.name, error->pointer, error->message), error->offset);
      continue;
    }
    const Json& parsed = doc.root();
    ReadContext ctx(file.name);
    if (!parsed.is_object()) {
      Attempt({},
              [&] { ctx.Fail("expected an object with \"assets\", \"templates\" or \"scene\""); });
      // Parsing succeeded but the root is, say, a list. An empty document takes its place so that
      // later passes find no sections in it.
      doc = ContentDocument();
      continue;
    }
    for (const auto& item : parsed.items()) {
      const std::string& key = item.key();  // captured below: no structured binding
      if (IsOneOf(key, kFileMembers)) continue;
      ReadContext::Segment s(ctx, key);
      Attempt({}, [&] {
        ctx.Fail("unknown member " + QuoteName(key) + " (expected assets, templates, scene)" +
                 Suggest(key, {"assets", "templates", "scene"}));
      });
    }
    if (parsed.contains("$schema") && !parsed["$schema"].is_string()) {
      ReadContext::Segment s(ctx, "$schema");
      Attempt({}, [&] { ctx.Fail("expected the schema's address (a text)"); });
    }
  }
}

// Gives the asset to the database, or fails with the place where its name was first used. The
// authored place is set first, since a later duplicate reads it from the holder.
void ContentLoader::AddAsset(std::unique_ptr<AssetObject> asset, ReadContext& ctx) {
  asset->SetAuthoredAt(ctx.file() + ":" + ctx.Pointer());
  ReadContext::Segment s(ctx, "name");
  std::string name = asset->name();  // a refused asset is freed by Add
  if (db_.Add(std::move(asset))) return;
  // Where the name was taken (its name's place): worked out only for an
  // error that is kept.
  std::string first = "the running game";
  const AssetObject* holder = db_.Find(name);
  const std::string at = holder ? holder->AuthoredAt() : std::string();
  // The place is the file, a colon and a JSON pointer. In "ui.json:/assets/3" the match is at 7,
  // which gives the file "ui.json" and, after the colon, "/assets/3"; adding "/name" locates the
  // name itself. A holder without such a place is described as the running game.
  const size_t colon = at.find(":/");
  auto text = colon == std::string::npos ? texts_.end() : texts_.find(at.substr(0, colon));
  if (KeepsMoreErrors() && text != texts_.end()) {
    TextPosition p =
        PositionOf(text->second, LocatePointer(text->second, at.substr(colon + 1) + "/name"));
    first = text->first + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
  }
  ctx.Fail("duplicate asset name " + QuoteName(name) + " (first defined in " + first + ")");
}

// Makes one asset from its entry, registers it under its name and queues it for ReadAllFields.
void ContentLoader::CreateAsset(const Json& a, ReadContext& ctx, int layer) {
  if (!a.is_object()) ctx.Fail("expected an asset object");
  if (!a.contains("type")) ctx.Fail("an asset needs a \"type\"");
  if (!a.contains("name") || !a["name"].is_string() || a["name"].get<std::string>().empty())
    ctx.Fail("an asset needs a \"name\" text");
  const std::string& name = a["name"].get_ref<const std::string&>();
  try {
    const TypeInfo& type = FindType(a["type"], ctx, TypeKind::Asset);
    std::unique_ptr<Object> created = type.Create();
    auto* asset = dynamic_cast<AssetObject*>(created.get());
    if (!asset) ctx.Fail(type.name() + " is not an asset type");
    // Ownership moves from the Object pointer to the AssetObject one only after the cast has
    // succeeded; if it fails, `created` still frees the object.
    created.release();
    std::unique_ptr<AssetObject> owned(asset);
    owned->SetName(name);
    // The database owns the asset after AddAsset, so the plain pointer is kept for the steps that
    // follow.
    AssetObject* raw = owned.get();
    AddAsset(std::move(owned), ctx);
    raw->SetContentLayer(layer);
    assets_.push_back({raw, &type, &a, ctx.file(), ctx.Pointer()});
    // Read last: a bad lint entry is reported, but the asset is already registered and its fields
    // are still read.
    ReadLint(a, ctx, *raw);
  } catch (const ContentError&) {
    // A name counts as failed only if no asset holds it. After a duplicate the first holder
    // exists, and after a lint error the asset itself does, so references to the name can still be
    // resolved.
    if (!db_.Find(name)) failedNames_.insert(name);
    throw;
  }
}

// Registers each asset and an empty template for each template entry. Roots come later in
// BuildTemplates, when all names are known.
void ContentLoader::CreateAssets(const std::vector<ContentFile>& files) {
  size_t count = 0;
  for (const ContentDocument& document : documents_) {
    const Json& doc = document.root();
    for (const char* list : {"assets", "templates"})
      if (auto it = doc.find(list); it != doc.end() && it->is_array()) count += it->size();
  }
  // The count includes entries that may be skipped or refused, so it is an upper bound that saves
  // growing the tables midway.
  db_.Reserve(count);
  assets_.reserve(assets_.size() + count);
  for (size_t f = 0; f < files.size(); ++f) {
    const Json& doc = Document(f);
    ReadContext ctx(files[f].name);
    if (doc.contains("assets")) {
      ReadContext::Segment s(ctx, "assets");
      const Json& list = doc["assets"];
      if (!list.is_array()) {
        Attempt({}, [&] { ctx.Fail("expected a list of assets"); });
      } else {
        for (size_t i = 0; i < list.size(); ++i) {
          if (Skipped(f, Section::Assets, i)) continue;
          // The name table's slot of an asset a few entries on, fetched while
          // this one is made: large content sets are not bound by its misses.
          if (constexpr size_t kAhead = 8; i + kAhead < list.size()) {
            // At entry 0 this looks at entry 8; a list of eight entries or fewer fetches nothing
            // ahead.
            const Json& next = list[i + kAhead];
            if (auto n = next.find("name"); n != next.end() && n->is_string())
              db_.Prefetch(n->get_ref<const std::string&>());
          }
          ReadContext::Segment item(ctx, i);
          const Json& a = list[i];
          const bool named = a.is_object() && a.contains("name") && a["name"].is_string();
          Attempt(named ? "asset " + a["name"].get<std::string>() : std::string(),
                  [&] { CreateAsset(a, ctx, files[f].layer); });
        }
      }
    }
    if (doc.contains("templates")) {
      ReadContext::Segment s(ctx, "templates");
      const Json& list = doc["templates"];
      if (!list.is_array()) {
        Attempt({}, [&] { ctx.Fail("expected a list of template entities"); });
        continue;
      }
      for (size_t i = 0; i < list.size(); ++i) {
        if (Skipped(f, Section::Templates, i)) continue;
        ReadContext::Segment item(ctx, i);
        const Json& t = list[i];
        Attempt({}, [&] {
          if (!t.is_object() || !t.contains("name") || !t["name"].is_string())
            ctx.Fail("a template needs a \"name\" text");
          auto tmpl = std::make_unique<EntityTemplate>();
          tmpl->SetName(t["name"].get<std::string>());
          tmpl->SetContentLayer(files[f].layer);
          AddAsset(std::move(tmpl), ctx);
        });
      }
    }
  }
}

// Builds the entity tree of each registered template and links the pending records to that tree's
// root.
void ContentLoader::BuildTemplates(const std::vector<ContentFile>& files) {
  for (size_t f = 0; f < files.size(); ++f) {
    const Json& doc = Document(f);
    if (!doc.contains("templates") || !doc["templates"].is_array()) continue;
    ReadContext ctx(files[f].name);
    ReadContext::Segment s(ctx, "templates");
    const Json& list = doc["templates"];
    for (size_t i = 0; i < list.size(); ++i) {
      if (Skipped(f, Section::Templates, i)) continue;
      const Json& t = list[i];
      // CreateAssets has already reported such an entry, so it is passed over silently.
      if (!t.is_object() || !t.contains("name") || !t["name"].is_string()) continue;
      // A template whose name another asset holds was refused already.
      auto* tmpl = db_.Find<EntityTemplate>(t["name"].get<std::string>());
      // A set root means the template is built already, as when a second entry repeats its name;
      // building again would replace the first tree.
      if (!tmpl || tmpl->root()) continue;
      ReadContext::Segment item(ctx, i);
      // Marks where this template's records begin. If 10 components are pending and the tree adds
      // 3, records 10 to 12 are the ones given its roots below.
      size_t firstComponent = components_.size(), firstOverride = overrides_.size();
      std::vector<PendingEntity> built;
      Entity* root = nullptr;
      const EntryKey key{f, Section::Templates, i};
      copyStack_.assign(1, key);
      if (!Attempt({}, [&] { root = BuildEntity(t, nullptr, ctx, built, {nullptr, &key}); })) {
        // Lets a scene entry that copies this template stay quiet instead of adding a second error
        // about the same cause.
        failedNames_.insert(tmpl->name());
        continue;
      }
      tmpl->SetRoot(root);
      templateRoots_.push_back(root);
      // Pending records keep this address, so templateTrees_ must not move its elements as it
      // grows.
      const auto* roots = &templateTrees_.emplace_back(std::vector<Entity*>{root});
      for (size_t c = firstComponent; c < components_.size(); ++c) components_[c].treeRoots = roots;
      for (size_t o = firstOverride; o < overrides_.size(); ++o) overrides_[o].treeRoots = roots;
      for (auto& b : built) {
        b.treeRoots = roots;
        entities_.push_back(std::move(b));
      }
    }
  }
}

// Checks a scene entry that copies a template and reserves its place among the roots. The copy is
// made in ReadAllFields, because copying now would miss the template's field values.
void ContentLoader::ReadSceneTemplateCopy(const Json& entry, ReadContext& ctx) {
  // The index is the slot pushed at the end. With two roots present it is 2, and the finished copy
  // is later written to sceneRoots_[2]. Failing before that push leaves no empty slot.
  SceneTemplateCopy copy{sceneRoots_.size(), "", "", ctx.file(), ctx.Pointer()};
  for (auto& [key, value] : entry.items()) {
    ReadContext::Segment k(ctx, key);
    if (!IsOneOf(key, kTemplateCopyMembers))
      ctx.Fail("unknown member " + QuoteName(key) +
               " of a template copy (expected template, name, replace)" +
               Suggest(key, NamesOf(kTemplateCopyMembers)));
    if (key == "replace") continue;  // read by ResolveLayers
    if (!value.is_string() || value.get<std::string>().empty())
      ctx.Fail("expected a non-empty text");
  }
  // The caller found "template" in the entry and the loop above checked that it is a non-empty
  // text, so this read cannot meet another kind of value.
  copy.templateName = entry["template"].get<std::string>();
  if (entry.contains("name")) copy.name = entry["name"].get<std::string>();
  auto* tmpl = db_.Find<EntityTemplate>(copy.templateName);
  if (!tmpl || !tmpl->root()) {
    ReadContext::Segment k(ctx, "template");
    // Returning here adds neither a copy nor a slot, so the scene goes on without this entry.
    if (failedNames_.contains(copy.templateName)) return;  // its own error is reported
    std::vector<std::string> names;
    for (auto* t : db_.FindAll<EntityTemplate>()) names.push_back(t->name());
    ctx.Fail("no template named " + QuoteName(copy.templateName) +
             Suggest(copy.templateName, names));
  }
  sceneCopies_.push_back(std::move(copy));
  sceneRoots_.push_back(nullptr);  // filled once the template's fields are read
}

// Builds the scene's own entities and notes its template copies, both in sceneOrder_, so that
// roots keep their order whichever form an entry takes.
void ContentLoader::BuildScene(const std::vector<ContentFile>& files) {
  // The scene's roots, in layer order (ResolveLayers checked the lists).
  size_t firstComponent = components_.size(), firstOverride = overrides_.size();
  copyStack_.clear();
  std::vector<PendingEntity> built;
  for (const EntryKey& key : sceneOrder_) {
    const size_t f = key.file, i = key.index;
    ReadContext ctx(files[f].name);
    ReadContext::Segment s(ctx, "scene");
    ReadContext::Segment item(ctx, i);
    const Json& entry = Document(f)["scene"][i];
    if (entry.is_object() && entry.contains("template")) {
      Attempt({}, [&] { ReadSceneTemplateCopy(entry, ctx); });
      continue;
    }
    // If building throws, nothing is pushed, so a failed entity leaves no null root.
    Attempt({}, [&] { sceneRoots_.push_back(BuildEntity(entry, nullptr, ctx, built, {})); });
  }
  for (size_t c = firstComponent; c < components_.size(); ++c) {
    // Points at the live list, not a snapshot, so template copies written into their slots later
    // are visible when the scene's fields are read.
    components_[c].treeRoots = &sceneRoots_;
    components_[c].inScene = true;
  }
  for (size_t o = firstOverride; o < overrides_.size(); ++o) {
    overrides_[o].treeRoots = &sceneRoots_;
    overrides_[o].inScene = true;
  }
  for (auto& b : built) {
    b.treeRoots = &sceneRoots_;
    b.inScene = true;
    entities_.push_back(std::move(b));
  }
}

// Reads the fields of assets, then of templates, then of the scene. The order matters because each
// scene copy duplicates a template as it stands when it is instantiated.
void ContentLoader::ReadAllFields() {
  for (auto& pending : assets_) {
    const std::string where = "asset " + pending.asset->name();
    Resolver ctx(*this, pending.file, pending.pointer, nullptr, where);
    Attempt(where, [&] {
      pending.type->ReadFields(pending.asset, *pending.json, ctx, kAssetEntryMembers);
    });
  }

  // Transforms and component fields, templates first; then the scene's
  // template copies are made (with their read fields) so that the rest of
  // the scene can refer into them.
  auto readTrees = [&](bool scene) {
    // Transforms are read for all entities of the pass before any component fields. Entities
    // without a "transform" member are left as created.
    for (auto& pending : entities_) {
      if (pending.inScene != scene || !pending.json->contains("transform")) continue;
      const std::string where = pending.entity->path();
      Resolver ctx(*this, pending.file, pending.pointer, pending.treeRoots, where, pending.aliases,
                   !scene);
      ReadContext::Segment t(ctx, "transform");
      const TypeInfo* type = registry_.Of(pending.entity->transform());
      Attempt(where, [&] {
        type->ReadFields(&pending.entity->transform(), (*pending.json)["transform"], ctx);
      });
    }
    for (auto& pending : components_) {
      if (pending.inScene != scene) continue;
      const std::string where = pending.component->entity().path();
      Resolver ctx(*this, pending.file, pending.pointer, pending.treeRoots, where, pending.aliases,
                   !scene);
      Attempt(where, [&] {
        pending.type->ReadFields(pending.component, *pending.json, ctx, kComponentEntryMembers);
      });
    }
    // Overrides last, in the order the copies were made: a copy's own
    // overrides before those of the template copying it.
    ReadOverrides(scene);
  };
  // Has to finish before the loop below: a copy made earlier would hold the template's unread
  // fields.
  readTrees(false);
  for (auto& copy : sceneCopies_) {
    Entity* made =
        db_.templateScene().Instantiate(*db_.Find<EntityTemplate>(copy.templateName)->root());
    // An entry without a name keeps the one that instantiating gave it.
    if (!copy.name.empty()) made->SetName(copy.name);
    sceneRoots_[copy.rootIndex] = made;
  }
  readTrees(true);
}

// Runs the passes in order and throws ContentErrors if any error was kept. The clearing at the top
// stops errors and texts of an earlier call from mixing into this one.
void ContentLoader::Load(const std::vector<ContentFile>& files) {
  documents_.clear();
  documents_.reserve(files.size());
  texts_.clear();
  errors_.clear();
  reported_.clear();
  moreErrors_ = 0;
  fileNames_.clear();
  for (auto& file : files) fileNames_.push_back(file.name);

  ParseFiles(files);
  // Which entries of which layer are loaded: a problem there (a same name
  // without "replace") would only multiply into others, so loading stops.
  if (!Attempt({}, [&] { ResolveLayers(files); }))
    throw ContentErrors(std::move(errors_), moreErrors_);
  // All names are registered before any tree is built, so an entry can refer to an asset in a
  // later file.
  CreateAssets(files);
  // Templates first, so that the scene may copy any of them.
  BuildTemplates(files);
  BuildScene(files);
  ReadAllFields();
  texts_.clear();  // they belong to the caller
  // In the order of the files and of the places in each, as an author reads them.
  std::vector<std::string> order;
  for (auto& file : files) order.push_back(file.name);
  // The file's position in the caller's list; an error naming some other file gets the list's
  // length and sorts last.
  auto fileIndex = [&](const ContentError& e) {
    return std::find(order.begin(), order.end(), e.file()) - order.begin();
  };
  std::stable_sort(errors_.begin(), errors_.end(),
                   [&](const ContentError& a, const ContentError& b) {
                     return std::tuple(fileIndex(a), a.line(), a.column()) <
                            std::tuple(fileIndex(b), b.line(), b.column());
                   });
  if (!errors_.empty()) throw ContentErrors(std::move(errors_), moreErrors_);
}

// Reads an entry's "lint" member and stores its ignore list for the object. An entry without one
// stores nothing, and LintIgnores then answers with an empty list.
void ContentLoader::ReadLint(const Json& entry, ReadContext& ctx, const Object& object) {
  if (!entry.is_object() || !entry.contains("lint")) return;
  ReadContext::Segment s(ctx, "lint");
  const Json& lint = entry["lint"];
  if (!lint.is_object()) ctx.Fail("expected {\"ignore\": [warning ids]}");
  for (auto& [key, value] : lint.items()) {
    ReadContext::Segment k(ctx, key);
    if (key == "reason") {
      // Why the warnings do not apply, for the next reader; not used otherwise.
      if (!value.is_string()) ctx.Fail("expected a text saying why the warnings do not apply");
    } else if (key != "ignore") {
      ctx.Fail("unknown member \"" + key + "\" of \"lint\" (expected ignore, reason)");
    }
  }
  // A "reason" alone is accepted and silences nothing.
  if (!lint.contains("ignore")) return;
  ReadContext::Segment i(ctx, "ignore");
  std::vector<std::string> ids;
  FieldTraits<std::vector<std::string>>::Read(ids, lint["ignore"], ctx);
  std::vector<std::string> known(LintWarningIds().begin(), LintWarningIds().end());
  // One unknown id refuses the whole list, so a misspelt entry is reported instead of being
  // silently ineffective.
  for (size_t n = 0; n < ids.size(); ++n)
    if (std::find(known.begin(), known.end(), ids[n]) == known.end()) {
      ReadContext::Segment item(ctx, n);
      std::string all;
      for (auto& k : known) all += (all.empty() ? "" : ", ") + k;
      ctx.Fail("unknown lint warning \"" + ids[n] + "\"" + Suggest(ids[n], known) +
               " (the warnings are " + all + ")");
    }
  // Keyed by the object's address, the same one the linter passes to LintIgnores.
  lintIgnores_[&object] = std::move(ids);
}

// Lists assets, then components, then entities, the order in which the linter finds users and
// prints warnings. Templates appear through their root entities, and the instances made for
// sceneCopies_ are not added.
std::vector<ContentLoader::Loaded> ContentLoader::LoadedObjects() const {
  std::vector<Loaded> out;
  for (auto& a : assets_) out.push_back({a.asset, a.type, a.file + ":" + a.pointer});
  for (auto& c : components_) out.push_back({c.component, c.type, c.file + ":" + c.pointer});
  for (auto& e : entities_)
    if (const TypeInfo* type = registry_.Of(*e.entity))
      out.push_back({e.entity, type, e.file + ":" + e.pointer});
  return out;
}

const std::vector<std::string>& ContentLoader::LintIgnores(const Object& object) const {
  // Static, so the reference returned for an object without a list stays valid.
  static const std::vector<std::string> kNone;
  auto it = lintIgnores_.find(&object);
  return it == lintIgnores_.end() ? kNone : it->second;
}

// Names may repeat when a template is copied more than once; the linter puts the results in a set.
std::vector<std::string> ContentLoader::SceneTemplateCopies() const {
  std::vector<std::string> names = basedOnNames_;
  for (auto& copy : sceneCopies_) names.push_back(copy.templateName);
  return names;
}

int ContentLoader::LayerOf(const Object& asset) const {
  const auto* a = dynamic_cast<const AssetObject*>(&asset);
  // An object that is not an asset, or that belongs to another database, counts as layer 0.
  return a && a->database() == &db_ ? a->contentLayer() : 0;
}

// Passes the roots in their stored order, in a single call, so that the live scene receives the
// trees together.
std::vector<Entity*> ContentLoader::InstantiateScene(Scene& live) const {
  std::vector<const Entity*> roots(sceneRoots_.begin(), sceneRoots_.end());
  return live.InstantiateTrees(roots);
}

// Frees the parsed JSON once the fields are read. The pending records remain, because
// LoadedObjects and Validate still need their objects and types; their pointers into the JSON are
// nulled first so that none dangles.
void ContentLoader::ReleaseDocuments() {
  for (auto& pending : assets_) pending.json = nullptr;
  for (auto& pending : entities_) pending.json = nullptr;
  for (auto& pending : components_) pending.json = nullptr;
  for (auto& pending : overrides_) pending.fields = nullptr;
  // Swapping with an empty vector also gives back the capacity, which clear() would keep.
  std::vector<ContentDocument>().swap(documents_);
}

// Covers all assets in the database, including those this loader did not create, but only the
// components it has on record.
void ContentLoader::Validate(ContentReport& report) const {
  for (auto& a : db_.all()) a->Validate(report);
  for (auto& pending : components_) pending.component->Validate(report);
}

// Gives the line and column of a place inside an asset's entry. For an asset at
// "ui.json:/assets/3/name" and the pointer "/keys/ok", the full pointer is "/assets/3/keys/ok". If
// the file is not among `files`, the result is the file and that pointer; an asset without a file
// place gives its name.
std::string ContentLoader::Locate(const AssetObject& asset, std::string_view pointer,
                                  std::span<const ContentFile> files) const {
  // The asset's own place is "file:/pointer" (of its entry, or its name).
  const std::string at = asset.AuthoredAt();
  const size_t colon = at.find(":/");
  if (colon == std::string::npos) return asset.name();
  const std::string file = at.substr(0, colon);
  std::string_view base = std::string_view(at).substr(colon + 1);
  // Five is the length of "/name". The suffix goes because `pointer` starts from the entry, not
  // from its name.
  if (base.ends_with("/name")) base.remove_suffix(5);
  const std::string full = std::string(base) + std::string(pointer);
  for (const ContentFile& f : files) {
    if (f.name != file) continue;
    TextPosition p = PositionOf(f.text, LocatePointer(f.text, full));
    return file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
  }
  return file + ":" + full;
}

void RegisterAssetTypes(TypeRegistry& registry) {
  // Registered first, as the base that the template type names. A type that cannot be created is
  // refused by FindType and left out of its suggestions.
  registry.Register<AssetObject, Object>("AssetObject", TypeKind::Asset).NotCreatable();
  // Templates are made from "templates", not listed as assets.
  registry.Register<EntityTemplate, AssetObject>("EntityTemplate").NotCreatable();
  RegisterStringTableTypes(registry);
}

}  // namespace engine
