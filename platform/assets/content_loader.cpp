#include "platform/assets/content_loader.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "platform/assets/content_json.h"
#include "platform/assets/content_lint.h"
#include "platform/assets/string_table.h"
#include "platform/core/message_text.h"

namespace engine {
namespace {

// Members of content entries that the loader reads itself; every other
// member of an asset entry is one of its fields.
constexpr std::string_view kFileMembers[] = {"assets", "templates", "scene", "$schema"};
constexpr std::string_view kAssetEntryMembers[] = {"type", "name", "replace", "lint"};
constexpr std::string_view kEntityMembers[] = {
    "name",       "tag",      "layer",         "active",  "transform",
    "components", "children", "transformType", "replace", "lint"};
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

// A read context positioned at a JSON pointer given as text.
class PositionedContext : public ReadContext {
 public:
  PositionedContext(std::string file, const std::string& pointer) : ReadContext(std::move(file)) {
    size_t i = 0;
    while (i < pointer.size()) {
      size_t next = pointer.find('/', i + 1);
      std::string seg =
          pointer.substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1);
      PushSegment(UnescapePointerSegment(seg));
      if (next == std::string::npos) break;
      i = next;
    }
  }
};

}  // namespace

// Resolves references written in one tree (or in an asset, with no tree).
class ContentLoader::FollowOnError : public ContentError {
 public:
  using ContentError::ContentError;
};

class ContentLoader::Resolver : public PositionedContext {
 public:
  Resolver(ContentLoader& loader, std::string file, const std::string& pointer,
           const std::vector<Entity*>* treeRoots, std::string where)
      : PositionedContext(std::move(file), pointer),
        loader_(loader),
        roots_(treeRoots ? *treeRoots : kNoRoots),
        where_(std::move(where)) {}

  void Recover(const ContentError& error) override { loader_.Report(error, where_); }

  Object* ResolveReference(const Json& value, const TypeInfo& expected) override {
    const TypeInfo* objectType = loader_.registry_.Find<Object>();
    bool generic = &expected == objectType;
    if (value.is_object()) {
      if (value.contains("asset") && value.size() == 1 && value["asset"].is_string())
        return FindAsset(value["asset"].get<std::string>(), expected);
      if (value.contains("entity") && value["entity"].is_string()) {
        std::string path = value["entity"].get<std::string>();
        if (value.contains("component")) {
          if (!value["component"].is_string()) Fail("\"component\" must be a type name");
          path += ':';
          path += value["component"].get<std::string>();
        }
        return FindInTree(path, expected);
      }
      Fail("expected a reference: a name, {\"asset\": name} or {\"entity\": path}");
    }
    if (!value.is_string())
      Fail("expected a reference to a " + expected.name() + " (a name or a path), got " +
           JsonTypeName(value));
    std::string text = value.get<std::string>();
    if (generic) {
      if (loader_.db_.Find(text)) return FindAsset(text, expected);
      return FindInTree(text, expected);
    }
    if (expected.kind() == TypeKind::Entity || expected.kind() == TypeKind::Component)
      return FindInTree(text, expected);
    return FindAsset(text, expected);
  }

 private:
  [[noreturn]] void FailFollowOn(const std::string& name) {
    throw FollowOnError(file(), Pointer(), QuoteName(name) + " could not be made");
  }

  Object* FindAsset(const std::string& name, const TypeInfo& expected) {
    AssetObject* a = loader_.db_.Find(name);
    if (!a) {
      if (loader_.failedNames_.contains(name)) FailFollowOn(name);
      std::vector<std::string> names;
      if (loader_.KeepsMoreErrors())
        for (auto& asset : loader_.db_.all()) names.push_back(asset->name());
      Fail("no asset named " + QuoteName(name) + Suggest(name, names));
    }
    CheckType(*a, expected, "asset \"" + name + "\"");
    return a;
  }

  void CheckType(const Object& o, const TypeInfo& expected, const std::string& what) {
    const TypeInfo* actual = loader_.registry_.Of(o);
    if (!actual || !actual->IsA(expected))
      Fail(what + " is " + (actual ? WithArticle(actual->name()) : std::string("unregistered")) +
           ", expected " + WithArticle(expected.name()));
  }

