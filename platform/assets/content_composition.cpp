// Template composition: an entity "basedOn" a template is a copy of that
// template's tree with the entity's changes (see content_loader.h). The copy
// is built from the template's own entries, so every error points at the
// line that has it: the template's for what it says, the copy's for what
// the copy changes.
#include <algorithm>
#include <unordered_set>

#include "platform/assets/content_json.h"
#include "platform/assets/content_loader.h"
#include "platform/assets/content_resolver.h"
#include "platform/core/message_text.h"

namespace engine {
namespace {

// CheckMembers refuses members outside these lists and quotes them in its message in this order.
constexpr std::string_view kOverrideMembers[] = {"path", "component", "field", "value", "fields"};
constexpr std::string_view kRemoveMembers[] = {"path", "component"};
constexpr std::string_view kAddMembers[] = {"path", "components", "children"};

// Refuses a misspelt member instead of ignoring it: a removal with "componet" would otherwise have
// no "component" and take away the whole entity.
template <size_t N>
void CheckMembers(const Json& entry, ReadContext& ctx, const std::string_view (&names)[N],
                  const std::string& what) {
  if (!entry.is_object()) ctx.Fail("expected " + what + " object, got " + JsonTypeName(entry));
  std::vector<std::string> known(std::begin(names), std::end(names));
  std::string list;
  for (auto& n : known) list += (list.empty() ? "" : ", ") + n;
  for (const auto& item : entry.items())
    if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
      ReadContext::Segment s(ctx, item.key());
      ctx.Fail("unknown member " + QuoteName(item.key()) + " of " + what + " (expected " + list +
               ")" + Suggest(item.key(), known));
    }
}

// Gathers the root and its descendants by address, so it has to run while the tree still exists.
void CollectSubtree(Entity& root, std::unordered_set<const Entity*>& out) {
  out.insert(&root);
  for (Transform* child : root.transform().children()) CollectSubtree(child->entity(), out);
}

}  // namespace

