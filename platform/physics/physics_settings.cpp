/*
 * Keeps the symmetric table of which layers meet and checks authored settings. The settings list
 * just the pairs that must not meet, and LayerMatrix clears those from a full table. It skips a
 * pair with a bad layer silently, while Validate reports it.
 */
#include "platform/physics/physics_settings.h"

namespace engine {

void LayerCollisionMatrix::SetCollides(int32_t a, int32_t b, bool collides) {
  if (!Valid(a) || !Valid(b)) return;
  // Both rows change together, so that Mask and Collides give the same answer from either side.
  // For layers 8 and 9, row 8 changes bit 9 and row 9 changes bit 8.
  if (collides) {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  } else {
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  }
}

LayerCollisionMatrix PhysicsSettings::LayerMatrix() const {
  LayerCollisionMatrix matrix;
  for (const auto& pair : ignoredLayerPairs) matrix.SetCollides(pair.layerA, pair.layerB, false);
  return matrix;
}

void PhysicsSettings::Validate(ContentReport& report, const std::string& where) const {
  if (stepsPerSecond < 1)
    report.Error(where, "PhysicsSettings: stepsPerSecond must be at least 1, got " +
                            std::to_string(stepsPerSecond));
  if (stepsPerSecond > kMaxStepsPerSecond)
    report.Error(where, "PhysicsSettings: stepsPerSecond must be at most " +
                            std::to_string(kMaxStepsPerSecond) + ", got " +
                            std::to_string(stepsPerSecond));
  if (maxStepsPerFrame < 1)
    report.Error(where, "PhysicsSettings: maxStepsPerFrame must be at least 1, got " +
                            std::to_string(maxStepsPerFrame));
  if (maxStepsPerFrame > kMaxStepsPerFrameLimit)
    report.Error(where, "PhysicsSettings: maxStepsPerFrame must be at most " +
                            std::to_string(kMaxStepsPerFrameLimit) + ", got " +
                            std::to_string(maxStepsPerFrame));
  // A pair with two bad layers gives two errors, both with the pair's index.
  for (size_t i = 0; i < ignoredLayerPairs.size(); ++i) {
    const auto& pair = ignoredLayerPairs[i];
    for (int32_t layer : {pair.layerA, pair.layerB})
      if (!LayerCollisionMatrix::Valid(layer))
        report.Error(where, "PhysicsSettings: ignoredLayerPairs[" + std::to_string(i) +
                                "] names layer " + std::to_string(layer) + ", outside 0..31");
  }
}

}  // namespace engine