  Entity* FindEntity(const std::string& path) {
    std::string_view p = path;
    size_t slash = p.find('/');
    std::string_view first = p.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    auto walk = [&](Entity* root) -> Entity* {
      Transform* t = root->transform().Find(rest);
      return t ? &t->entity() : nullptr;
    };
    for (Entity* root : roots_)
      if (root->name() == first) return walk(root);
    if (auto* tmpl = loader_.db_.Find<EntityTemplate>(first); tmpl && tmpl->root())
      return walk(tmpl->root());
    return nullptr;
  }

  Object* FindInTree(const std::string& text, const TypeInfo& expected) {
    std::string path = text, componentType;
    if (size_t colon = text.rfind(':'); colon != std::string::npos) {
      path = text.substr(0, colon);
      componentType = text.substr(colon + 1);
    }
    Entity* e = FindEntity(path);
    if (!e) {
      std::string first = path.substr(0, path.find('/'));
      if (loader_.failedNames_.contains(first)) FailFollowOn(first);
      std::string where = roots_.empty() ? std::string("templates")
                                         : "this tree (roots: " + RootNames() + ") or templates";
      Fail("no entity at path " + QuoteName(path) + " in " + where + SuggestPath(path));
    }
    const TypeInfo* wanted = &expected;
    if (!componentType.empty()) {
      wanted = loader_.registry_.Find(componentType);
      if (!wanted || wanted->kind() != TypeKind::Component) {
        std::vector<std::string> names;
        for (auto* t : loader_.registry_.All())
          if (t->kind() == TypeKind::Component) names.push_back(t->name());
        Fail(QuoteName(componentType) + " is not a component type" + Suggest(componentType, names));
      }
    }
    if (wanted->kind() == TypeKind::Entity ||
        (componentType.empty() && wanted == loader_.registry_.Find<Object>()))
      return e;
    for (auto& c : e->components()) {
      const TypeInfo* t = loader_.registry_.Of(*c);
      if (t && t->IsA(*wanted)) {
        if (!componentType.empty()) CheckType(*c, expected, "component " + componentType);
        return c.get();
      }
    }
    Fail("entity " + QuoteName(path) + " has no " + wanted->name() + " component");
  }

  // " (did you mean ...?)" for a path whose first missing step is misspelt:
  // that step replaced by the closest name found there.
  std::string SuggestPath(const std::string& path) const {
    if (!loader_.KeepsMoreErrors()) return {};
    std::vector<std::string_view> steps;
    for (size_t start = 0;;) {
      size_t slash = path.find('/', start);
      steps.push_back(std::string_view(path).substr(start, slash - start));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    std::vector<const Transform*> level;
    for (Entity* root : roots_) level.push_back(&root->transform());
    for (auto* t : loader_.db_.FindAll<EntityTemplate>())
      if (t->root()) level.push_back(&t->root()->transform());
    std::string prefix;
    for (size_t i = 0; i < steps.size(); ++i) {
      const Transform* found = nullptr;
      std::vector<std::string> names;
      for (const Transform* t : level) {
        if (t->entity().name() == steps[i]) found = t;
        names.push_back(t->entity().name());
      }
      if (!found) {
        std::string closest = ClosestName(steps[i], names);
        if (closest.empty()) return {};
        std::string suggestion = prefix + closest;
        for (size_t j = i + 1; j < steps.size(); ++j) suggestion += "/" + std::string(steps[j]);
        return " (did you mean " + QuoteName(suggestion) + "?)";
      }
      prefix += std::string(steps[i]) + "/";
      level.assign(found->children().begin(), found->children().end());
    }
    return {};
  }

  std::string RootNames() const {
    std::string names;
    for (Entity* r : roots_) names += (names.empty() ? "" : ", ") + r->name();
    return names;
  }

  static inline const std::vector<Entity*> kNoRoots;
  ContentLoader& loader_;
  const std::vector<Entity*>& roots_;
  std::string where_;
};

ContentLoader::ContentLoader(AssetDatabase& database, const TypeRegistry& registry)
    : db_(database), registry_(registry) {}

std::vector<ContentFile> ContentLoader::ReadFolder(const std::filesystem::path& folder,
                                                   std::vector<std::string>* ignored) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw ContentError(folder.string(), "", "not a content folder (no such directory)");
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) {
      if (it->path().extension() == ".json")
        paths.push_back(it->path());
      else if (ignored)
        ignored->push_back(fs::relative(it->path(), folder).generic_string());
    }
  if (ec) throw ContentError(folder.string(), "", "cannot list the folder: " + ec.message());
  std::sort(paths.begin(), paths.end());
  std::vector<ContentFile> files;
  for (auto& p : paths) {
    ContentFile file{fs::relative(p, folder).generic_string(), {}};
    const std::uintmax_t size = fs::file_size(p, ec);
    std::ifstream in(p, std::ios::binary);
    if (!ec && size > kMaxFileBytes) {
      // Only the start is read: the loader refuses the file by its size.
      file.oversizeBytes = size;
      file.text.resize(kMaxFileBytes + 1);
      in.read(file.text.data(), static_cast<std::streamsize>(file.text.size()));
      file.text.resize(static_cast<size_t>(in.gcount()));
    } else {
      std::stringstream buffer;
      buffer << in.rdbuf();
      if (!in.good() && !in.eof()) throw ContentError(p.string(), "", "cannot read the file");
      file.text = buffer.str();
    }
    files.push_back(std::move(file));
  }
  return files;
}

