/*
 * Turns the type registry into one JSON Schema for content files. SchemaWriter sorts the
 * registered types into assets, components, transforms and records, writes named definitions for
 * them into defs_, and copies defs_ into the root's "$defs" at the end. Definitions point at one
 * another by "$ref" through Def, so an entity can hold child entities without endless nesting, and
 * a definition may be pointed at before it is written. AddReferences is the exception to that free
 * order: it searches the finished definitions for "ref.NAME" pointers, so it has to run after the
 * others.
 */
#include "platform/assets/content_schema.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "platform/assets/content_lint.h"
#include "platform/scene/transform.h"

namespace engine {
namespace {

// Points at a definition by its key in defs_: Def("entity") gives {"$ref": "#/$defs/entity"}.
// Nothing checks the key here, so whoever uses a new one must also write it into defs_, or the
// pointer leads nowhere.
Json Def(const std::string& name) {
  return {{"$ref", "#/$defs/" + name}};
}

// An empty description leaves the fragment as it was; any other replaces a description already
// there. The fragment may be a "$ref", because draft 2020-12 allows other keywords beside one.
Json Described(Json fragment, const std::string& description) {
  if (!description.empty()) fragment["description"] = description;
  return fragment;
}

// The minimum length makes "" an error in the editor, for names and paths that must name
// something.
Json NonEmptyText(const std::string& description) {
  return {{"type", "string"}, {"minLength", 1}, {"description", description}};
}

// Puts types in name order, so the enums and branches made from them do not depend on the order of
// registration. The list is taken by value, so the caller's own is not reordered.
std::vector<const TypeInfo*> Sorted(std::vector<const TypeInfo*> types) {
  std::sort(types.begin(), types.end(),
            [](const TypeInfo* a, const TypeInfo* b) { return a->name() < b->name(); });
  return types;
}

// Serves one schema: Write fills defs_ and the other methods build fragments, mostly without
// touching it. The registry is held by reference and must outlive the writer.
class SchemaWriter {
 public:
  explicit SchemaWriter(const TypeRegistry& registry) : registry_(registry) {}

