#include "platform/assets/content_loader.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace engine {
namespace {

size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

std::string Suggest(std::string_view wrong, const std::vector<std::string>& candidates) {
  std::string best;
  size_t bestDistance = 4;
  for (auto& c : candidates) {
    size_t d = EditDistance(wrong, c);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best.empty() ? std::string() : " (did you mean \"" + best + "\"?)";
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
      PushSegment(Unescape(seg));
      if (next == std::string::npos) break;
      i = next;
    }
  }

 private:
  static std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '~' && i + 1 < s.size()) {
        out += s[i + 1] == '1' ? '/' : '~';
        ++i;
      } else {
        out += s[i];
      }
    }
    return out;
  }
};

}  // namespace

// Resolves references written in one tree (or in an asset, with no tree).
class ContentLoader::Resolver : public PositionedContext {
 public:
  Resolver(const ContentLoader& loader, std::string file, const std::string& pointer,
           const std::vector<Entity*>* treeRoots)
      : PositionedContext(std::move(file), pointer),
        loader_(loader),
        roots_(treeRoots ? *treeRoots : kNoRoots) {}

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
  Object* FindAsset(const std::string& name, const TypeInfo& expected) {
    AssetObject* a = loader_.db_.Find(name);
    if (!a) {
      std::vector<std::string> names;
      for (auto& asset : loader_.db_.all()) names.push_back(asset->name());
      Fail("no asset named \"" + name + "\"" + Suggest(name, names));
    }
    CheckType(*a, expected, "asset \"" + name + "\"");
    return a;
  }

  void CheckType(const Object& o, const TypeInfo& expected, const std::string& what) {
    const TypeInfo* actual = loader_.registry_.Of(o);
    if (!actual || !actual->IsA(expected))
      Fail(what + " is " + (actual ? "a " + actual->name() : std::string("unregistered")) +
           ", expected a " + expected.name());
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
      std::string where = roots_.empty() ? std::string("templates")
                                         : "this tree (roots: " + RootNames() + ") or templates";
      Fail("no entity at path \"" + path + "\" in " + where);
    }
    const TypeInfo* wanted = &expected;
    if (!componentType.empty()) {
      wanted = loader_.registry_.Find(componentType);
      if (!wanted || wanted->kind() != TypeKind::Component)
        Fail("\"" + componentType + "\" is not a component type");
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
    Fail("entity \"" + path + "\" has no " + wanted->name() + " component");
  }

  std::string RootNames() const {
    std::string names;
    for (Entity* r : roots_) names += (names.empty() ? "" : ", ") + r->name();
    return names;
  }

  static inline const std::vector<Entity*> kNoRoots;
  const ContentLoader& loader_;
  const std::vector<Entity*>& roots_;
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
    std::ifstream in(p, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!in.good() && !in.eof()) throw ContentError(p.string(), "", "cannot read the file");
    files.push_back({fs::relative(p, folder).generic_string(), buffer.str()});
  }
  return files;
}

const TypeInfo& ContentLoader::FindType(const Json& typeName, ReadContext& ctx,
                                        TypeKind kind) const {
  ReadContext::Segment s(ctx, "type");
  if (!typeName.is_string()) ctx.Fail("expected a type name (a text)");
  std::string name = typeName.get<std::string>();
  const TypeInfo* t = registry_.Find(name);
  std::string kindName = kind == TypeKind::Asset ? "asset" : "component";
  if (!t || t->kind() != kind) {
    std::vector<std::string> names;
    for (auto* candidate : registry_.All())
      if (candidate->kind() == kind && candidate->CanCreate()) names.push_back(candidate->name());
    ctx.Fail("unknown " + kindName + " type \"" + name + "\"" + Suggest(name, names));
  }
  if (!t->CanCreate()) ctx.Fail(kindName + " type \"" + name + "\" is abstract");
  return *t;
}

