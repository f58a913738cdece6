// Helpers on scene objects: entities (destroying, shuffling children, the
// hierarchy's names), transforms (one world coordinate at a time, all
// descendants, a random descendant), components and renderers. Stateless;
// random numbers come from engine::Random::Shared(). Every destroy here is
// deferred to the scene's end-of-frame destruction pass.
#pragma once

#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/transform.h"

namespace MIRN::Systems::Utility {

namespace EntityExtensions {
// Destroys the entity at the end of the frame.
void Destroy(engine::Entity& entity);
// The same as Destroy: the entity stays in place until the end of the frame.
void DestroyImmediate(engine::Entity& entity);
// Destroy on the entity of every direct child, in child order.
void DestroyAllChildren(engine::Entity& entity);
// DestroyImmediate on every direct child, from the last index down to 0.
void DestroyImmediateAllChildren(engine::Entity& entity);
// With n the number of children at the start: for i = 0, 1, ... while i is
// below the child count, moves child i to a sibling index drawn uniformly
// from 0 .. n - 1. A random order, though not a uniform shuffle.
void ShuffleChildren(engine::Entity& entity);
// The names from the topmost ancestor down to the entity, joined by " -> ".
std::string Hierarchy(const engine::Entity& entity);
}  // namespace EntityExtensions

namespace TransformExtensions {
// One coordinate of the world position, replaced (the other two kept),
// read, or increased through the matching Set.
void SetX(engine::Transform& transform, float newX);
void SetY(engine::Transform& transform, float newY);
void SetZ(engine::Transform& transform, float newZ);
float GetX(const engine::Transform& transform);
float GetY(const engine::Transform& transform);
float GetZ(const engine::Transform& transform);
void IncreaseX(engine::Transform& transform, float amount);
void IncreaseY(engine::Transform& transform, float amount);
void IncreaseZ(engine::Transform& transform, float amount);

// Appends every descendant, depth first (each child followed at once by its
// own descendants, children in sibling order), to `transformList` and
// returns that list; the second form starts a new list.
std::vector<engine::Transform*>& GetAllChildren(const engine::Transform& transform,
                                                std::vector<engine::Transform*>& transformList);
std::vector<engine::Transform*> GetAllChildren(const engine::Transform& transform);
// A descendant chosen uniformly from GetAllChildren. Throws
// std::out_of_range when there is none.
engine::Transform* GetRandomChild(const engine::Transform& transform);
}  // namespace TransformExtensions

namespace CompExtensions {
// The first T on the component's entity, added there when it has none.
template <class T>
requires std::is_base_of_v<engine::Component, T> T* GetOrAddComponent(
    engine::Component& component) {
  if (T* existing = component.entity().GetComponent<T>()) return existing;
  return component.entity().AddComponent<T>();
}
// Destroys the component at the end of the frame (a Transform takes its
// entity with it, as the scene does for every Transform).
void Destroy(engine::Component& component);
}  // namespace CompExtensions

namespace RendererExtensions {
// True when the renderer's world bounding box lies inside or crosses the
// camera's view volume (its six view planes).
bool IsVisibleFrom(const engine::Renderer& renderer, const engine::Camera& camera);
}  // namespace RendererExtensions

}  // namespace MIRN::Systems::Utility
