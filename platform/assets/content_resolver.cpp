/*
 * Turns a reference written in content JSON into a pointer to the asset, entity or component it
 * means. A value is first sorted by its JSON shape and the expected type, then looked up by name
 * in the database or by path from a tree's root. The lookup for paths and the one for assets both
 * check the type of what they found before handing it back. Failures leave as exceptions that
 * carry the file and JSON pointer, with a spelling suggestion where a close name exists. Names
 * that already failed to load raise a separate follow-on error, so one mistake is not reported
 * again at each use.
 */
#include "platform/assets/content_resolver.h"

#include "platform/assets/content_json.h"
#include "platform/core/message_text.h"

namespace engine {

// Rebuilds the segment stack from a stored pointer, so errors raised later name the right place.
// The first character is skipped as the leading slash: "/assets/3" pushes "assets", then "3". An
// empty pointer pushes nothing.
PositionedContext::PositionedContext(std::string file, const std::string& pointer)
    : ReadContext(std::move(file)) {
  size_t i = 0;
  while (i < pointer.size()) {
    size_t next = pointer.find('/', i + 1);
    std::string seg =
        pointer.substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1);
    // Unescaping comes after the split, so a slash escaped inside a member name does not cut that
    // name in two.
    PushSegment(UnescapePointerSegment(seg));
    if (next == std::string::npos) break;
    i = next;
  }
}

// Without treeRoots, a path can start only at a copy's alias or at a template's name.
ContentLoader::Resolver::Resolver(ContentLoader& loader, std::string file,
                                  const std::string& pointer, const std::vector<Entity*>* treeRoots,
                                  std::string where, const CopyAlias* aliases, bool inTemplate)
    : PositionedContext(std::move(file), pointer),
      loader_(loader),
      roots_(treeRoots ? *treeRoots : kNoRoots),
      where_(std::move(where)),
      aliases_(aliases),
      inTemplate_(inTemplate) {}