void ContentLoader::Report(const ContentError& error, const std::string& where) {
  if (dynamic_cast<const FollowOnError*>(&error)) return;
  if (!KeepsMoreErrors()) {
    ++moreErrors_;
    return;
  }
  TextPosition position{0, 0};
  if (auto it = texts_.find(error.file()); it != texts_.end())
    position = PositionOf(it->second, LocatePointer(it->second, error.pointer()));
  errors_.push_back(error.Located(position.line, position.column, where));
}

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

template <class F>
bool ContentLoader::Attempt(const std::string& where, F&& read) {
  try {
    read();
    return true;
  } catch (const ContentError& error) {
    Report(error, where);
    return false;
  }
}

const TypeInfo& ContentLoader::FindType(const Json& typeName, ReadContext& ctx,
                                        TypeKind kind) const {
  ReadContext::Segment s(ctx, "type");
  if (!typeName.is_string()) ctx.Fail("expected a type name (a text)");
  const std::string& name = typeName.get_ref<const std::string&>();
  const TypeInfo* t = registry_.Find(name);
  std::string kindName = kind == TypeKind::Asset ? "asset" : "component";
  if (!t || t->kind() != kind) {
    std::vector<std::string> names;
    if (KeepsMoreErrors())
      for (auto* candidate : registry_.All())
        if (candidate->kind() == kind && candidate->CanCreate()) names.push_back(candidate->name());
    ctx.Fail("unknown " + kindName + " type " + QuoteName(name) + Suggest(name, names));
  }
  if (!t->CanCreate()) ctx.Fail(kindName + " type " + QuoteName(name) + " is abstract");
  return *t;
}