Entity* ContentLoader::BuildEntity(const Json& j, Transform* parent, ReadContext& ctx,
                                   std::vector<PendingEntity>& built) {
  if (!j.is_object()) ctx.Fail("expected an entity object, got " + JsonTypeName(j));
  static const char* kKeys[] = {"name",      "tag",        "layer",    "active",
                                "transform", "components", "children", "transformType"};
  for (auto& [key, value] : j.items()) {
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) {
      ReadContext::Segment s(ctx, key);
      ctx.Fail("unknown member \"" + key +
               "\" of an entity (expected name, tag, layer, active, transformType, transform, "
               "components, children)");
    }
  }
  if (!j.contains("name") || !j["name"].is_string()) ctx.Fail("an entity needs a \"name\" text");
  const TypeInfo* transformType = nullptr;
  if (j.contains("transformType")) {
    ReadContext::Segment s(ctx, "transformType");
    const Json& tt = j["transformType"];
    transformType = tt.is_string() ? registry_.Find(tt.get<std::string>()) : nullptr;
    const TypeInfo* base = registry_.Find<Transform>();
    if (!transformType || !base || !transformType->IsA(*base) || !transformType->CanCreate())
      ctx.Fail("expected the name of a Transform type");
  }
  Entity* e = db_.templateScene().CreateEntity(j["name"].get<std::string>(), parent, transformType);
  if (j.contains("tag")) {
    ReadContext::Segment s(ctx, "tag");
    std::string tag;
    FieldTraits<std::string>::Read(tag, j["tag"], ctx);
    e->SetTag(tag);
  }
  if (j.contains("layer")) {
    ReadContext::Segment s(ctx, "layer");
    int32_t layer = 0;
    FieldTraits<int32_t>::Read(layer, j["layer"], ctx);
    if (layer < 0 || layer > 31) ctx.Fail("a layer is 0 to 31");
    e->SetLayer(layer);
  }
  if (j.contains("active")) {
    ReadContext::Segment s(ctx, "active");
    bool active = true;
    FieldTraits<bool>::Read(active, j["active"], ctx);
    e->SetActive(active);
  }
  built.push_back({e, &j, ctx.file(), ctx.Pointer(), {}});
  if (j.contains("components")) {
    ReadContext::Segment s(ctx, "components");
    const Json& list = j["components"];
    if (!list.is_array()) ctx.Fail("expected a list of components");
    for (size_t i = 0; i < list.size(); ++i) {
      ReadContext::Segment item(ctx, i);
      const Json& c = list[i];
      if (!c.is_object() || !c.contains("type"))
        ctx.Fail("expected a component object with a \"type\"");
      const TypeInfo& type = FindType(c["type"], ctx, TypeKind::Component);
      if (type.IsA(*registry_.Find<Transform>()))
        ctx.Fail(
            "the transform is given by \"transform\" and \"transformType\", not as a component");
      Component* component = e->AddComponent(type);
      if (c.contains("enabled")) {
        ReadContext::Segment en(ctx, "enabled");
        bool enabled = true;
        FieldTraits<bool>::Read(enabled, c["enabled"], ctx);
        component->SetEnabled(enabled);
      }
      components_.push_back({component, &type, &c, ctx.file(), ctx.Pointer(), {}});
    }
  }
  if (j.contains("children")) {
    ReadContext::Segment s(ctx, "children");
    const Json& list = j["children"];
    if (!list.is_array()) ctx.Fail("expected a list of child entities");
    for (size_t i = 0; i < list.size(); ++i) {
      ReadContext::Segment item(ctx, i);
      BuildEntity(list[i], &e->transform(), ctx, built);
    }
  }
  return e;
}

