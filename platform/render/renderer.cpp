/*
 * Keeps a renderer's shared material slots apart from the private copies made on request.
 * materials() brings the copies up to date with the slots, and drawing then prefers a copy while
 * its slot still holds the material it came from.
 */
#include "platform/render/renderer.h"

#include "platform/core/reflection.h"

namespace engine {

void Renderer::Describe(TypeBuilder<Renderer>& t) {
  t.Field("sharedMaterials", &Renderer::slots_,
          "Materials of the mesh's slots, shared with other renderers");
}

void Renderer::SetSharedMaterial(Material* material) {
  if (slots_.empty())
    slots_.emplace_back(material);
  else
    slots_[0] = material;
}

// Callers must keep slot below slots_.size(), since just own_ is bounds-checked here. False before
// materials() has run.
bool Renderer::IsCurrent(size_t slot) const {
  return slot < own_.size() && own_[slot].source == slots_[slot];
}

std::vector<Material*> Renderer::materials() {
  own_.resize(slots_.size());
  std::vector<Material*> out(slots_.size(), nullptr);
  for (size_t i = 0; i < slots_.size(); ++i) {
    // A slot changed from A to B gets a copy of B at the next call. Changing it back to A copies A
    // anew, as just the latest source is remembered.
    if (!IsCurrent(i) || (slots_[i] && !own_[i].copy)) {
      own_[i].source = slots_[i];
      own_[i].copy = nullptr;
      if (Material* shared = slots_[i].get()) {
        copies_.push_back(shared->Clone(shared->name() + " (Instance)"));
        own_[i].copy = copies_.back().get();
      }
    }
    out[i] = own_[i].copy;
  }
  return out;
}

Material* Renderer::material() {
  // Goes through materials(), so asking for slot 0 also copies the other slots that need it.
  if (slots_.empty()) return nullptr;
  return materials()[0];
}

Material* Renderer::drawnMaterial(size_t slot) const {
  if (slot >= slots_.size()) return nullptr;
  // A slot replaced since the last materials() call is not current, so its new shared material
  // shows at once instead of the outdated copy.
  return IsCurrent(slot) && own_[slot].copy ? own_[slot].copy : slots_[slot].get();
}

std::vector<Material*> Renderer::drawnMaterials() const {
  std::vector<Material*> out(slots_.size(), nullptr);
  for (size_t i = 0; i < slots_.size(); ++i) out[i] = drawnMaterial(i);
  return out;
}

}  // namespace engine
