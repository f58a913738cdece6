/*
 * Keeps a material's named floats as an ordered list searched by exact name, reads and writes that
 * list as a JSON object, and clones materials field by field.
 */
#include "platform/render/material.h"

#include <algorithm>

namespace engine {

void FieldTraits<MaterialFloats>::Read(MaterialFloats& v, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) detail::Expected(j, ctx, Describe());
  MaterialFloats read;
  for (auto& [name, number] : j.items()) {
    ReadContext::Segment s(ctx, name);
    float f = 0;
    FieldTraits<float>::Read(f, number, ctx);
    read.entries.emplace_back(name, f);
  }
  // The finished list replaces the old one whole, so parameters that v held before and the JSON
  // does not name are gone, not merged.
  v = std::move(read);
}

void FieldTraits<MaterialFloats>::Write(const MaterialFloats& v, JsonWriter& w) {
  w.BeginObject();
  for (auto& [name, value] : v.entries) {
    w.Key(name);
    w.Float(value);
  }
  w.EndObject();
}

void Material::Describe(TypeBuilder<Material>& t) {
  t.Field("color", &Material::color_, "Base colour of the surface");
  t.Field("texture", &Material::textureName_, "Texture asset name; empty for none");
  t.Field("floats", &Material::floats_, "Named shader parameters (\"_Fill\": 0.5)");
}

// The result points into the vector, so it holds only until SetFloat adds an entry, which may
// reallocate.
const std::pair<std::string, float>* Material::Find(std::string_view name) const {
  auto& entries = floats_.entries;
  auto it = std::find_if(entries.begin(), entries.end(), [&](auto& f) { return f.first == name; });
  return it == entries.end() ? nullptr : &*it;
}

float Material::GetFloat(std::string_view name) const {
  const auto* f = Find(name);
  return f ? f->second : 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
  if (auto* f = const_cast<std::pair<std::string, float>*>(Find(name))) {
    f->second = value;
    return;
  }
  floats_.entries.emplace_back(std::string(name), value);
}

// Copies field by field: a field added to Material must be added here too, or clones keep its
// default.
std::unique_ptr<Material> Material::Clone(std::string name) const {
  auto copy = std::make_unique<Material>();
  copy->SetName(name.empty() ? this->name() : std::move(name));
  copy->color_ = color_;
  copy->textureName_ = textureName_;
  copy->floats_ = floats_;
  return copy;
}

}  // namespace engine