  Json Write() {
    // Null when the registry has no Transform. No type then counts as a transform, and Entity
    // leaves out the branch for an absent "transformType".
    const TypeInfo* transform = registry_.Find<Transform>();
    std::vector<const TypeInfo*> assets, components, transforms, records;
    for (const TypeInfo* t : Sorted(registry_.All())) {
      // The order of these tests matters. Records come before the CanCreate test, so they get a
      // definition whether or not they can be created. Transforms come before the kind tests, so a
      // transform type is offered under "transformType" and not among the entries of "components".
      if (t->kind() == TypeKind::Record) {
        records.push_back(t);
      } else if (!t->CanCreate()) {
        continue;
      } else if (transform && t->IsA(*transform)) {
        transforms.push_back(t);
      } else if (t->kind() == TypeKind::Asset) {
        assets.push_back(t);
      } else if (t->kind() == TypeKind::Component) {
        components.push_back(t);
      }
    }
    // The "fields.NAME" definitions hold a type's fields without any envelope. Entity points at
    // them for "transform", and Override for "fields".
    for (const TypeInfo* t : records) defs_["fields." + t->name()] = Fields(*t);
    for (const TypeInfo* t : transforms) defs_["fields." + t->name()] = Fields(*t);
    for (const TypeInfo* t : components)
      if (!defs_.contains("fields." + t->name())) defs_["fields." + t->name()] = Fields(*t);
    // Inside this class plain Entity means the member function below, so the type has to be
    // written with its namespace. Override gets the result of the same look-up, so it points at
    // "fields.Entity" just when this line has defined it.
    if (const TypeInfo* entity = registry_.Find<engine::Entity>())
      defs_["fields.Entity"] = Fields(*entity);
    // Dispatch points at "asset.NAME" for each type in the list, so the loop that follows must
    // cover the same list. The same holds for "component." further down.
    defs_["asset"] = Dispatch(assets, "asset.", "An asset: a type, a unique name and its fields");
    for (const TypeInfo* t : assets)
      defs_["asset." + t->name()] =
          Entry(*t,
                {{"name", NonEmptyText("The asset's name, unique among all assets; "
                                       "references to the asset use it")},
                 {"replace", Def("replace")},
                 {"lint", Def("lint")}},
                {"type", "name"});
    defs_["component"] = Dispatch(components, "component.", "A component: its type and its fields");
    for (const TypeInfo* t : components)
      defs_["component." + t->name()] =
          Entry(*t,
                {{"enabled",
                  {{"type", "boolean"},
                   {"default", true},
                   {"description", "Whether the component starts enabled"}}}},
                {"type"});
    defs_["replace"] = {{"type", "boolean"},
                        {"default", false},
                        {"description",
                         "Takes the place of an earlier layer's asset, template or scene root of "
                         "the same name"}};
    defs_["lint"] = Lint();
    defs_["entity"] = Entity(transforms, transform);
    // An override may name a transform type as its "component", so the transforms join the list.
    // Each type in it already has the "fields.NAME" definition that Override points at.
    std::vector<const TypeInfo*> overridable = components;
    overridable.insert(overridable.end(), transforms.begin(), transforms.end());
    defs_["override"] = Override(overridable, registry_.Find<engine::Entity>());
    defs_["removal"] = {
        {"type", "object"},
        {"description", "An entity of the copy, or one of its components, left out"},
        {"required", {"path"}},
        {"properties",
         {{"path", {{"type", "string"}, {"description", "The entity's path in the copy"}}},
          {"component", {{"type", "string"}, {"description", "The component's type"}}}}},
        {"additionalProperties", false}};
    defs_["addition"] = {
        {"type", "object"},
        {"description", "Components and children added to an entity of the copy"},
        {"required", {"path"}},
        {"properties",
         {{"path",
           {{"type", "string"}, {"description", "The entity's path in the copy (\"\": its root)"}}},
          {"components", {{"type", "array"}, {"items", Def("component")}}},
          {"children", {{"type", "array"}, {"items", Def("entity")}}}}},
        {"additionalProperties", false}};
    defs_["templateCopy"] = TemplateCopy();
    // An if/then/else checks an entry against one form, so an editor reports the faults of that
    // form and not of both. The "type" test is needed because "required" holds for anything that
    // is not an object: without it a number in the scene would count as a template copy.
    defs_["sceneEntry"] = {{"description", "A root entity of the scene, or a copy of a template"},
                           {"if", {{"type", "object"}, {"required", {"template"}}}},
                           {"then", Def("templateCopy")},
                           {"else", Def("entity")}};
    defs_["calls"] = {{"type", "array"},
                      {"description", "Calls made when the event is raised, in order"},
                      {"items", Def("call")}};
    defs_["call"] = Call();
    // Has to stay after the last definition that may hold a "ref.NAME" pointer, Call's included,
    // because it defines just the references it finds in defs_.
    AddReferences();

    // Templates use the entity definition with "name" required on top, since an entity alone may
    // do with "basedOn" in its place. The wrapper adds no properties of its own, so the entity's
    // "additionalProperties": false still fits.
    Json root = {
        {"$schema", "https://json-schema.org/draft/2020-12/schema"},
        {"title", "Content file"},
        {"description", "Assets, entity templates and the scene, read by the content loader"},
        {"type", "object"},
        {"properties",
         {{"$schema", {{"type", "string"}, {"description", "The schema this file follows"}}},
          {"assets",
           {{"type", "array"},
            {"description", "Shared objects: variables, events, systems, settings"},
            {"items", Def("asset")}}},
          {"templates",
           {{"type", "array"},
            {"description",
             "Entity trees that the scene and game code copy; the root's name is the "
             "template's name"},
            {"items", {{"allOf", Json::array({Def("entity"), {{"required", {"name"}}}})}}}}},
          {"scene",
           {{"type", "array"},
            {"description", "The scene's root entities (one file at most holds a scene)"},
            {"items", Def("sceneEntry")}}}}},
        {"additionalProperties", false}};
    // Copies the definitions, so anything added to defs_ after this line would be missing from the
    // result.
    root["$defs"] = Json(defs_);
    return root;
  }