Entity* ContentLoader::BuildEntity(const Json& j, Transform* parent, ReadContext& ctx,
                                   std::vector<PendingEntity>& built) {
  if (!j.is_object()) ctx.Fail("expected an entity object, got " + JsonTypeName(j));
  const std::string parentPath = parent ? parent->entity().path() : std::string();
  const bool named = j.contains("name") && j["name"].is_string();
  const std::string ownPath =
      !named ? parentPath
             : (parent ? parentPath + "/" : std::string()) + j["name"].get<std::string>();
  // A named key, not a structured binding: clang (the fuzz build) cannot
  // capture a binding in the lambda below.
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    if (IsOneOf(key, kEntityMembers)) continue;
    ReadContext::Segment s(ctx, key);
    Attempt(ownPath, [&] {
      ctx.Fail("unknown member " + QuoteName(key) +
               " of an entity (expected name, tag, layer, active, transformType, transform, "
               "components, children, replace, lint)" +
               Suggest(key, NamesOf(kEntityMembers)));
    });
  }
  if (parent && j.contains("replace")) {
    ReadContext::Segment s(ctx, "replace");
    Attempt(ownPath, [&] {
      ctx.Fail("\"replace\" belongs on a template or a scene root, not on a child entity");
    });
  }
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
      transformType = found;
    });
  }
  Entity* e = db_.templateScene().CreateEntity(j["name"].get<std::string>(), parent, transformType);
  Attempt(ownPath, [&] { ReadLint(j, ctx, *e); });
  const std::string path = e->path();
  if (j.contains("tag")) {
    ReadContext::Segment s(ctx, "tag");
    Attempt(path, [&] {
      std::string tag;
      FieldTraits<std::string>::Read(tag, j["tag"], ctx);
      e->SetTag(tag);
    });
  }
  if (j.contains("layer")) {
    ReadContext::Segment s(ctx, "layer");
    Attempt(path, [&] {
      int32_t layer = 0;
      FieldTraits<int32_t>::Read(layer, j["layer"], ctx);
      if (layer < 0 || layer > 31) ctx.Fail("a layer is 0 to 31");
      e->SetLayer(layer);
    });
  }
  if (j.contains("active")) {
    ReadContext::Segment s(ctx, "active");
    Attempt(path, [&] {
      bool active = true;
      FieldTraits<bool>::Read(active, j["active"], ctx);
      e->SetActive(active);
    });
  }
  built.push_back({e, &j, ctx.file(), ctx.Pointer(), {}});
  if (j.contains("components")) {
    ReadContext::Segment s(ctx, "components");
    const Json& list = j["components"];
    if (!list.is_array()) {
      Attempt(path, [&] { ctx.Fail("expected a list of components"); });
    } else {
      for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Segment item(ctx, i);
        Attempt(path, [&] { BuildComponent(*e, list[i], ctx); });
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
        Attempt(path, [&] { BuildEntity(list[i], &e->transform(), ctx, built); });
      }
    }
  }
  return e;
}

void ContentLoader::BuildComponent(Entity& e, const Json& c, ReadContext& ctx) {
  if (!c.is_object() || !c.contains("type"))
    ctx.Fail("expected a component object with a \"type\"");
  const TypeInfo& type = FindType(c["type"], ctx, TypeKind::Component);
  if (type.IsA(*registry_.Find<Transform>()))
    ctx.Fail("the transform is given by \"transform\" and \"transformType\", not as a component");
  bool enabled = true;
  if (c.contains("enabled")) {
    ReadContext::Segment en(ctx, "enabled");
    FieldTraits<bool>::Read(enabled, c["enabled"], ctx);
  }
  Component* component = e.AddComponent(type);
  if (!enabled) component->SetEnabled(false);
  components_.push_back({component, &type, &c, ctx.file(), ctx.Pointer(), {}});
}

