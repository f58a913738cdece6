// Renderer: the base of every component that draws its entity: material
// slots and the world-space bounding box of what it draws. Slots hold shared
// materials (authored as "sharedMaterials"); materials() makes the renderer's
// own copies on first access, so changing them touches no other renderer.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"

namespace engine {

class Renderer : public Component {
 public:
  static void Describe(TypeBuilder<Renderer>& t);

  // The materials in the slots, as authored or set; no copy is made.
  const std::vector<Ref<Material>>& sharedMaterials() const { return slots_; }
  void SetSharedMaterials(std::vector<Ref<Material>> materials) { slots_ = std::move(materials); }
  // Slot 0, or null when there is no slot.
  Material* sharedMaterial() const { return slots_.empty() ? nullptr : slots_[0].get(); }
  void SetSharedMaterial(Material* material);  // slot 0, adding it when there is none
  // One slot, in place (no list is copied); a slot past the last is ignored.
  void SetSharedMaterialAt(size_t slot, Material* material) {
    if (slot < slots_.size()) slots_[slot] = material;
  }
  // Every slot, in place: one material shown by the whole renderer.
  void FillSharedMaterials(const Ref<Material>& material) {
    for (Ref<Material>& slot : slots_) slot = material;
  }
  size_t slotCount() const { return slots_.size(); }

  // This renderer's own copy of each slot's material (null for an empty
  // slot), named "<name> (Instance)", made on first access and again after
  // the slot is given another material. Copies live as long as the renderer.
  std::vector<Material*> materials();
  Material* material();  // slot 0's own copy, or null
  // Per slot, what is drawn: the current own copy, else the shared material.
  std::vector<Material*> drawnMaterials() const;
  // What slot `slot` draws; null for an empty slot or one past the last.
  Material* drawnMaterial(size_t slot) const;

  // World-space axis-aligned box around what the renderer draws.
  virtual Bounds bounds() const = 0;

 private:
  struct OwnCopy {
    Ref<Material> source;  // the shared material it was copied from
    Material* copy = nullptr;
  };
  bool IsCurrent(size_t slot) const;

  std::vector<Ref<Material>> slots_;
  std::vector<OwnCopy> own_;                       // parallel to slots_ once materials() ran
  std::vector<std::unique_ptr<Material>> copies_;  // every copy made, kept for the renderer's life
};

}  // namespace engine