 private:
  // The field's schema with its description and, when known, its default.
  Json FieldSchema(const FieldInfo& field, const nlohmann::ordered_json& defaults) const {
    // A field without a schema function gets an empty schema, which accepts any value. The range,
    // description and default are then laid over it in turn.
    Json s = field.schema ? field.schema() : Json::object();
    if (field.range) s = engine::schema::WithRange(std::move(s), *field.range);
    s = Described(std::move(s), field.doc);
    // The contains test must come first: defaults is const, and the const operator[] may not be
    // given a key that is absent.
    if (defaults.is_object() && defaults.contains(field.name))
      s["default"] = Json(defaults[field.name]);
    return s;
  }

  Json Properties(const TypeInfo& type) const {
    // Asked for once for the whole type and then shared by its fields.
    nlohmann::ordered_json defaults = type.DefaultFields();
    Json properties = Json::object();
    for (const FieldInfo* f : type.AllFields()) properties[f->name] = FieldSchema(*f, defaults);
    return properties;
  }

  // A record's or transform's object of fields.
  Json Fields(const TypeInfo& type) const {
    // Nothing is required, so a field left out is no error, while a misspelt one is, through
    // "additionalProperties".
    return Described({{"type", "object"},
                      {"title", type.name()},
                      {"properties", Properties(type)},
                      {"additionalProperties", false}},
                     type.doc());
  }

  // An asset or component object: its type, the envelope members, its fields.
  Json Entry(const TypeInfo& type, Json envelope, const std::vector<std::string>& required) const {
    // The envelope is merged into the same "properties" object as the fields because
    // "additionalProperties" sees only its own schema's properties. Combining a fields definition
    // and an envelope by "allOf" would make each refuse the other's members.
    Json properties = Properties(type);
    // The type and then the envelope are written after the fields, so they win over a field of the
    // same name: a field called "name" on an asset would give way to the asset's own name.
    properties["type"] = {{"const", type.name()}};
    for (auto& [key, value] : envelope.items()) properties[key] = value;
    return Described({{"type", "object"},
                      {"title", type.name()},
                      {"properties", properties},
                      {"required", required},
                      {"additionalProperties", false}},
                     type.doc());
  }

  // An object whose "type" names one of `types`; checked against that type's entry.
  static Json Dispatch(const std::vector<const TypeInfo*>& types, const std::string& prefix,
                       const std::string& description) {
    // The three arrays are filled in step: the description at index 2 belongs to the name at index
    // 2.
    Json names = Json::array(), docs = Json::array(), branches = Json::array();
    for (const TypeInfo* t : types) {
      names.push_back(t->name());
      docs.push_back(t->doc());
      // "required" is needed in the condition because "properties" also holds when the member is
      // absent. Without it an object that has no "type" yet would be checked against every entry
      // at once.
      branches.push_back(
          {{"if", {{"required", {"type"}}, {"properties", {{"type", {{"const", t->name()}}}}}}},
           {"then", Def(prefix + t->name())}});
    }
    // Extra members are not refused here, since this schema does not know the fields. The entry
    // chosen by "type" does that.
    return {{"type", "object"},
            {"description", description},
            {"required", {"type"}},
            {"properties",
             {{"type",
               {{"description", "The type's name"},
                {"enum", names},
                // Shown beside each name by editors that know this annotation.
                {"enumDescriptions", docs}}}}},
            {"allOf", branches}};
  }

