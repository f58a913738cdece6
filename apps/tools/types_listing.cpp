#include "apps/tools/types_listing.h"

#include <algorithm>
#include <cstdio>

#include "apps/tools/exit_status.h"
#include "platform/assets/content_schema.h"
#include "platform/core/reflection.h"
#include "platform/io/files.h"
#include "platform/scene/transform.h"

namespace runner {
namespace {

using engine::Json;

// The field's value type in a word or a few ("number", "list of reference to
// IntVariable"), from its schema's title; the longer description otherwise.
std::string TypeWords(Json (*schema)(), std::string (*describe)()) {
  if (schema) {
    Json s = schema();
    if (s.contains("title")) return s["title"].get<std::string>();
  }
  return describe ? describe() : std::string("a value");
}

void PrintDoc(const std::string& doc) {
  if (!doc.empty()) std::printf(" - %s", doc.c_str());
  std::printf("\n");
}

void PrintType(const engine::TypeInfo& type) {
  std::printf("%s", type.name().c_str());
  PrintDoc(type.doc());
  nlohmann::ordered_json defaults = type.DefaultFields();
  for (const engine::FieldInfo* field : type.AllFields()) {
    std::printf("  %s: %s", field->name.c_str(), TypeWords(field->schema, field->describe).c_str());
    if (defaults.is_object() && defaults.contains(field->name)) {
      const nlohmann::ordered_json& value = defaults[field->name];
      // A reference to nothing and an empty list are the usual starting
      // points; saying so on every such field is noise.
      bool unremarkable = value.is_null() || (value.is_array() && value.empty());
      if (!unremarkable) std::printf(" = %s", value.dump().c_str());
    }
    PrintDoc(field->doc);
  }
  std::vector<const engine::MethodInfo*> methods = type.AllMethods();
  std::sort(methods.begin(), methods.end(), [](auto* a, auto* b) { return a->name < b->name; });
  for (const engine::MethodInfo* method : methods) {
    std::string arg = method->takesArg() ? TypeWords(method->argSchema, method->describeArg) : "";
    std::printf("  %s(%s)", method->name.c_str(), arg.c_str());
    PrintDoc(method->doc);
  }
}

}  // namespace

// Lists what content can name, grouped by kind and sorted by name: assets,
// components, transforms (named by "transformType") and records (field values
// written as objects). Bases content cannot create are left out; their fields
// and operations show under the types derived from them.
int ListTypes() {
  const engine::TypeInfo* transform = engine::TypeRegistry::Global().Find<engine::Transform>();
  std::vector<const engine::TypeInfo*> groups[4];
  for (const engine::TypeInfo* type : engine::TypeRegistry::Global().All()) {
    if (type->kind() == engine::TypeKind::Record)
      groups[3].push_back(type);
    else if (!type->CanCreate())
      continue;
    else if (transform && type->IsA(*transform))
      groups[2].push_back(type);
    else if (type->kind() == engine::TypeKind::Asset)
      groups[0].push_back(type);
    else if (type->kind() == engine::TypeKind::Component)
      groups[1].push_back(type);
  }
  const char* titles[] = {
      "Assets (in \"assets\": {\"type\": ..., \"name\": ..., fields})",
      "Components (in an entity's \"components\": {\"type\": ..., \"enabled\": ..., fields})",
      "Transforms (an entity's \"transformType\"; fields in its \"transform\")",
      "Records (field values written as objects of their fields)"};
  for (int g = 0; g < 4; ++g) {
    std::sort(groups[g].begin(), groups[g].end(),
              [](auto* a, auto* b) { return a->name() < b->name(); });
    std::printf("%s%s\n\n", g == 0 ? "" : "\n", titles[g]);
    for (const engine::TypeInfo* type : groups[g]) PrintType(*type);
  }
  return 0;
}

int WriteSchema(const std::optional<std::string>& file) {
  std::string text = engine::ContentSchema().dump(2) + "\n";
  if (!file) {
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (engine::io::Status written = engine::io::WriteWholeFileAtomic(*file, text); !written) {
    std::fprintf(stderr, "runner: %s\n", written.message.c_str());
    return kFailed;
  }
  return 0;
}

}  // namespace runner
