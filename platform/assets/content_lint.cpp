/*
 * Finds content that loads but has no effect, such as an event that is raised but not heard. One
 * pass over the loaded objects records which object names which, and in what role; the report
 * passes then look for roles that lack their counterpart. The reports rely on the whole record, so
 * they run after collection has finished. Warnings go to the report unless the object concerned
 * lists the warning's id in its lint entry. String tables are checked separately, once the linter
 * is done.
 */
#include "platform/assets/content_lint.h"
#include "platform/assets/string_table_lint.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "platform/scene/component.h"

namespace engine {
namespace {

// The reports below pick an id by its position here, so reordering the list attaches the wrong id
// to a message. ReadLint in the content loader accepts exactly these texts under "ignore".
constexpr std::array<std::string_view, 7> kIds = {
    "unheard-event",   "unraised-event",    "unsaved-variable", "unwritten-variable",
    "unopened-screen", "uncopied-template", kMissingStringLint};

// Use::by is indexed by role value, so Copies has to stay the highest role; one numbered above it
// would index past the array.
constexpr size_t kRoles = static_cast<size_t>(ReferenceRole::Copies) + 1;

// How the content uses one object: the roles it is named in, and the first
// object that names it in each role (for the message).
struct Use {
  // Null means that nothing names the object in that role.
  std::array<const Object*, kRoles> by{};
  bool has(ReferenceRole role) const { return by[static_cast<size_t>(role)] != nullptr; }
};

// Holds references to the loader, database and report, and gathers its findings in the maps at the
// end; made for a single Run.
class Linter {
 public:
  Linter(const ContentLoader& loader, const AssetDatabase& database, ContentReport& report)
      : loader_(loader), db_(database), report_(report) {}

  // templateOf_ comes first because CollectUses looks roots up in it, and copied_ has to be
  // complete before ReportTemplates reads it.
  void Run() {
    for (auto* t : db_.FindAll<EntityTemplate>())
      if (t->root()) templateOf_[t->root()] = t;
    for (const auto& loaded : loader_.LoadedObjects()) {
      where_[loaded.object] = loaded.where;
      CollectUses(loaded);
    }
    // These names also include templates copied through "basedOn", so a template used just as a
    // base counts as copied.
    for (const std::string& name : loader_.SceneTemplateCopies())
      if (auto* t = db_.Find<EntityTemplate>(name)) copied_.insert(t);
    ReportEventsAndVariables();
    ReportScenes();
    ReportTemplates();
  }

 private:
  // Records the references one object makes, under the objects it names. A type with a ShownIn
  // field marks its object as a screen.
  void CollectUses(const ContentLoader::Loaded& loaded) {
    bool isScreen = false;
    for (const FieldInfo* f : loaded.type->AllFields())
      if (f->role == ReferenceRole::ShownIn) isScreen = true;
    if (isScreen) screens_[loaded.object];  // a screen with no states is reported too
    loaded.type->VisitReferences(loaded.object, [&](const Object& target, ReferenceRole role) {
      if (role == ReferenceRole::None) return;
      auto& slot = uses_[&target].by[static_cast<size_t>(role)];
      // The first object to name the target is kept for the message; later ones in the same role
      // change nothing.
      if (!slot) slot = loaded.object;
      if (role == ReferenceRole::ShownIn) screens_[loaded.object].push_back(&target);
      if (role == ReferenceRole::Copies)
        if (const EntityTemplate* t = TemplateNamedBy(target)) copied_.insert(t);
    });
  }

  // The template a reference names: the template itself, its root, or a
  // component of its root.
  const EntityTemplate* TemplateNamedBy(const Object& target) const {
    // A null result means the target belongs to no template root. A child entity below the root,
    // or a component on such a child, gives null too.
    if (auto* t = dynamic_cast<const EntityTemplate*>(&target)) return t;
    const Entity* entity = dynamic_cast<const Entity*>(&target);
    if (auto* c = dynamic_cast<const Component*>(&target)) entity = &c->entity();
    auto it = entity ? templateOf_.find(entity) : templateOf_.end();
    return it == templateOf_.end() ? nullptr : it->second;
  }

  // A component reads as its entity's path, a colon and its type name; other objects that are not
  // entities are shown by quoted name.
  std::string Describe(const Object* object) const {
    if (!object) return "?";
    if (auto* c = dynamic_cast<const Component*>(object)) {
      const TypeInfo* type = TypeRegistry::Global().Of(*c);
      return c->entity().path() + ":" + (type ? type->name() : std::string("?"));
    }
    if (auto* e = dynamic_cast<const Entity*>(object)) return e->path();
    return "\"" + object->name() + "\"";
  }

  std::string Where(const Object* object) const {
    auto it = where_.find(object);
    // An object that the loader did not list has no recorded place, so its name stands in.
    return it == where_.end() ? object->name() : it->second;
  }