  Json Entity(const std::vector<const TypeInfo*>& transforms, const TypeInfo* transform) const {
    Json transformNames = Json::array();
    for (const TypeInfo* t : transforms) transformNames.push_back(t->name());
    // "transform" is a plain object here. Its fields are checked by the branches below, because
    // they depend on another member.
    Json properties = {
        {"name", {{"type", "string"}, {"description", "The entity's name; paths use it"}}},
        {"tag",
         {{"type", "string"},
          {"description", "A label that triggers and look-ups match (\"Player\")"}}},
        {"layer",
         {{"type", "integer"},
          {"minimum", 0},
          {"maximum", 31},
          {"default", 0},
          {"description", "The layer (0 to 31) that physics and ray casts filter by"}}},
        {"active",
         {{"type", "boolean"},
          {"default", true},
          {"description", "Whether the entity starts active"}}},
        {"transformType",
         {{"enum", transformNames},
          {"description",
           "The transform's type; RectTransform lays out UI (origin at the parent's "
           "centre, y up)"}}},
        {"transform",
         {{"type", "object"},
          {"description", "The transform's fields (of transformType, else of Transform)"}}},
        {"components",
         {{"type", "array"},
          {"description", "The entity's components, in order"},
          {"items", Def("component")}}},
        {"children",
         {{"type", "array"},
          {"description", "Child entities, in order"},
          {"items", Def("entity")}}},
        {"basedOn",
         {{"type", "string"},
          {"minLength", 1},
          {"description",
           "This entity is a copy of the template of this name, changed by its other members"}}},
        {"add",
         {{"type", "array"},
          {"description", "Components and children added inside the copy"},
          {"items", Def("addition")}}},
        {"remove",
         {{"type", "array"},
          {"description", "Entities and components of the copy left out"},
          {"items", Def("removal")}}},
        {"overrides",
         {{"type", "array"},
          {"description", "Fields of the copy's entities and components set to other values"},
          {"items", Def("override")}}},
        {"replace", Def("replace")},
        {"lint", Def("lint")}};
    // The transform's fields follow the transform's type.
    Json branches = Json::array();
    // Covers an entity that does not write "transformType": its "transform" is checked against the
    // fields of Transform itself.
    if (transform)
      branches.push_back(
          {{"if", {{"not", {{"required", {"transformType"}}}}}},
           {"then", {{"properties", {{"transform", Def("fields." + transform->name())}}}}}});
    // One branch per transform type. As the name is compared with a constant, at most one of them
    // applies to an entity.
    for (const TypeInfo* t : transforms)
      branches.push_back({{"if",
                           {{"required", {"transformType"}},
                            {"properties", {{"transformType", {{"const", t->name()}}}}}}},
                          {"then", {{"properties", {{"transform", Def("fields." + t->name())}}}}}});
    // An entity needs a "name" or a "basedOn", and may have both. {"tag": "Player"} alone is
    // refused, and {"basedOn": "Door"} passes.
    return {{"type", "object"},
            {"description", "An entity: a name, its transform, components and children"},
            {"anyOf", Json::array({{{"required", {"name"}}}, {{"required", {"basedOn"}}}})},
            {"properties", properties},
            {"additionalProperties", false},
            {"allOf", branches}};
  }

  // {"path", "component", "field", "value"} or {"path", "component", "fields"}:
  // the field names follow the component's type (the entity's own without one).
  static Json Override(const std::vector<const TypeInfo*>& components, const TypeInfo* entity) {
    Json names = Json::array(), branches = Json::array();
    // Builds what a branch adds once the type is known: "fields" is checked as a whole against the
    // type's definition, and "field" must be one of its field names.
    auto fieldsOf = [](const TypeInfo& type) {
      Json fieldNames = Json::array();
      for (const FieldInfo* f : type.AllFields()) fieldNames.push_back(f->name);
      // A type without fields has no field to name: an empty enum is not a
      // valid schema (strict validators refuse the whole file), `false` is.
      const Json field = fieldNames.empty() ? Json(false) : Json{{"enum", fieldNames}};
      return Json{{"properties", {{"fields", Def("fields." + type.name())}, {"field", field}}}};
    };
    for (const TypeInfo* t : components) {
      names.push_back(t->name());
      branches.push_back(
          {{"if",
            {{"required", {"component"}}, {"properties", {{"component", {{"const", t->name()}}}}}}},
           {"then", fieldsOf(*t)}});
    }
    // An override without "component" sets the entity's own fields, so this branch applies when
    // that member is absent.
    if (entity)
      branches.push_back(
          {{"if", {{"not", {{"required", {"component"}}}}}}, {"then", fieldsOf(*entity)}});
    // With the "field" and "value" form the name is checked but the value is not: its schema
    // carries just a description. "oneOf" asks for one form, so an override that gives "field",
    // "value" and "fields" together matches both and is refused.
    return {
        {"type", "object"},
        {"description",
         "Sets fields of an entity of the copy (by its path; \"\" is the copy's root) or of "
         "one of its components"},
        {"required", {"path"}},
        {"properties",
         {{"path", {{"type", "string"}, {"description", "The entity's path in the copy"}}},
          {"component", {{"enum", names}, {"description", "The component's type"}}},
          {"field", NonEmptyText("The field set to \"value\"")},
          {"value", {{"description", "The field's new value"}}},
          {"fields", {{"type", "object"}, {"description", "Fields and their new values"}}}}},
        {"oneOf", Json::array({{{"required", {"field", "value"}}}, {{"required", {"fields"}}}})},
        {"additionalProperties", false},
        {"allOf", branches}};
  }