void ContentLoader::ParseFiles(const std::vector<ContentFile>& files) {
  for (auto& file : files) {
    texts_[file.name] = file.text;
    Json& doc = documents_.emplace_back(Json::object());
    if (file.oversizeBytes > 0 || file.text.size() > kMaxFileBytes) {
      const std::uintmax_t bytes = file.oversizeBytes > 0 ? file.oversizeBytes : file.text.size();
      ReportAt(ContentError(file.name, "",
                            "the file is " + std::to_string(bytes) +
                                " bytes, more than a content file may hold (" +
                                std::to_string(kMaxFileBytes) + " bytes)"),
               0);
      continue;
    }
    Json parsed;
    if (auto error = ParseContentJson(file.text, parsed, kMaxDepth)) {
      ReportAt(ContentError(file.name, error->pointer, error->message), error->offset);
      continue;
    }
    ReadContext ctx(file.name);
    if (!parsed.is_object()) {
      Attempt({},
              [&] { ctx.Fail("expected an object with \"assets\", \"templates\" or \"scene\""); });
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
    doc = std::move(parsed);
  }
}

void ContentLoader::AddAsset(std::unique_ptr<AssetObject> asset, ReadContext& ctx) {
  ReadContext::Segment s(ctx, "name");
  std::string name = asset->name();  // a refused asset is freed by Add
  if (const AssetObject* added = db_.Add(std::move(asset))) {
    assetPlaces_.push_back({added, ctx.file(), ctx.Pointer()});
    return;
  }
  // Where the name was taken: searched only for an error that is kept.
  std::string first = "the running game";
  const AssetObject* holder = db_.Find(name);
  auto it = std::find_if(assetPlaces_.begin(), assetPlaces_.end(),
                         [&](const AssetPlace& p) { return p.asset == holder; });
  if (KeepsMoreErrors() && it != assetPlaces_.end()) {
    first = it->file + " at " + it->pointer;
    if (auto text = texts_.find(it->file); text != texts_.end()) {
      TextPosition p = PositionOf(text->second, LocatePointer(text->second, it->pointer));
      first = it->file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
    }
  }
  ctx.Fail("duplicate asset name " + QuoteName(name) + " (first defined in " + first + ")");
}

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
    created.release();
    std::unique_ptr<AssetObject> owned(asset);
    owned->SetName(name);
    AssetObject* raw = owned.get();
    AddAsset(std::move(owned), ctx);
    assetLayers_[raw] = layer;
    raw->SetAuthoredAt(ctx.file() + ":" + ctx.Pointer());
    assets_.push_back({raw, &type, &a, ctx.file(), ctx.Pointer()});
    ReadLint(a, ctx, *raw);
  } catch (const ContentError&) {
    if (!db_.Find(name)) failedNames_.insert(name);
    throw;
  }
}

void ContentLoader::CreateAssets(const std::vector<ContentFile>& files) {
  size_t count = 0;
  for (const Json& doc : documents_)
    for (const char* list : {"assets", "templates"})
      if (auto it = doc.find(list); it != doc.end() && it->is_array()) count += it->size();
  db_.Reserve(count);
  assets_.reserve(assets_.size() + count);
  assetPlaces_.reserve(assetPlaces_.size() + count);
  for (size_t f = 0; f < files.size(); ++f) {
    const Json& doc = documents_[f];
    ReadContext ctx(files[f].name);
    if (doc.contains("assets")) {
      ReadContext::Segment s(ctx, "assets");
      const Json& list = doc["assets"];
      if (!list.is_array()) {
        Attempt({}, [&] { ctx.Fail("expected a list of assets"); });
      } else {
        for (size_t i = 0; i < list.size(); ++i) {
          if (Skipped(f, Section::Assets, i)) continue;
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
          assetLayers_[tmpl.get()] = files[f].layer;
          AddAsset(std::move(tmpl), ctx);
        });
      }
    }
  }
}

void ContentLoader::BuildTemplates(const std::vector<ContentFile>& files) {
  for (size_t f = 0; f < files.size(); ++f) {
    const Json& doc = documents_[f];
    if (!doc.contains("templates") || !doc["templates"].is_array()) continue;
    ReadContext ctx(files[f].name);
    ReadContext::Segment s(ctx, "templates");
    const Json& list = doc["templates"];
    for (size_t i = 0; i < list.size(); ++i) {
      if (Skipped(f, Section::Templates, i)) continue;
      const Json& t = list[i];
      if (!t.is_object() || !t.contains("name") || !t["name"].is_string()) continue;
      // A template whose name another asset holds was refused already.
      auto* tmpl = db_.Find<EntityTemplate>(t["name"].get<std::string>());
      if (!tmpl || tmpl->root()) continue;
      ReadContext::Segment item(ctx, i);
      size_t firstComponent = components_.size();
      std::vector<PendingEntity> built;
      Entity* root = nullptr;
      if (!Attempt({}, [&] { root = BuildEntity(t, nullptr, ctx, built); })) {
        failedNames_.insert(tmpl->name());
        continue;
      }
      tmpl->SetRoot(root);
      templateRoots_.push_back(root);
      const auto* roots = &templateTrees_.emplace_back(std::vector<Entity*>{root});
      for (size_t c = firstComponent; c < components_.size(); ++c) components_[c].treeRoots = roots;
      for (auto& b : built) {
        b.treeRoots = roots;
        entities_.push_back(std::move(b));
      }
    }
  }
}

