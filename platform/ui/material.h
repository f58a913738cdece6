// Material: a shader name with named float parameters, held by each image
// (not shared: writing a parameter changes only that image's material, as a
// radial fill writing its own size needs). A plain value so that the UI
// toolkit needs no asset or render library; the renderer reads it when it
// draws the image. GetFloat of an unknown parameter is 0. Authored as
// {"shader": "RadialFill", "floats": {"_Width": 0, "_Height": 0}}; the field
// traits that read and write it are in material_field.h.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::ui {

class Material {
 public:
  const std::string& shader() const { return shader_; }
  void SetShader(std::string shader) { shader_ = std::move(shader); }

  bool HasFloat(std::string_view name) const { return Find(name) != nullptr; }
  float GetFloat(std::string_view name) const;
  // Adds the parameter when it is not there yet.
  void SetFloat(std::string_view name, float value);
  // In the order the parameters were first set.
  const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }

  friend bool operator==(const Material&, const Material&) = default;

 private:
  const std::pair<std::string, float>* Find(std::string_view name) const;

  std::string shader_;
  std::vector<std::pair<std::string, float>> floats_;
};

}  // namespace engine::ui