  // `about` gives the place of the warning and `silencer` the ignore list. They differ for
  // components, since lint entries are read for assets and entities.
  void Warn(const Object& about, const Object& silencer, std::string_view id,
            const std::string& message) {
    const auto& ignored = loader_.LintIgnores(silencer);
    if (std::find(ignored.begin(), ignored.end(), id) != ignored.end()) return;
    report_.Warning(Where(&about), message + " [" + std::string(id) + "]");
  }

  void ReportEventsAndVariables() {
    bool anySaved = false;
    // If no variable is saved at all, the unsaved-variable warning stays off for the whole
    // content.
    for (auto& [object, use] : uses_) anySaved = anySaved || use.has(ReferenceRole::Saves);
    auto by = [&](const Use& use, ReferenceRole role) {
      return " (by " + Describe(use.by[static_cast<size_t>(role)]) + ")";
    };
    // In load order, so that the warnings come out in a stable order.
    for (const auto& loaded : loader_.LoadedObjects()) {
      auto it = uses_.find(loaded.object);
      // An object that nothing names in a role has no entry and gets no warning here.
      if (it == uses_.end()) continue;
      const Object& o = *loaded.object;
      const Use& use = it->second;
      const std::string name = Describe(&o);
      const bool raised = use.has(ReferenceRole::Raises), heard = use.has(ReferenceRole::Hears);
      if (raised && !heard)
        Warn(o, o, kIds[0],
             "event " + name + " is raised" + by(use, ReferenceRole::Raises) +
                 " but nothing hears it");
      if (heard && !raised)
        Warn(o, o, kIds[1],
             "event " + name + " is heard" + by(use, ReferenceRole::Hears) +
                 " but nothing raises it");
      const bool saved = use.has(ReferenceRole::Saves), written = use.has(ReferenceRole::Writes);
      if (anySaved && !saved && (written || use.has(ReferenceRole::Displays))) {
        // Writing takes precedence: a variable both written and displayed is reported once, as
        // written, with its writer named.
        const ReferenceRole how = written ? ReferenceRole::Writes : ReferenceRole::Displays;
        Warn(o, o, kIds[2],
             "variable " + name + " is " + (written ? "written" : "displayed") + by(use, how) +
                 " but no storage saves it, so its value is lost at exit");
      }
      if (saved && !written)
        Warn(o, o, kIds[3],
             "variable " + name + " is saved" + by(use, ReferenceRole::Saves) +
                 " but nothing writes it");
    }
  }

  void ReportScenes() {
    for (const auto& loaded : loader_.LoadedObjects()) {
      auto it = screens_.find(loaded.object);
      if (it == screens_.end()) continue;
      const auto& states = it->second;
      // One opened state is enough. With no states any_of gives false, so a screen shown nowhere
      // is reported as well.
      const bool opened = std::any_of(states.begin(), states.end(), [&](const Object* state) {
        auto use = uses_.find(state);
        return use != uses_.end() && use->second.has(ReferenceRole::Opens);
      });
      if (opened) continue;
      std::string names;
      for (const Object* s : states) names += (names.empty() ? "" : ", ") + Describe(s);
      const auto* component = dynamic_cast<const Component*>(loaded.object);
      // A component has no lint entry of its own, so its entity's list decides.
      const Object& silencer =
          component ? static_cast<const Object&>(component->entity()) : *loaded.object;
      Warn(*loaded.object, silencer, kIds[4],
           "screen " + Describe(loaded.object) +
               (states.empty() ? " is shown in no UI state"
                               : " is shown only in UI states that nothing opens (" + names + ")"));
    }
  }

  void ReportTemplates() {
    for (auto* t : db_.FindAll<EntityTemplate>()) {
      // A template without a root has no entity to place the warning on.
      if (copied_.count(t) || !t->root()) continue;
      // The root entity carries the template's place and lint list, because templates themselves
      // are not among the loaded objects.
      Warn(*t->root(), *t->root(), kIds[5],
           "template \"" + t->name() +
               "\" is copied by nothing (no field that copies templates "
               "names it, and the scene does not copy it)");
    }
  }

  const ContentLoader& loader_;
  const AssetDatabase& db_;
  ContentReport& report_;
  std::map<const Object*, Use> uses_;
  std::map<const Object*, std::string> where_;
  // Screens, each with the UI states it names as ShownIn; the list may be empty.
  std::map<const Object*, std::vector<const Object*>> screens_;
  std::map<const Entity*, const EntityTemplate*> templateOf_;
  std::set<const EntityTemplate*> copied_;
};

}  // namespace

std::span<const std::string_view> LintWarningIds() {
  // The span views a constant with static storage, so it stays valid for the whole program.
  return kIds;
}

void LintContent(const ContentLoader& loader, const AssetDatabase& database, ContentReport& report,
                 std::span<const ContentFile> files) {
  Linter(loader, database, report).Run();
  LintStringTables(loader, database, report, files);
}

}  // namespace engine