void ContentLoader::ReadSceneTemplateCopy(const Json& entry, ReadContext& ctx) {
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
  copy.templateName = entry["template"].get<std::string>();
  if (entry.contains("name")) copy.name = entry["name"].get<std::string>();
  auto* tmpl = db_.Find<EntityTemplate>(copy.templateName);
  if (!tmpl || !tmpl->root()) {
    ReadContext::Segment k(ctx, "template");
    if (failedNames_.contains(copy.templateName)) return;  // its own error is reported
    std::vector<std::string> names;
    for (auto* t : db_.FindAll<EntityTemplate>()) names.push_back(t->name());
    ctx.Fail("no template named " + QuoteName(copy.templateName) +
             Suggest(copy.templateName, names));
  }
  sceneCopies_.push_back(std::move(copy));
  sceneRoots_.push_back(nullptr);  // filled once the template's fields are read
}

void ContentLoader::BuildScene(const std::vector<ContentFile>& files) {
  // The scene's roots, in layer order (ResolveLayers checked the lists).
  size_t firstComponent = components_.size();
  std::vector<PendingEntity> built;
  for (const EntryKey& key : sceneOrder_) {
    const size_t f = key.file, i = key.index;
    ReadContext ctx(files[f].name);
    ReadContext::Segment s(ctx, "scene");
    ReadContext::Segment item(ctx, i);
    const Json& entry = documents_[f]["scene"][i];
    if (entry.is_object() && entry.contains("template")) {
      Attempt({}, [&] { ReadSceneTemplateCopy(entry, ctx); });
      continue;
    }
    Attempt({}, [&] { sceneRoots_.push_back(BuildEntity(entry, nullptr, ctx, built)); });
  }
  for (size_t c = firstComponent; c < components_.size(); ++c) {
    components_[c].treeRoots = &sceneRoots_;
    components_[c].inScene = true;
  }
  for (auto& b : built) {
    b.treeRoots = &sceneRoots_;
    b.inScene = true;
    entities_.push_back(std::move(b));
  }
}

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
    for (auto& pending : entities_) {
      if (pending.inScene != scene || !pending.json->contains("transform")) continue;
      const std::string where = pending.entity->path();
      Resolver ctx(*this, pending.file, pending.pointer, pending.treeRoots, where);
      ReadContext::Segment t(ctx, "transform");
      const TypeInfo* type = registry_.Of(pending.entity->transform());
      Attempt(where, [&] {
        type->ReadFields(&pending.entity->transform(), (*pending.json)["transform"], ctx);
      });
    }
    for (auto& pending : components_) {
      if (pending.inScene != scene) continue;
      const std::string where = pending.component->entity().path();
      Resolver ctx(*this, pending.file, pending.pointer, pending.treeRoots, where);
      Attempt(where, [&] {
        pending.type->ReadFields(pending.component, *pending.json, ctx, kComponentEntryMembers);
      });
    }
  };
  readTrees(false);
  for (auto& copy : sceneCopies_) {
    Entity* made =
        db_.templateScene().Instantiate(*db_.Find<EntityTemplate>(copy.templateName)->root());
    if (!copy.name.empty()) made->SetName(copy.name);
    sceneRoots_[copy.rootIndex] = made;
  }
  readTrees(true);
}

