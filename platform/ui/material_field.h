// How a ui::Material field is read from content and written: included by the
// source files that describe a material field, so that the reflection header
// stays out of the headers that only hold a material.
#pragma once

#include "platform/core/reflection.h"
#include "platform/ui/material.h"

namespace engine {

template <>
struct FieldTraits<ui::Material> : DefaultCopy<ui::Material> {
  static std::string Describe() {
    return "a material ({\"shader\": \"Name\", \"floats\": {\"_Param\": 0}})";
  }
  static Json Schema() {
    return {{"title", "material"},
            {"type", "object"},
            {"properties",
             {{"shader", schema::Value("string", "text")},
              {"floats",
               {{"type", "object"}, {"additionalProperties", schema::Value("number", "number")}}}}},
            {"additionalProperties", false}};
  }
  static void Read(ui::Material& v, const Json& j, ReadContext& ctx);
  static void Write(const ui::Material& v, JsonWriter& w);
};

}  // namespace engine
