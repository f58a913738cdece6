/*
 * Finds and sets shader parameters by a linear scan of a small list, and converts a whole material
 * from and to JSON, with Read going through the same setters as other callers.
 */
#include "platform/ui/material.h"
#include "platform/ui/material_field.h"

namespace engine::ui {

// The pointer leads into the vector, so it must not be kept across a SetFloat that adds a
// parameter.
const std::pair<std::string, float>* Material::Find(std::string_view name) const {
  for (auto& entry : floats_)
    if (entry.first == name) return &entry;
  return nullptr;
}

float Material::GetFloat(std::string_view name) const {
  auto* entry = Find(name);
  return entry ? entry->second : 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
  // Scans here instead of calling Find, whose result is const; overwriting in place keeps the
  // names unique and in first-set order.
  for (auto& entry : floats_)
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  floats_.emplace_back(std::string(name), value);
}

}  // namespace engine::ui

namespace engine {

void FieldTraits<ui::Material>::Read(ui::Material& v, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) detail::Expected(j, ctx, Describe());
  // Filled aside and moved into v at the end, so a member absent from the JSON comes out empty
  // instead of keeping v's earlier value.
  ui::Material material;
  for (auto& [key, value] : j.items()) {
    ReadContext::Segment s(ctx, key);
    if (key == "shader") {
      std::string shader;
      FieldTraits<std::string>::Read(shader, value, ctx);
      material.SetShader(std::move(shader));
    } else if (key == "floats") {
      if (!value.is_object()) detail::Expected(value, ctx, "an object of named numbers");
      for (auto& [name, number] : value.items()) {
        ReadContext::Segment p(ctx, name);
        float f = 0;
        FieldTraits<float>::Read(f, number, ctx);
        material.SetFloat(name, f);
      }
    } else {
      ctx.Fail("unknown member \"" + key + "\" of a material (expected shader, floats)");
    }
  }
  v = std::move(material);
}

void FieldTraits<ui::Material>::Write(const ui::Material& v, JsonWriter& w) {
  w.BeginObject();
  w.Key("shader");
  w.String(v.shader());
  w.Key("floats");
  w.BeginObject();
  for (auto& [name, value] : v.floats()) {
    w.Key(name);
    w.Float(value);
  }
  w.EndObject();
  w.EndObject();
}

}  // namespace engine