void ContentLoader::Load(const std::vector<ContentFile>& files) {
  documents_.clear();
  documents_.reserve(files.size());
  texts_.clear();
  errors_.clear();
  moreErrors_ = 0;

  ParseFiles(files);
  // Which entries of which layer are loaded: a problem there (a same name
  // without "replace") would only multiply into others, so loading stops.
  if (!Attempt({}, [&] { ResolveLayers(files); }))
    throw ContentErrors(std::move(errors_), moreErrors_);
  CreateAssets(files);
  // Templates first, so that the scene may copy any of them.
  BuildTemplates(files);
  BuildScene(files);
  ReadAllFields();
  texts_.clear();  // they belong to the caller
  // In the order of the files and of the places in each, as an author reads them.
  std::vector<std::string> order;
  for (auto& file : files) order.push_back(file.name);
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

namespace {

const char* SectionWord(int section) {
  return section == 0 ? "asset" : section == 1 ? "template" : "scene root";
}

// "replace" of an entry: absent is false; anything but a bool is an error.
bool ReadReplace(const Json& entry, ReadContext& ctx) {
  if (!entry.contains("replace")) return false;
  ReadContext::Segment s(ctx, "replace");
  bool replace = false;
  FieldTraits<bool>::Read(replace, entry["replace"], ctx);
  return replace;
}

// The name a scene entry gives its root: its own, or its template copy's.
std::string SceneEntryName(const Json& entry) {
  if (!entry.is_object()) return {};
  for (const char* key : {"name", "template"})
    if (entry.contains(key) && entry[key].is_string()) return entry[key].get<std::string>();
  return {};
}

}  // namespace

void ContentLoader::ResolveLayers(const std::vector<ContentFile>& files) {
  skipped_.clear();
  sceneOrder_.clear();
  // Assets and templates share one namespace; scene roots have their own.
  std::map<std::string, EntryKey> named, sceneNamed;
  std::map<int, size_t> sceneFileOfLayer;
  auto where = [&](const EntryKey& k) {
    static const char* kSections[] = {"assets", "templates", "scene"};
    return files[k.file].name + ":/" + kSections[static_cast<int>(k.section)] + "/" +
           std::to_string(k.index);
  };
  for (size_t f = 0; f < files.size(); ++f) {
    const Json& doc = documents_[f];
    const int layer = files[f].layer;
    for (Section section : {Section::Assets, Section::Templates, Section::Scene}) {
      const char* member = section == Section::Assets      ? "assets"
                           : section == Section::Templates ? "templates"
                                                           : "scene";
      if (!doc.contains(member)) continue;
      ReadContext ctx(files[f].name);
      ReadContext::Segment s(ctx, member);
      const Json& list = doc[member];
      if (section == Section::Scene) {
        if (!list.is_array()) ctx.Fail("expected a list of root entities");
        auto [first, isNew] = sceneFileOfLayer.emplace(layer, f);
        if (!isNew)
          ctx.Fail("a second scene in this layer (the first is in " + files[first->second].name +
                   ")");
      }
      if (!list.is_array()) continue;  // reported when the section is read
      auto& names = section == Section::Scene ? sceneNamed : named;
      for (size_t i = 0; i < list.size(); ++i) {
        const EntryKey key{f, section, i};
        ReadContext::Segment item(ctx, i);
        const Json& entry = list[i];
        const std::string name =
            section == Section::Scene ? SceneEntryName(entry)
            : entry.is_object() && entry.contains("name") && entry["name"].is_string()
                ? entry["name"].get<std::string>()
                : std::string();
        const bool replace = entry.is_object() && ReadReplace(entry, ctx);
        if (section == Section::Scene) sceneOrder_.push_back(key);
        if (name.empty()) continue;  // reported when the entry is read
        auto it = names.find(name);
        if (it == names.end()) {
          if (replace) {
            ReadContext::Segment r(ctx, "replace");
            ctx.Fail(
                "\"replace\": true, but no earlier layer has " +
                std::string(section == Section::Scene ? "a scene root" : "an asset or template") +
                " named \"" + name + "\"");
          }
          names.emplace(name, key);
          continue;
        }
        EntryKey& earlier = it->second;
        const bool earlierLayer = files[earlier.file].layer < layer;
        // Scene roots of one layer may share a name; only layers must say "replace".
        if (section == Section::Scene && !earlierLayer) {
          earlier = key;
          continue;
        }
        // Two assets or templates of one layer: refused where the second is
        // added, with both places.
        if (!earlierLayer && !replace) continue;
        if (!replace || !earlierLayer) {
          ReadContext::Segment n(ctx, "name");
          ctx.Fail("duplicate name \"" + name + "\": also the " +
                   SectionWord(static_cast<int>(earlier.section)) + " at " + where(earlier) +
                   (earlierLayer
                        ? " (a later content layer replaces it only with \"replace\": true)"
                        : ""));
        }
        if (earlier.section != section) {
          ReadContext::Segment r(ctx, "replace");
          ctx.Fail(std::string("a ") + SectionWord(static_cast<int>(section)) +
                   " cannot replace the " + SectionWord(static_cast<int>(earlier.section)) + " \"" +
                   name + "\" at " + where(earlier));
        }
        skipped_.insert(earlier);
        if (section == Section::Scene)
          std::replace(sceneOrder_.begin(), sceneOrder_.end() - 1, earlier, key);
        if (section == Section::Scene) sceneOrder_.pop_back();
        earlier = key;
      }
    }
  }
}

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
  if (!lint.contains("ignore")) return;
  ReadContext::Segment i(ctx, "ignore");
  std::vector<std::string> ids;
  FieldTraits<std::vector<std::string>>::Read(ids, lint["ignore"], ctx);
  std::vector<std::string> known(LintWarningIds().begin(), LintWarningIds().end());
  for (size_t n = 0; n < ids.size(); ++n)
    if (std::find(known.begin(), known.end(), ids[n]) == known.end()) {
      ReadContext::Segment item(ctx, n);
      std::string all;
      for (auto& k : known) all += (all.empty() ? "" : ", ") + k;
      ctx.Fail("unknown lint warning \"" + ids[n] + "\"" + Suggest(ids[n], known) +
               " (the warnings are " + all + ")");
    }
  lintIgnores_[&object] = std::move(ids);
}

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
  static const std::vector<std::string> kNone;
  auto it = lintIgnores_.find(&object);
  return it == lintIgnores_.end() ? kNone : it->second;
}