void ContentLoader::Load(const std::vector<ContentFile>& files) {
  documents_.clear();
  documents_.reserve(files.size());

  // Phase 1: parse, with the nesting depth capped.
  for (auto& file : files) {
    Json doc;
    try {
      doc = Json::parse(file.text, [](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxDepth) throw std::out_of_range("nesting deeper than 64 levels");
        return true;
      });
    } catch (const Json::parse_error& e) {
      std::string what = e.what();
      if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
      throw ContentError(file.name, "", "not valid JSON: " + what);
    } catch (const std::out_of_range& e) {
      throw ContentError(file.name, "", e.what());
    }
    ReadContext ctx(file.name);
    if (!doc.is_object())
      ctx.Fail("expected an object with \"assets\", \"templates\" or \"scene\"");
    for (auto& [key, value] : doc.items())
      if (key != "assets" && key != "templates" && key != "scene") {
        ReadContext::Segment s(ctx, key);
        ctx.Fail("unknown member \"" + key + "\" (expected assets, templates, scene)" +
                 Suggest(key, {"assets", "templates", "scene"}));
      }
    documents_.push_back(std::move(doc));
  }

  // Phase 2: create every asset (and a template asset per template root).
  std::vector<std::string> assetFiles(db_.all().size());
  for (size_t f = 0; f < files.size(); ++f) {
    const Json& doc = documents_[f];
    ReadContext ctx(files[f].name);
    auto addAsset = [&](std::unique_ptr<AssetObject> asset) {
      std::string name = asset->name();
      if (!db_.Add(std::move(asset))) {
        ReadContext::Segment s(ctx, "name");
        ctx.Fail("duplicate asset name \"" + name + "\"");
      }
    };
    if (doc.contains("assets")) {
      ReadContext::Segment s(ctx, "assets");
      const Json& list = doc["assets"];
      if (!list.is_array()) ctx.Fail("expected a list of assets");
      for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Segment item(ctx, i);
        const Json& a = list[i];
        if (!a.is_object()) ctx.Fail("expected an asset object");
        if (!a.contains("type")) ctx.Fail("an asset needs a \"type\"");
        if (!a.contains("name") || !a["name"].is_string() || a["name"].get<std::string>().empty())
          ctx.Fail("an asset needs a \"name\" text");
        const TypeInfo& type = FindType(a["type"], ctx, TypeKind::Asset);
        std::unique_ptr<Object> created = type.Create();
        auto* asset = dynamic_cast<AssetObject*>(created.get());
        if (!asset) ctx.Fail(type.name() + " is not an asset type");
        created.release();
        std::unique_ptr<AssetObject> owned(asset);
        owned->SetName(a["name"].get<std::string>());
        AssetObject* raw = owned.get();
        addAsset(std::move(owned));
        assets_.push_back({raw, &type, &a, files[f].name, ctx.Pointer()});
      }
    }
    if (doc.contains("templates")) {
      ReadContext::Segment s(ctx, "templates");
      if (!doc["templates"].is_array()) ctx.Fail("expected a list of template entities");
      for (size_t i = 0; i < doc["templates"].size(); ++i) {
        ReadContext::Segment item(ctx, i);
        const Json& t = doc["templates"][i];
        if (!t.is_object() || !t.contains("name") || !t["name"].is_string())
          ctx.Fail("a template needs a \"name\" text");
        auto tmpl = std::make_unique<EntityTemplate>();
        tmpl->SetName(t["name"].get<std::string>());
        addAsset(std::move(tmpl));
      }
    }
  }

  // Phase 3: build every tree (entities and components, no fields yet):
  // templates first, so that the scene may copy any of them.
  for (size_t f = 0; f < files.size(); ++f) {
    const Json& doc = documents_[f];
    if (!doc.contains("templates")) continue;
    ReadContext ctx(files[f].name);
    ReadContext::Segment s(ctx, "templates");
    for (size_t i = 0; i < doc["templates"].size(); ++i) {
      ReadContext::Segment item(ctx, i);
      size_t firstComponent = components_.size();
      std::vector<PendingEntity> built;
      Entity* root = BuildEntity(doc["templates"][i], nullptr, ctx, built);
      db_.Find<EntityTemplate>(root->name())->SetRoot(root);
      templateRoots_.push_back(root);
      const auto* roots = &templateTrees_.emplace_back(std::vector<Entity*>{root});
      for (size_t c = firstComponent; c < components_.size(); ++c) components_[c].treeRoots = roots;
      for (auto& b : built) {
        b.treeRoots = roots;
        entities_.push_back(std::move(b));
      }
    }
  }
  std::string sceneFile;
  for (size_t f = 0; f < files.size(); ++f) {
    const Json& doc = documents_[f];
    if (!doc.contains("scene")) continue;
    ReadContext ctx(files[f].name);
    ReadContext::Segment s(ctx, "scene");
    if (!sceneFile.empty()) ctx.Fail("a second scene (the first is in " + sceneFile + ")");
    sceneFile = files[f].name;
    const Json& list = doc["scene"];
    if (!list.is_array()) ctx.Fail("expected a list of root entities");
    size_t firstComponent = components_.size();
    std::vector<PendingEntity> built;
    for (size_t i = 0; i < list.size(); ++i) {
      ReadContext::Segment item(ctx, i);
      const Json& entry = list[i];
      if (entry.is_object() && entry.contains("template")) {
        SceneTemplateCopy copy{sceneRoots_.size(), "", "", files[f].name, ctx.Pointer()};
        for (auto& [key, value] : entry.items()) {
          ReadContext::Segment k(ctx, key);
          if (key != "template" && key != "name")
            ctx.Fail("unknown member \"" + key + "\" of a template copy (expected template, name)");
          if (!value.is_string() || value.get<std::string>().empty())
            ctx.Fail("expected a non-empty text");
        }
        copy.templateName = entry["template"].get<std::string>();
        if (entry.contains("name")) copy.name = entry["name"].get<std::string>();
        if (!db_.Find<EntityTemplate>(copy.templateName)) {
          ReadContext::Segment k(ctx, "template");
          std::vector<std::string> names;
          for (auto* t : db_.FindAll<EntityTemplate>()) names.push_back(t->name());
          ctx.Fail("no template named \"" + copy.templateName + "\"" +
                   Suggest(copy.templateName, names));
        }
        sceneCopies_.push_back(std::move(copy));
        sceneRoots_.push_back(nullptr);  // filled once the template's fields are read
        continue;
      }
      sceneRoots_.push_back(BuildEntity(entry, nullptr, ctx, built));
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

  // Phase 4: asset fields.
  for (auto& pending : assets_) {
    Resolver ctx(*this, pending.file, pending.pointer, nullptr);
    Json fields = *pending.json;
    fields.erase("type");
    fields.erase("name");
    pending.type->ReadFields(pending.asset, fields, ctx);
  }

  // Phase 5: transforms and component fields, templates first; then the
  // scene's template copies are made (with their read fields) so that the
  // rest of the scene can refer into them.
  auto readTrees = [&](bool scene) {
    for (auto& pending : entities_) {
      if (pending.inScene != scene || !pending.json->contains("transform")) continue;
      Resolver ctx(*this, pending.file, pending.pointer, pending.treeRoots);
      ReadContext::Segment t(ctx, "transform");
      const TypeInfo* type = registry_.Of(pending.entity->transform());
      type->ReadFields(&pending.entity->transform(), (*pending.json)["transform"], ctx);
    }
    for (auto& pending : components_) {
      if (pending.inScene != scene) continue;
      Resolver ctx(*this, pending.file, pending.pointer, pending.treeRoots);
      Json fields = *pending.json;
      fields.erase("type");
      fields.erase("enabled");
      pending.type->ReadFields(pending.component, fields, ctx);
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

void RegisterAssetTypes(TypeRegistry& registry) {
  registry.Register<AssetObject, Object>("AssetObject", TypeKind::Asset).NotCreatable();
  // Templates are made from "templates", not listed as assets.
  registry.Register<EntityTemplate, AssetObject>("EntityTemplate").NotCreatable();
}

}  // namespace engine