  static Json TemplateCopy() {
    // Takes no entity members such as "tag" or "overrides". A copy that changes the template is
    // written as an entity with "basedOn".
    return {{"type", "object"},
            {"description", "A copy of a template placed in the scene"},
            {"required", {"template"}},
            {"properties",
             {{"template", NonEmptyText("The template's name")},
              {"name", NonEmptyText("The copy's name (the template's name when absent)")},
              {"replace", Def("replace")}}},
            {"additionalProperties", false}};
  }

  // "lint": {"ignore": [ids], "reason": text}: warnings the object silences.
  static Json Lint() {
    // The ids come from the lint itself, so a new warning appears in the schema without a change
    // here. "reason" may be left out.
    Json ids = Json::array();
    for (std::string_view id : LintWarningIds()) ids.push_back(std::string(id));
    return {{"type", "object"},
            {"description", "Content lint warnings this object silences, and why"},
            {"properties",
             {{"ignore",
               {{"type", "array"},
                {"description", "Ids of the warnings silenced"},
                {"items", {{"enum", ids}}}}},
              {"reason", {{"type", "string"}, {"description", "Why they are silenced"}}}}},
            {"additionalProperties", false}};
  }

  // A call names an operation that some type describes; its "arg" is what
  // that operation takes (an operation of that name on any type).
  Json Call() const {
    // Groups the operations by name over all types, because the schema cannot tell what type a
    // call's target has. The pointers lead into the registry's own data and are used only within
    // this method.
    std::map<std::string, std::vector<std::pair<const TypeInfo*, const MethodInfo*>>> byName;
    for (const TypeInfo* t : Sorted(registry_.All()))
      for (const MethodInfo& m : t->ownMethods()) byName[m.name].emplace_back(t, &m);
    Json names = Json::array(), branches = Json::array();
    for (auto& [name, methods] : byName) {
      names.push_back(name);
      Json args = Json::array();
      bool allTakeArg = true;
      std::string doc;
      // Gathers three things about one name: the descriptions, joined as "A: text; B: text", the
      // distinct argument schemas, and whether every operation of that name takes an argument.
      for (auto& [type, method] : methods) {
        if (!method->doc.empty())
          doc += (doc.empty() ? "" : "; ") + type->name() + ": " + method->doc;
        if (!method->takesArg()) {
          allTakeArg = false;
          continue;
        }
        // An argument without a schema function accepts any value.
        Json arg = method->argSchema ? method->argSchema() : Json::object();
        // Equal schemas are kept once. Three types whose operation takes a number, a number and a
        // string leave two schemas, joined by "anyOf"; with numbers alone the single schema is
        // used directly.
        if (std::find(args.begin(), args.end(), arg) == args.end()) args.push_back(arg);
      }
      Json then = {{"properties", Json::object()}};
      if (!doc.empty()) then["properties"]["method"] = {{"description", doc}};
      // The schema false refuses any value, so writing "arg" for an operation that takes none is
      // an error.
      if (args.empty())
        then["properties"]["arg"] = false;
      else
        then["properties"]["arg"] = args.size() == 1 ? args[0] : Json{{"anyOf", args}};
      // When "Play" takes a number on one type and nothing on another, "arg" stays optional, as
      // either call may be meant. It is required only if each type's operation takes one.
      if (allTakeArg && !args.empty()) then["required"] = {"arg"};
      branches.push_back(
          {{"if", {{"required", {"method"}}, {"properties", {{"method", {{"const", name}}}}}}},
           {"then", then}});
    }
    return {
        {"type", "object"},
        {"description", "A call: the operation `method` on `target`, with `arg` when it takes one"},
        {"required", {"target", "method"}},
        {"properties",
         {{"target",
           Described(Def("ref.Object"),
                     "The object called: an asset's name, or an entity or component path")},
          {"method", {{"description", "The operation's name"}, {"enum", names}}},
          {"arg", {{"description", "The operation's argument"}}}}},
        {"additionalProperties", false},
        {"allOf", branches}};
  }

