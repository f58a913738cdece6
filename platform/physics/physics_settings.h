// PhysicsSettings: how a scene's physics world steps and which layers meet.
//
// The world steps at a fixed rate (50 steps per second by default), pulls
// with gravity (0, -9.81, 0) and lets two colliders meet only when the layer
// collision matrix allows their entities' layers (0..31) to: every pair of
// layers collides unless listed in ignoredLayerPairs.
//
// Content authors the settings as an asset:
//   {"type": "PhysicsSettings", "name": "Physics", "stepsPerSecond": 50,
//    "gravity": {"y": -9.81}, "ignoredLayerPairs": [{"layerA": 8, "layerB": 9}]}
// A layer outside 0..31, a step rate outside 1..1000 or a step cap outside
// 1..64 is a content error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/asset_object.h"
#include "platform/core/content_report.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace engine {

inline constexpr int kPhysicsLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Which layers collide with which: symmetric, all pairs on by default.
class LayerCollisionMatrix {
 public:
  LayerCollisionMatrix() {
    for (auto& row : rows_) row = kAllLayers;
  }
  // Layers outside 0..31 are ignored (Collides answers false for them).
  void SetCollides(int32_t a, int32_t b, bool collides);
  bool Collides(int32_t a, int32_t b) const {
    return Valid(a) && Valid(b) && (rows_[a] >> b & 1u) != 0;
  }
  // The layers that `layer` collides with, one bit each.
  uint32_t Mask(int32_t layer) const { return Valid(layer) ? rows_[layer] : 0; }
  static bool Valid(int32_t layer) { return layer >= 0 && layer < kPhysicsLayerCount; }
  friend bool operator==(const LayerCollisionMatrix&, const LayerCollisionMatrix&) = default;

 private:
  uint32_t rows_[kPhysicsLayerCount];
};

// Two layers whose colliders pass through each other.
struct PhysicsLayerPair {
  int32_t layerA = 0;
  int32_t layerB = 0;
  static void Describe(TypeBuilder<PhysicsLayerPair>& t) {
    t.Field("layerA", &PhysicsLayerPair::layerA, "One layer (0 to 31) of the pair");
    t.Field("layerB", &PhysicsLayerPair::layerB, "The other layer (0 to 31) of the pair");
  }
};

struct PhysicsSettings {
  // The largest step rate and step cap content may state: beyond them a
  // frame's physics alone would take longer than the frame.
  static constexpr int32_t kMaxStepsPerSecond = 1000;
  static constexpr int32_t kMaxStepsPerFrameLimit = 64;

  int32_t stepsPerSecond = 50;
  // At most this many steps per frame; time beyond them is dropped, so a
  // stalled frame does not make the next one longer still.
  int32_t maxStepsPerFrame = 8;
  Vec3 gravity{0, -9.81f, 0};
  std::vector<PhysicsLayerPair> ignoredLayerPairs;

  // The matrix the pairs describe (pairs naming an invalid layer are skipped).
  LayerCollisionMatrix LayerMatrix() const;
  // Content errors: a layer outside 0..31, stepsPerSecond or
  // maxStepsPerFrame outside their ranges. `where` names the asset.
  void Validate(ContentReport& report, const std::string& where) const;

  // The described fields, shared by every type that holds the settings.
  template <class T>
  static void DescribeFields(TypeBuilder<T>& t) {
    t.Field("stepsPerSecond", &PhysicsSettings::stepsPerSecond,
            "Fixed physics steps per second of game time")
        .Range(1, kMaxStepsPerSecond);
    t.Field("maxStepsPerFrame", &PhysicsSettings::maxStepsPerFrame,
            "Most steps taken in one frame; a slow frame drops the rest")
        .Range(1, kMaxStepsPerFrameLimit);
    t.Field("gravity", &PhysicsSettings::gravity,
            "Acceleration of gravity in world units per second squared");
    t.Field("ignoredLayerPairs", &PhysicsSettings::ignoredLayerPairs,
            "Pairs of layers whose colliders pass through each other");
  }
};

// The authored form: an asset named by content ("type": "PhysicsSettings").
// The engine hands it to PhysicsWorld (constructor or ApplySettings).
class PhysicsSettingsAsset : public AssetObject, public PhysicsSettings {
 public:
  static void Describe(TypeBuilder<PhysicsSettingsAsset>& t) { DescribeFields(t); }
  const PhysicsSettings& settings() const { return *this; }
  void Validate(ContentReport& report) const override { PhysicsSettings::Validate(report, name()); }
};

}  // namespace engine
