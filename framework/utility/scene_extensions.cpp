/*
 * Thin helpers that pass destruction to the owning scene, edit one world coordinate by reading and
 * writing back the whole position, and walk the transform hierarchy. Walks upward follow parent()
 * until it is null; walks downward use an explicit stack or a copied child list. GetRandomChild
 * builds on GetAllChildren, and the Increase functions on the matching Get and Set.
 */
#include "framework/utility/scene_extensions.h"

#include <algorithm>
#include <stdexcept>

#include "framework/utility/collection_support.h"
#include "platform/core/random.h"
#include "platform/scene/scene.h"

namespace MIRN::Systems::Utility {

using engine::Entity;
using engine::Transform;

void EntityExtensions::Destroy(Entity& entity) {
  entity.scene().Destroy(&entity);
}

void EntityExtensions::DestroyImmediate(Entity& entity) {
  // Deferred on purpose: callers may still be walking the hierarchy.
  entity.scene().Destroy(&entity);
}

void EntityExtensions::DestroyAllChildren(Entity& entity) {
  // A copy of the child list, so the loop does not depend on what happens to the live one.
  const std::vector<Transform*> children = entity.transform().children();
  for (Transform* child : children) Destroy(child->entity());
}

void EntityExtensions::DestroyImmediateAllChildren(Entity& entity) {
  const std::vector<Transform*> children = entity.transform().children();
  // The index is tested before it is decremented, so the unsigned counter ends at 0 without
  // wrapping and an empty list runs no step.
  for (size_t i = children.size(); i-- > 0;) DestroyImmediate(children[i]->entity());
}

void EntityExtensions::ShuffleChildren(Entity& entity) {
  Transform& parent = entity.transform();
  const size_t n = parent.childCount();
  if (n == 0) return;
  // Index i means whichever child sits there now, so some children may move twice and others not
  // at all: if A of A, B, C goes to the end, the next step moves C and skips B.
  for (size_t i = 0; i < parent.childCount(); ++i)
    parent.GetChild(i)->SetSiblingIndex(detail::RandomIndex(n));
}

std::string EntityExtensions::Hierarchy(const Entity& entity) {
  std::vector<const Entity*> chain;
  // Collected from the entity upward, so the topmost ancestor is last and the loop below runs
  // backwards.
  for (const Transform* t = &entity.transform(); t; t = t->parent()) chain.push_back(&t->entity());
  std::string out;
  for (size_t i = chain.size(); i-- > 0;) {
    out += chain[i]->name();
    if (i > 0) out += " -> ";
  }
  return out;
}

void TransformExtensions::SetX(Transform& transform, float newX) {
  engine::Vec3 p = transform.position();
  p.x = newX;
  transform.SetPosition(p);
}

void TransformExtensions::SetY(Transform& transform, float newY) {
  engine::Vec3 p = transform.position();
  p.y = newY;
  transform.SetPosition(p);
}

void TransformExtensions::SetZ(Transform& transform, float newZ) {
  engine::Vec3 p = transform.position();
  p.z = newZ;
  transform.SetPosition(p);
}

float TransformExtensions::GetX(const Transform& transform) {
  return transform.position().x;
}

float TransformExtensions::GetY(const Transform& transform) {
  return transform.position().y;
}

float TransformExtensions::GetZ(const Transform& transform) {
  return transform.position().z;
}

void TransformExtensions::IncreaseX(Transform& transform, float amount) {
  SetX(transform, GetX(transform) + amount);
}

void TransformExtensions::IncreaseY(Transform& transform, float amount) {
  SetY(transform, GetY(transform) + amount);
}

void TransformExtensions::IncreaseZ(Transform& transform, float amount) {
  SetZ(transform, GetZ(transform) + amount);
}

// The starting transform is not added, and entries already in the list are kept.
std::vector<Transform*>& TransformExtensions::GetAllChildren(const Transform& transform,
                                                             std::vector<Transform*>& list) {
  // An explicit stack, so a deep hierarchy cannot exhaust the call stack.
  std::vector<Transform*> pending(transform.children().rbegin(), transform.children().rend());
  while (!pending.empty()) {
    // Children are pushed in reverse so the first sibling is popped first. With children A (own
    // children A1, A2) and B, the order is A, A1, A2, B.
    Transform* next = pending.back();
    pending.pop_back();
    list.push_back(next);
    // Both iterators must belong to one container, so this relies on children() returning a
    // reference.
    pending.insert(pending.end(), next->children().rbegin(), next->children().rend());
  }
  return list;
}

std::vector<Transform*> TransformExtensions::GetAllChildren(const Transform& transform) {
  std::vector<Transform*> list;
  GetAllChildren(transform, list);
  return list;
}

Transform* TransformExtensions::GetRandomChild(const Transform& transform) {
  const std::vector<Transform*> all = GetAllChildren(transform);
  // Checked before drawing, since an empty list has no valid index.
  if (all.empty())
    throw std::out_of_range("GetRandomChild: \"" + transform.entity().name() +
                            "\" has no children to choose from");
  return all[detail::RandomIndex(all.size())];
}

void CompExtensions::Destroy(engine::Component& component) {
  component.scene().Destroy(&component);
}

bool RendererExtensions::IsVisibleFrom(const engine::Renderer& renderer,
                                       const engine::Camera& camera) {
  // The planes are requested on each call, so testing many renderers against one camera repeats
  // that request.
  return engine::Camera::TestPlanesAABB(camera.CalculateFrustumPlanes(), renderer.bounds());
}

}  // namespace MIRN::Systems::Utility