// Finds the base's entry, builds that entry afresh under parent, then lays this entity's own
// changes over the result and returns its root. The base is built from JSON and not cloned from a
// finished tree, so its pending work is queued anew for this copy.
Entity* ContentLoader::BuildCopy(const Json& j, Transform* parent, ReadContext& ctx,
                                 std::vector<PendingEntity>& built, BuildPlace place) {
  if (j.contains("name") && (!j["name"].is_string() || j["name"].get<std::string>().empty())) {
    ReadContext::Segment s(ctx, "name");
    ctx.Fail("expected a name (a non-empty text)");
  }
  const std::string ownName = j.contains("name") ? j["name"].get<std::string>() : std::string();
  EntryKey key{};
  std::string baseName;
  {
    ReadContext::Segment s(ctx, "basedOn");
    const Json& base = j["basedOn"];
    if (!base.is_string() || base.get<std::string>().empty())
      ctx.Fail("expected the name of a template");
    baseName = base.get<std::string>();
    // The children built below are given a null templateKey, so for them a base with their own
    // name is looked up in the ordinary way.
    if (place.templateKey && baseName == ownName) {
      // A template that replaces one of an earlier layer, based on it.
      auto it = replacedBy_.find(*place.templateKey);
      if (it == replacedBy_.end())
        ctx.Fail(
            "a template based on its own name changes the one an earlier layer has; "
            "this one replaces none (add \"replace\": true in a later layer, or name "
            "another template)");
      key = it->second;
    } else {
      auto it = templateEntries_.find(baseName);
      if (it == templateEntries_.end()) {
        // The base was written but failed itself; "no template named" would send the author
        // looking for an entry that is there.
        if (failedNames_.contains(baseName))
          throw FollowOnError(ctx.file(), ctx.Pointer(),
                              QuoteName(baseName) + " could not be made");
        std::vector<std::string> names;
        if (KeepsMoreErrors())
          for (auto& [name, entry] : templateEntries_) names.push_back(name);
        std::sort(names.begin(), names.end());
        ctx.Fail("no template named " + QuoteName(baseName) + Suggest(baseName, names));
      }
      key = it->second;
    }
    // Compares entries and not names, so a template based on the one it replaces is no cycle. If A
    // is based on B and B on A, a copy of A pushes A, then B, then meets A again: A is based on B
    // is based on A.
    if (std::find(copyStack_.begin(), copyStack_.end(), key) != copyStack_.end()) {
      std::string chain;
      for (const EntryKey& k : copyStack_)
        chain += QuoteName(Document(k.file)["templates"][k.index]["name"].get<std::string>()) +
                 " is based on ";
      ctx.Fail("templates based on each other in a cycle: " + chain + QuoteName(baseName));
    }
  }
  basedOnNames_.push_back(baseName);

  // The template's own tree, built from its entry with its file's places.
  CopyAlias& alias = copyAliases_.emplace_back(CopyAlias{baseName, nullptr, place.aliases});
  Entity* copy = nullptr;
  {
    ReadContext baseCtx(fileNames_[key.file]);
    ReadContext::Segment s(baseCtx, "templates");
    ReadContext::Segment item(baseCtx, key.index);
    copyStack_.push_back(key);
    try {
      copy = BuildEntity(Document(key.file)["templates"][key.index], parent, baseCtx, built,
                         {&alias, &key});
    } catch (...) {
      // Popped on failure as well: an enclosing Attempt may let loading go on, and a key left
      // behind would make a later copy of the same template look like a cycle.
      copyStack_.pop_back();
      throw;
    }
    copyStack_.pop_back();
  }
  // Null until the base's tree is complete; whatever kept a pointer to this alias meanwhile sees
  // the copy from here on.
  alias.copy = copy;
  // Without a name of its own the copy keeps the one its base gave it. The renaming precedes
  // copy->path() so that errors are listed under the new name.
  if (!ownName.empty()) copy->SetName(ownName);

  // What this entity changes, in the order an author reads it.
  const std::string path = copy->path();
  ReadEntityMembers(*copy, j, ctx);
  // The address of j is kept, not its contents, so the parsed document has to stay in place until
  // the pending entities are done with.
  built.push_back({copy, &j, ctx.file(), ctx.Pointer(), {}, false, place.aliases});
  for (const char* member : {"components", "children"}) {
    if (!j.contains(member)) continue;
    ReadContext::Segment s(ctx, member);
    const Json& list = j[member];
    if (!list.is_array()) {
      Attempt(path, [&] { ctx.Fail(std::string("expected a list of ") + member); });
      continue;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      ReadContext::Segment item(ctx, i);
      // An Attempt for each element, so that one bad component or child need not keep the rest
      // from being checked.
      Attempt(path, [&] {
        // member is a const char*; the string_view makes this compare the text and not two
        // addresses.
        if (member == std::string_view("components"))
          BuildComponent(*copy, list[i], ctx, place.aliases);
        else
          BuildEntity(list[i], &copy->transform(), ctx, built, {place.aliases, nullptr});
      });
    }
  }
  // A missing member changes nothing. The segment stays open while apply runs, so places inside
  // the list come out under the member's name.
  auto listOf = [&](const char* member, auto&& apply) {
    if (!j.contains(member)) return;
    ReadContext::Segment s(ctx, member);
    if (!j[member].is_array()) {
      Attempt(path, [&] { ctx.Fail(std::string("expected a list of ") + member); });
      return;
    }
    apply(j[member]);
  };
  // The order matters: a removal frees a path before an addition fills it, and an override can
  // reach what an addition has just made. An override of something removed here fails, as its path
  // or component is no longer found.
  listOf("remove", [&](const Json& list) { ApplyRemovals(*copy, list, ctx, built); });
  listOf("add", [&](const Json& list) { ApplyAdditions(*copy, list, ctx, built, place.aliases); });
  listOf("overrides", [&](const Json& list) { ApplyOverrides(*copy, list, ctx, place.aliases); });
  return copy;
}

