// Material: how a surface looks: a colour, a texture name and named float
// parameters (a shader's knobs, "_Fill", "_Radius"). An asset object, shared
// by every renderer that lists it; a renderer that needs its own copy asks for
// it (Renderer::materials) and gets an instance made by Clone. Reading a float
// that was never set gives 0. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/assets/asset_object.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace engine {

// Named float parameters in the order they were first set; authored as an
// object of named numbers: {"_Fill": 0.5, "_Radius": 2}.
struct MaterialFloats {
  std::vector<std::pair<std::string, float>> entries;
};

template <>
struct FieldTraits<MaterialFloats> : DefaultCopy<MaterialFloats> {
  static std::string Describe() { return "an object of named numbers ({\"_Param\": 0})"; }
  static Json Schema() {
    return {{"title", "named numbers"},
            {"type", "object"},
            {"additionalProperties", schema::Value("number", "number")}};
  }
  static void Read(MaterialFloats& v, const Json& j, ReadContext& ctx);
  static void Write(const MaterialFloats& v, JsonWriter& w);
};

class Material : public AssetObject {
 public:
  static void Describe(TypeBuilder<Material>& t);

  const ColorRGBA& color() const { return color_; }
  void SetColor(const ColorRGBA& color) { color_ = color; }
  // The texture's asset name; empty for none. The render backend looks it up.
  const std::string& textureName() const { return textureName_; }
  void SetTextureName(std::string name) { textureName_ = std::move(name); }

  bool HasProperty(std::string_view name) const { return Find(name) != nullptr; }
  // The parameter's value, or 0 when it was never set.
  float GetFloat(std::string_view name) const;
  // Sets the parameter, adding it when it is new.
  void SetFloat(std::string_view name, float value);
  const std::vector<std::pair<std::string, float>>& floats() const { return floats_.entries; }

  // A new material with the same colour, texture and parameters, named
  // `name` (the original's name when empty). Not registered anywhere: the
  // caller owns it.
  std::unique_ptr<Material> Clone(std::string name = {}) const;

 private:
  const std::pair<std::string, float>* Find(std::string_view name) const;

  ColorRGBA color_;
  std::string textureName_;
  MaterialFloats floats_;
};

}  // namespace engine
