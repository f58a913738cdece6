// A target authored as content: two renderers (a two-part body in Red and
// Green, a head in Blue), every reaction, a health bar on a child and pooled
// sparks and bursts. Tests spawn copies and hit them between frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/core/events.h"
#include "framework/variables/typed_variables.h"
#include "game/damage/damage_types.h"
#include "game/damage/damageable.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/assets/entity_template.h"
#include "platform/core/console.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/slider.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

// The tests count on these numbers: 10 health decides which hit kills, a spark is out for at most
// 0.1 + 0.3 = 0.4 s (24 frames), and the extendAmount of each pool decides how many children its
// holder has. References such as "Target/Body:MeshRenderer" give the path from the template's root
// and then the component. In a spawned copy they lead to the copy's own parts, which is why a hit
// on one target changes that target's look. Both material effects list the same renderers, so the
// death material covers every slot that the flash has changed.
inline constexpr const char* kTargetContent = R"({
  "assets": [
    {"type": "Material", "name": "Red"}, {"type": "Material", "name": "Green"},
    {"type": "Material", "name": "Blue"}, {"type": "Material", "name": "Hit"},
    {"type": "Material", "name": "Dead"},
    {"type": "TransformPool", "name": "Sparks", "prefab": "Spark", "extendAmount": 2},
    {"type": "TransformPool", "name": "Bursts", "prefab": "Burst", "extendAmount": 1},
    {"type": "FloatVariable", "name": "TargetHealth"},
    {"type": "IntVariable", "name": "Coins"},
    {"type": "SimpleEvent", "name": "TargetDied"}
  ],
  "templates": [
    {"name": "Spark", "components": [
      {"type": "ParticleSystem", "duration": 0.1, "looping": false, "emissionRate": 0,
       "bursts": [{"time": 0, "count": 4}], "startLifetime": {"min": 0.3, "max": 0.3}},
      {"type": "ParticlePoolInsert", "_pool": "Sparks"}]},
    {"name": "Burst", "components": [
      {"type": "ParticleSystem", "duration": 0.1, "looping": false, "emissionRate": 0,
       "bursts": [{"time": 0, "count": 20}], "startLifetime": {"min": 0.5, "max": 0.5}},
      {"type": "ParticlePoolInsert", "_pool": "Bursts"}]},
    {"name": "Target", "transform": {"localPosition": {"x": 2, "y": 1, "z": 5}},
     "components": [
      {"type": "Damageable", "_health": 10},
      {"type": "DamageableHitMaterialEffect", "_material": "Hit",
       "_renderers": ["Target/Body:MeshRenderer", "Target/Head:MeshRenderer"]},
      {"type": "DamageableHitScaleEffect", "_relativeScale": {"x": 0.5, "y": 0.5, "z": 0.5}},
      {"type": "DamageableHitParticle", "_particlePool": "Sparks"},
      {"type": "DamageableHealthVariable", "_variable": "TargetHealth"},
      {"type": "DamageableDieMaterialEffect", "_material": "Dead",
       "_renderers": ["Target/Body:MeshRenderer", "Target/Head:MeshRenderer"]},
      {"type": "DamageableDieParticle", "_particlePool": "Bursts"},
      {"type": "DamageableDieResource", "_reward": 5, "_resource": "Coins"},
      {"type": "DamageableDieEvent", "_event": "TargetDied"}
     ],
     "children": [
      {"name": "Body", "components": [
        {"type": "MeshRenderer", "mesh": "TwoTone", "sharedMaterials": ["Red", "Green"]}]},
      {"name": "Head", "components": [
        {"type": "MeshRenderer", "mesh": "Sphere", "sharedMaterials": ["Blue"]}]},
      {"name": "Bar", "components": [
        {"type": "Slider"},
        {"type": "DamageableHealthBar", "_damageable": "Target:Damageable",
         "_slider": "Target/Bar:Slider"}]}
     ]}
  ]
})";

// Loads the content above into a fresh engine for each test. Nothing is spawned until the test
// asks for it, so a test can change engine settings first, or spawn several targets.
class TargetTest : public ::testing::Test {
 protected:
  // The order matters: the content names component types and the TwoTone mesh, so both are
  // registered before it is loaded, and the assets are enabled once everything has been loaded and
  // validated.
  void SetUp() override {
    RegisterDamageTypes(engine::TypeRegistry::Global());
    engine::MeshRenderer::RegisterMeshBounds("TwoTone", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, 2);
    loader.Load({{"target.json", kTargetContent}});
    engine::ContentReport report;
    loader.Validate(report);
    // A content error fails the test with its place and message, but does not stop it; later
    // failures may just follow from the first one listed.
    for (auto& e : report.entries()) ADD_FAILURE() << e.where << ": " << e.message;
    assets.EnableAll();
  }
  // The sink set by CaptureTrace holds a pointer to this fixture and is static, so it would
  // outlive the test and write into a destroyed object.
  void TearDown() override { engine::Trace::SetSink(nullptr); }

  // Copies the template's root into the scene, which owns the result. The name must be that of a
  // loaded template, as what Find returns is used without a check.
  engine::Entity* Spawn(std::string_view name = "Target") {
    return engine.scene().Instantiate(*assets.Find<engine::EntityTemplate>(name)->root());
  }
  // For entities that have a Damageable on their root; the result is dereferenced directly.
  static Damageable& DamageableOf(engine::Entity* target) {
    return *target->GetComponent<Damageable>();
  }
  // The child must exist, so this suits Body and Head, the two that carry a mesh renderer.
  static engine::Renderer* Part(engine::Entity* target, const char* child) {
    return target->transform().Find(child)->entity().GetComponent<engine::MeshRenderer>();
  }
  // The slot materials of the body and the head, by name: "Red Green | Blue".
  static std::string Look(engine::Entity* target) {
    // Each name is added with a space before it, and the bar is added before the second part: "
    // Red Green" + " |" + " Blue". The first space is cut off at the end, giving "Red Green |
    // Blue". An empty slot reads as "-", so a lost material shows up as a difference instead of
    // crashing the test.
    std::string look;
    for (const char* part : {"Body", "Head"}) {
      if (!look.empty()) look += " |";
      for (const auto& slot : Part(target, part)->sharedMaterials())
        look += " " + (slot ? slot->name() : std::string("-"));
    }
    return look.substr(1);
  }
  engine::Material* Mat(std::string_view name) { return assets.Find<engine::Material>(name); }
  void Frames(int n) { engine.Tick(n); }
  // Collects trace lines from the moment it is called; earlier lines are not in the list.
  void CaptureTrace() {
    engine::Trace::SetSink([this](std::string_view line) { trace.emplace_back(line); });
  }

  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  // Declared after the engine it points to, and before the loader that fills it. Members are
  // destroyed in reverse order, so neither outlives what it uses.
  engine::AssetDatabase assets{&engine};
  engine::ContentLoader loader{assets};
  std::vector<std::string> trace;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Damage