Object* ContentLoader::Resolver::ResolveReference(const Json& value, const TypeInfo& expected) {
  const TypeInfo* objectType = loader_.registry_.Find<Object>();
  // A field typed as plain Object accepts assets, entities and components alike, so the text
  // itself has to decide.
  bool generic = &expected == objectType;
  if (value.is_object()) {
    if (value.contains("asset") && value.size() == 1 && value["asset"].is_string())
      return FindAsset(value["asset"].get<std::string>(), expected);
    if (value.contains("entity") && value["entity"].is_string()) {
      std::string path = value["entity"].get<std::string>();
      if (value.contains("component")) {
        if (!value["component"].is_string()) Fail("\"component\" must be a type name");
        // Both spellings share one lookup: entity "Body/ArmL" with component "MeshRenderer"
        // becomes "Body/ArmL:MeshRenderer".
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
    // The asset is tried first, so it wins over an entity root of the same name; {"entity": path}
    // reaches the entity.
    if (loader_.db_.Find(text)) return FindAsset(text, expected);
    // A plain name that is neither an asset nor a root: most often a
    // misspelt asset (a call's target), so both kinds are suggested.
    if (text.find_first_of("/:") == std::string::npos && !FindEntity(text)) {
      if (loader_.failedNames_.contains(text)) FailFollowOn(text);
      std::vector<std::string> names;
      // Names are gathered only while errors are still kept, since a suggestion for an error that
      // is merely counted would be wasted work.
      if (loader_.KeepsMoreErrors()) {
        for (auto& asset : loader_.db_.all()) names.push_back(asset->name());
        for (Entity* root : roots_) names.push_back(root->name());
      }
      Fail("no asset or entity named " + QuoteName(text) + Suggest(text, names));
    }
    return FindInTree(text, expected);
  }
  if (expected.kind() == TypeKind::Entity || expected.kind() == TypeKind::Component)
    return FindInTree(text, expected);
  return FindAsset(text, expected);
}

void ContentLoader::Resolver::FailFollowOn(const std::string& name) {
  throw FollowOnError(file(), Pointer(), QuoteName(name) + " could not be made");
}

Object* ContentLoader::Resolver::FindAsset(const std::string& name, const TypeInfo& expected) {
  AssetObject* a = loader_.db_.Find(name);
  if (!a) {
    // Tested before suggesting, because the name was spelt correctly and its own entry already
    // failed.
    if (loader_.failedNames_.contains(name)) FailFollowOn(name);
    std::vector<std::string> names;
    if (loader_.KeepsMoreErrors())
      for (auto& asset : loader_.db_.all()) names.push_back(asset->name());
    Fail("no asset named " + QuoteName(name) + Suggest(name, names));
  }
  CheckType(*a, expected, "asset \"" + name + "\"");
  return a;
}

void ContentLoader::Resolver::CheckType(const Object& o, const TypeInfo& expected,
                                        const std::string& what) {
  const TypeInfo* actual = loader_.registry_.Of(o);
  if (!actual || !actual->IsA(expected))
    Fail(what + " is " + (actual ? WithArticle(actual->name()) : std::string("unregistered")) +
         ", expected " + WithArticle(expected.name()));
}

// Splits "Level1/Finish" into the start "Level1" and the rest "Finish". The start is matched
// against copy aliases from the innermost outwards, then tree roots, then templates. The first
// match decides: if the rest is not found below it, the result is null and later candidates are
// not tried.
Entity* ContentLoader::Resolver::FindEntity(const std::string& path) {
  std::string_view p = path;
  size_t slash = p.find('/');
  std::string_view first = p.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
  auto walk = [&](Entity* root) -> Entity* {
    Transform* t = root->transform().Find(rest);
    return t ? &t->entity() : nullptr;
  };
  // The copies the reference was written in come first: "Runner/Body" in
  // the template Runner means the copy's body.
  for (const CopyAlias* a = aliases_; a; a = a->outer)
    if (a->templateName == first) return walk(a->copy);
  for (Entity* root : roots_)
    if (root->name() == first) return walk(root);
  if (auto* tmpl = loader_.db_.Find<EntityTemplate>(first); tmpl && tmpl->root()) {
    // A template's root is a prefab reference; an entity inside another
    // template is the copy-paste trap: copies of this one would still point
    // into that template, which is never in play.
    if (inTemplate_ && !rest.empty()) {
      std::string own = roots_.empty() ? std::string() : roots_.front()->name();
      Fail("the path " + QuoteName(path) + " reaches into the template " +
           QuoteName(std::string(first)) +
           ", not into this one: a copy of this template would point into that template" +
           (own.empty() ? std::string()
                        : " (a path into this template starts with " + QuoteName(own + "/") + ")"));
    }
    return walk(tmpl->root());
  }
  return nullptr;
}

// Splits at the last colon, finds the entity, then picks a component on it. Without a component
// type, an expected entity or plain Object yields the entity itself.
Object* ContentLoader::Resolver::FindInTree(const std::string& text, const TypeInfo& expected) {
  std::string path = text, componentType;
  if (size_t colon = text.rfind(':'); colon != std::string::npos) {
    path = text.substr(0, colon);
    componentType = text.substr(colon + 1);
  }
  Entity* e = FindEntity(path);
  if (!e) {
    // When the path starts at a template that could not be made, the cause is already reported.
    std::string first = path.substr(0, path.find('/'));
    if (loader_.failedNames_.contains(first)) FailFollowOn(first);
    std::string where = roots_.empty() ? std::string("templates")
                                       : "this tree (roots: " + RootNames() + ") or templates";
    Fail("no entity at path " + QuoteName(path) + " in " + where + SuggestPath(path));
  }
  const TypeInfo* wanted = &expected;
  if (!componentType.empty()) {
    // The written type steers the search in place of the expected one; the result is checked
    // against the expected type below.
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
  // The first component that is of the wanted type, or derives from it, is taken.
  for (auto& c : e->components()) {
    const TypeInfo* t = loader_.registry_.Of(*c);
    if (t && t->IsA(*wanted)) {
      // Needed only for a written type: otherwise the search already used the expected type.
      if (!componentType.empty()) CheckType(*c, expected, "component " + componentType);
      return c.get();
    }
  }
  Fail("entity " + QuoteName(path) + " has no " + wanted->name() + " component");
}

// The first missing step replaced by the closest name found there.
std::string ContentLoader::Resolver::SuggestPath(const std::string& path) const {
  if (!loader_.KeepsMoreErrors()) return {};
  std::vector<std::string_view> steps;
  for (size_t start = 0;;) {
    size_t slash = path.find('/', start);
    // On the last step slash is npos, and substr cuts the oversized length to what is left.
    steps.push_back(std::string_view(path).substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // The candidates for the first step are the tree's roots and the templates' roots; each later
  // step looks at the children of the entity just matched.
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
      // Steps after the corrected one are kept as written and not checked: "Canvas/Scren/Content"
      // gives "Canvas/Screen/Content" when Screen is the closest child.
      for (size_t j = i + 1; j < steps.size(); ++j) suggestion.append(1, '/').append(steps[j]);
      return " (did you mean " + QuoteName(suggestion) + "?)";
    }
    prefix += std::string(steps[i]) + "/";
    level.assign(found->children().begin(), found->children().end());
  }
  // Each step matched a name here, so there is no misspelling to point out.
  return {};
}

std::string ContentLoader::Resolver::RootNames() const {
  std::string names;
  for (Entity* r : roots_) names += (names.empty() ? "" : ", ") + r->name();
  return names;
}

}  // namespace engine