  // Defines every "ref.NAME" that a definition points at.
  void AddReferences() {
    // Starts with Object, the reference that a call's "target" uses.
    std::set<std::string> wanted{"Object"};
    // A std::function, because the lambda calls itself for nested objects and arrays.
    std::function<void(const Json&)> scan = [&](const Json& j) {
      if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
          if (key == "$ref" && value.is_string()) {
            const std::string& ref = value.get_ref<const std::string&>();
            static const std::string kPrefix = "#/$defs/ref.";
            // Keeps what follows the prefix: "#/$defs/ref.Door" adds "Door". Pointers to other
            // definitions are passed over.
            if (ref.starts_with(kPrefix)) wanted.insert(ref.substr(kPrefix.size()));
          } else {
            scan(value);
          }
        }
      } else if (j.is_array()) {
        for (auto& item : j) scan(item);
      }
    };
    // One pass is enough, because the definitions made by Reference hold no "$ref" and so ask for
    // no further ones.
    for (auto& [name, def] : defs_) scan(def);
    for (const std::string& name : wanted)
      if (const TypeInfo* t = registry_.Find(name)) defs_["ref." + name] = Reference(*t);
  }

  // A reference can be written as text, as an object or as null. The kind of the type decides
  // which object forms are offered and how the text is described. An object matches at most one
  // form, as "asset" and "entity" are each required in one and refused in the other.
  Json Reference(const TypeInfo& type) const {
    Json byAsset = {{"type", "object"},
                    {"properties", {{"asset", NonEmptyText("The asset's name")}}},
                    {"required", {"asset"}},
                    {"additionalProperties", false}};
    Json byPath = {{"type", "object"},
                   {"properties",
                    {{"entity", NonEmptyText("The entity's path, \"Root/Child\"")},
                     {"component", {{"type", "string"}, {"description", "The component's type"}}}}},
                   {"required", {"entity"}},
                   {"additionalProperties", false}};
    Json none = {{"type", "null"}, {"description", "No object"}};
    std::string name = schema::AuthoredName(type);
    if (type.kind() == TypeKind::Component) {
      Json componentNames = Json::array();
      // Lists the component types that are of the wanted type. CanCreate is not asked, so a base
      // type that cannot be created may be named too. The enum guards the object form alone: a
      // type written in the text after ":" is not checked here.
      for (const TypeInfo* t : Sorted(registry_.All()))
        if (t->kind() == TypeKind::Component && t->IsA(type)) componentNames.push_back(t->name());
      byPath["properties"]["component"]["enum"] = componentNames;
      return {{"description",
               "A " + name +
                   " component: the path of its entity (\"Root/Child\", or a "
                   "template's name), optionally with the component's type (\"Root/Child:Type\")"},
              {"anyOf",
               Json::array({NonEmptyText("\"Root/Child\" or \"Root/Child:Type\""), byPath, none})}};
    }
    if (type.kind() == TypeKind::Entity) {
      // With the property gone, "additionalProperties" refuses a "component" beside the path of an
      // entity.
      byPath["properties"].erase("component");
      return {{"description",
               "An entity: its path from a root of the same tree (\"Root/Child\") or a "
               "template's name"},
              {"anyOf", Json::array({NonEmptyText("\"Root/Child\""), byPath, none})}};
    }
    if (type.kind() == TypeKind::Asset)
      return {{"description", "The name of a " + name + " asset"},
              {"anyOf", Json::array({NonEmptyText("The asset's name"), byAsset, none})}};
    // What is left, Object among it, may be an asset or something in a tree, so both object forms
    // are offered.
    return {{"description", "An asset's name, or an entity or component path"},
            {"anyOf", Json::array({NonEmptyText("A name or a path"), byAsset, byPath, none})}};
  }

  const TypeRegistry& registry_;
  // The definitions by their key under "$defs". The map keeps them in key order.
  std::map<std::string, Json> defs_;
};

}  // namespace

// Each call uses a new writer and describes the registry as it is at that moment. Types registered
// later need another call.
Json ContentSchema(const TypeRegistry& registry) {
  return SchemaWriter(registry).Write();
}

}  // namespace engine