// Transform::Find does the real look-up; the walk after it serves the error message. For
// "body/hed/eye", where body has a child "head", the first step matches and done becomes "body/";
// "hed" does not, and if "head" is the closest name the suggestion is "body/" + "head" + "/eye".
Entity& ContentLoader::FindInCopy(Entity& copy, const Json& entry, ReadContext& ctx) {
  if (!entry.contains("path"))
    ctx.Fail("needs a \"path\": the entity's path in the copy (\"\" for its root)");
  ReadContext::Segment s(ctx, "path");
  const Json& value = entry["path"];
  if (!value.is_string()) ctx.Fail("expected a path (a text; \"\" for the copy's root)");
  const std::string& path = value.get_ref<const std::string&>();
  if (path.empty()) return copy;
  if (Transform* t = copy.transform().Find(path)) return t->entity();
  // The first step that names nothing, and the closest name there.
  Transform* at = &copy.transform();
  std::string done;
  for (size_t start = 0;;) {
    size_t slash = path.find('/', start);
    std::string step = path.substr(start, slash == std::string::npos ? slash : slash - start);
    Transform* next = nullptr;
    std::vector<std::string> names;
    for (Transform* child : at->children()) {
      names.push_back(child->entity().name());
      if (child->entity().name() == step) next = child;
    }
    if (!next) {
      std::string suggestion;
      if (std::string closest = ClosestName(step, names); !closest.empty()) {
        suggestion = done + closest;
        if (slash != std::string::npos) suggestion += path.substr(slash);
        suggestion = " (did you mean " + QuoteName(suggestion) + "?)";
      }
      std::string children;
      for (auto& n : names) children += (children.empty() ? "" : ", ") + n;
      ctx.Fail("no entity at path " + QuoteName(path) + " in this copy of " +
               QuoteName(copy.name()) + ": " + QuoteName(at->entity().name()) + " has " +
               (names.empty() ? std::string("no children") : "the children " + children) +
               suggestion);
    }
    done += step + "/";
    at = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return at->entity();  // not reached: Find would have found it
}

// Accepts a component whose type is the named one or derives from it, and takes the first match in
// the entity's own order. The name is checked against the registry first, so a misspelt type and a
// type this entity lacks give different errors.
Component& ContentLoader::FindComponentIn(Entity& e, const Json& typeName, ReadContext& ctx) {
  ReadContext::Segment s(ctx, "component");
  if (!typeName.is_string()) ctx.Fail("expected a component type name");
  const std::string& name = typeName.get_ref<const std::string&>();
  const TypeInfo* type = registry_.Find(name);
  if (!type || type->kind() != TypeKind::Component) {
    std::vector<std::string> names;
    for (auto* t : registry_.All())
      if (t->kind() == TypeKind::Component) names.push_back(t->name());
    ctx.Fail("unknown component type " + QuoteName(name) + Suggest(name, names));
  }
  std::vector<std::string> held;
  for (auto& c : e.components()) {
    const TypeInfo* t = registry_.Of(*c);
    if (t && t->IsA(*type)) return *c;
    if (t) held.push_back(t->name());
  }
  std::string list;
  for (auto& h : held) list += (list.empty() ? "" : ", ") + h;
  ctx.Fail("entity " + QuoteName(e.path()) + " has no " + name + " component (it has " + list +
           ")" + Suggest(name, held));
}

// Entries are applied in list order, so a later one can name what an earlier one made: the first
// adds a child "lamp" at "", the second adds components at "lamp". An entry with neither list just
// has its members and path checked.
void ContentLoader::ApplyAdditions(Entity& copy, const Json& list, ReadContext& ctx,
                                   std::vector<PendingEntity>& built, const CopyAlias* aliases) {
  for (size_t i = 0; i < list.size(); ++i) {
    ReadContext::Segment item(ctx, i);
    Attempt(copy.path(), [&] {
      const Json& entry = list[i];
      CheckMembers(entry, ctx, kAddMembers, "an addition");
      Entity& target = FindInCopy(copy, entry, ctx);
      for (const char* member : {"components", "children"}) {
        if (!entry.contains(member)) continue;
        ReadContext::Segment s(ctx, member);
        if (!entry[member].is_array()) ctx.Fail(std::string("expected a list of ") + member);
        for (size_t n = 0; n < entry[member].size(); ++n) {
          ReadContext::Segment at(ctx, n);
          Attempt(target.path(), [&] {
            if (member == std::string_view("components"))
              BuildComponent(target, entry[member][n], ctx, aliases);
            else
              BuildEntity(entry[member][n], &target.transform(), ctx, built, {aliases, nullptr});
          });
        }
      }
    });
  }
}

// Takes away one component if the entry names it, otherwise the entity with its whole subtree. The
// queues hold raw pointers to what is removed, so they are purged before the objects are
// destroyed.
void ContentLoader::ApplyRemovals(Entity& copy, const Json& list, ReadContext& ctx,
                                  std::vector<PendingEntity>& built) {
  for (size_t i = 0; i < list.size(); ++i) {
    ReadContext::Segment item(ctx, i);
    Attempt(copy.path(), [&] {
      const Json& entry = list[i];
      CheckMembers(entry, ctx, kRemoveMembers, "a removal");
      Entity& target = FindInCopy(copy, entry, ctx);
      if (entry.contains("component")) {
        Component& c = FindComponentIn(target, entry["component"], ctx);
        if (&c == &target.transform()) ctx.Fail("an entity's transform cannot be removed");
        std::erase_if(components_, [&](const PendingComponent& p) { return p.component == &c; });
        // ApplyOverrides stores owner from a Component reference too, so both addresses are those
        // of the Component part and can be compared.
        std::erase_if(overrides_, [&](const PendingOverride& p) { return p.owner == &c; });
        db_.templateScene().DestroyImmediate(&c);
        // Leaves the lambda, not the loop: the next removal still runs.
        return;
      }
      // BuildCopy goes on using the root after the removals and returns it.
      if (&target == &copy) {
        ReadContext::Segment s(ctx, "path");
        ctx.Fail("the copy's root cannot be removed (remove the entity that is based on it)");
      }
      std::unordered_set<const Entity*> gone;
      CollectSubtree(target, gone);
      // Follows the component to its entity, so it must run while both still exist.
      std::erase_if(components_, [&](const PendingComponent& p) {
        return gone.contains(&p.component->entity());
      });
      // Matching by entity drops overrides of the entity's own fields and of its components alike.
      std::erase_if(overrides_, [&](const PendingOverride& p) { return gone.contains(p.entity); });
      std::erase_if(built, [&](const PendingEntity& p) { return gone.contains(p.entity); });
      db_.templateScene().DestroyImmediate(&target);
    });
  }
}

// Checks the target and the entry's form, then queues the value; ReadOverrides writes it later.
void ContentLoader::ApplyOverrides(Entity& copy, const Json& list, ReadContext& ctx,
                                   const CopyAlias* aliases) {
  for (size_t i = 0; i < list.size(); ++i) {
    ReadContext::Segment item(ctx, i);
    Attempt(copy.path(), [&] {
      const Json& entry = list[i];
      CheckMembers(entry, ctx, kOverrideMembers, "an override");
      Entity& target = FindInCopy(copy, entry, ctx);
      // Without a "component" the override is for the entity's own fields.
      void* owner = &target;
      const TypeInfo* type = registry_.Of(target);
      if (entry.contains("component")) {
        Component& c = FindComponentIn(target, entry["component"], ctx);
        owner = &c;
        type = registry_.Of(c);
      }
      if (!type) ctx.Fail("this object has no described fields");
      const bool single = entry.contains("field"), several = entry.contains("fields");
      // Equal when both forms are given and when neither is.
      if (single == several)
        ctx.Fail("an override gives \"field\" and \"value\", or \"fields\": {name: value, ...}");
      // Keeps a pointer to the value in the document along with its file and place, because ctx
      // will have moved on when the value is read. An empty field name tells ReadOverrides that
      // the value is an object of several fields.
      PendingOverride pending{&target, owner, type, nullptr, {}, ctx.file(), {}, nullptr, aliases};
      if (several) {
        ReadContext::Segment s(ctx, "fields");
        if (!entry["fields"].is_object()) ctx.Fail("expected an object of fields and values");
        pending.fields = &entry["fields"];
        pending.pointer = ctx.Pointer();
      } else {
        {
          // This segment closes before "value" opens, otherwise the recorded place would end in
          // field/value.
          ReadContext::Segment s(ctx, "field");
          if (!entry["field"].is_string()) ctx.Fail("expected a field name");
          pending.field = entry["field"].get<std::string>();
          // ReadOverrides uses the field it finds without testing for null, so an unknown name has
          // to stop here.
          if (!type->FindField(pending.field)) {
            std::vector<std::string> names;
            for (const FieldInfo* f : type->AllFields()) names.push_back(f->name);
            ctx.Fail("unknown field " + QuoteName(pending.field) + " of " + type->name() +
                     Suggest(pending.field, names));
          }
        }
        if (!entry.contains("value")) ctx.Fail("an override with \"field\" needs its \"value\"");
        ReadContext::Segment s(ctx, "value");
        pending.fields = &entry["value"];
        pending.pointer = ctx.Pointer();
      }
      overrides_.push_back(std::move(pending));
    });
  }
}

// Writes the queued values whose inScene equals scene and leaves the others for a call with the
// opposite flag. Queue order decides conflicts: if B, based on A, sets a number to 2 and C, based
// on B, sets it to 3, B's override was queued while C's base was being built, so 3 is written last
// and stays.
void ContentLoader::ReadOverrides(bool scene) {
  for (auto& pending : overrides_) {
    if (pending.inScene != scene) continue;
    const std::string where = pending.entity->path();
    Resolver ctx(*this, pending.file, pending.pointer, pending.treeRoots, where, pending.aliases,
                 !scene);
    Attempt(where, [&] {
      if (pending.field.empty())
        pending.type->ReadFields(pending.owner, *pending.fields, ctx);
      else
        pending.type->FindField(pending.field)->read(pending.owner, *pending.fields, ctx);
      // Looks at the entity after the read and not at the JSON, so one check covers both override
      // forms; 31 passes and 32 fails.
      if (pending.owner == pending.entity &&
          (pending.entity->layer() < 0 || pending.entity->layer() > 31))
        ctx.Fail("a layer is 0 to 31");
    });
  }
}

}  // namespace engine