std::vector<std::string> ContentLoader::SceneTemplateCopies() const {
  std::vector<std::string> names;
  for (auto& copy : sceneCopies_) names.push_back(copy.templateName);
  return names;
}

int ContentLoader::LayerOf(const Object& asset) const {
  auto it = assetLayers_.find(&asset);
  return it == assetLayers_.end() ? 0 : it->second;
}

std::vector<Entity*> ContentLoader::InstantiateScene(Scene& live) const {
  std::vector<const Entity*> roots(sceneRoots_.begin(), sceneRoots_.end());
  return live.InstantiateTrees(roots);
}

void ContentLoader::ReleaseDocuments() {
  for (auto& pending : assets_) pending.json = nullptr;
  for (auto& pending : entities_) pending.json = nullptr;
  for (auto& pending : components_) pending.json = nullptr;
  std::vector<Json>().swap(documents_);
}

void ContentLoader::Validate(ContentReport& report) const {
  for (auto& a : db_.all()) a->Validate(report);
  for (auto& pending : components_) pending.component->Validate(report);
}

std::string ContentLoader::Locate(const AssetObject& asset, std::string_view pointer,
                                  std::span<const ContentFile> files) const {
  auto it = std::find_if(assetPlaces_.begin(), assetPlaces_.end(),
                         [&](const AssetPlace& p) { return p.asset == &asset; });
  if (it == assetPlaces_.end()) return asset.name();
  std::string_view base = it->pointer;  // the entry's "/name"
  if (base.ends_with("/name")) base.remove_suffix(5);
  const std::string full = std::string(base) + std::string(pointer);
  for (const ContentFile& file : files) {
    if (file.name != it->file) continue;
    TextPosition p = PositionOf(file.text, LocatePointer(file.text, full));
    return it->file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
  }
  return it->file + ":" + full;
}

void RegisterAssetTypes(TypeRegistry& registry) {
  registry.Register<AssetObject, Object>("AssetObject", TypeKind::Asset).NotCreatable();
  // Templates are made from "templates", not listed as assets.
  registry.Register<EntityTemplate, AssetObject>("EntityTemplate").NotCreatable();
  RegisterStringTableTypes(registry);
}

}  // namespace engine
