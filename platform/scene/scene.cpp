/*
 * Keeps entities and their components in creation order and drives each component through its
 * lifecycle. Changes to the tree lead to SyncLife or RetireLife, which repeat StepLife until the
 * component reaches the state wanted; SetLife, below them, keeps the enabled lists in step. A copy
 * is built while suspend_ is above zero, so its components stay silent until Activate walks the
 * finished tree. Destruction marks objects dead, empties their slots and parks their memory, which
 * RunDestructionPass frees after renumbering the survivors. The walks hold Refs taken beforehand,
 * because a notification may change the tree under them.
 */
#include "platform/scene/scene.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/console.h"
#include "platform/core/reflection.h"
#include "platform/scene/notification_guard.h"

namespace engine {

namespace {
// A function-local static is constructed on first use, so a scene created during static
// initialization still finds the list ready.
std::vector<Scene*>& LiveSceneList() {
  static std::vector<Scene*> scenes;
  return scenes;
}
}  // namespace

const std::vector<Scene*>& Scene::LiveScenes() {
  return LiveSceneList();
}

Scene::Scene(bool live) : live_(live) {
  if (live_) LiveSceneList().push_back(this);
}

Scene::~Scene() {
  std::erase(LiveSceneList(), this);
  // Tear down without notifications: the scene's owner is going away.
  live_ = false;
  // Slots of entities already destroyed are null until the next compaction. The rest are marked
  // destroyed here, before the members that own them are freed.
  for (auto& e : entities_)
    if (e) {
      for (auto& c : e->components_) ObjectLiveness::MarkDestroyed(*c);
      ObjectLiveness::MarkDestroyed(*e);
    }
}

Entity* Scene::CreateEntity(std::string name, Transform* parent, const TypeInfo* transformType) {
  auto owned = std::unique_ptr<Entity>(new Entity(*this, std::move(name)));
  // The reference is taken before ownership moves into entities_; it stays valid because the
  // entity itself does not move.
  Entity& e = *owned;
  Register(e, std::move(owned));
  std::unique_ptr<Transform> transform;
  if (transformType) {
    std::unique_ptr<Object> created = transformType->Create();
    if (!dynamic_cast<Transform*>(created.get()))
      throw std::logic_error(transformType->name() + " is not a Transform type");
    transform.reset(static_cast<Transform*>(created.release()));
  } else {
    transform = std::make_unique<Transform>();
  }
  // The transform pointer and the parent link are set before Attach, because whether the new
  // component counts as active depends on the ancestors reached through them.
  e.transform_ = transform.get();
  if (parent) {
    if (&parent->scene() != this) throw std::logic_error("parent belongs to another scene");
    e.transform_->parent_ = parent;
    parent->children_.push_back(e.transform_);
  }
  e.Attach(std::move(transform));
  return &e;
}

void Scene::Register(Entity& entity, std::unique_ptr<Entity> owned) {
  // The index is the slot the entity is about to fill, so it must be read before the push_back.
  entity.sceneIndex_ = entities_.size();
  entities_.push_back(std::move(owned));
}

void Scene::RegisterComponent(Component& component) {
  component.sceneIndex_ = components_.size();
  components_.push_back(&component);
}

// ---------------------------------------------------------------------------
// The one lifecycle transition. A component's state changes only here; each
// step sets the new state first and then sends its notification, so a
// notification that changes the tree again (disables itself, destroys its
// entity, ...) sees a consistent state and the loop re-reads what is wanted.

Component::Life Scene::WantedLife(const Component& c) const {
  using Life = Component::Life;
  // Returning the current state makes SyncLife's loop stop at once, so a component marked for
  // destruction cannot be enabled again by its flag or its entity.
  if (c.life_ == Life::Destroyed || c.destroying_) return c.life_;  // only Retire moves these
  // A New component on an inactive entity stays New, which delays OnCreated until the entity is
  // first active. With an active entity and its own flag off, it goes to Disabled instead:
  // OnCreated is sent, OnEnabled is not.
  if (!c.entity_->activeInHierarchy()) return c.life_ == Life::Enabled ? Life::Disabled : c.life_;
  return c.enabled_ ? Life::Enabled : Life::Disabled;
}

// Makes one step and may stop short of `toward`; the callers loop. A New component wanted Enabled
// takes two steps, OnCreated and then OnEnabled. If its enabled_ flag goes off during OnCreated,
// SyncLife then wants Disabled and the second step never happens.
void Scene::StepLife(Component& c, Component::Life toward) {
  using Life = Component::Life;
  switch (c.life_) {
    case Life::New:
      SetLife(c, Life::Disabled);
      Guarded(&c, "OnCreated", [&c] { c.OnCreated(); });
      return;
    case Life::Disabled:
      if (toward == Life::Enabled) {
        SetLife(c, Life::Enabled);
        // startQueued_ prevents a second entry when a component is disabled and enabled again
        // before the first-frame phase; started_ prevents one after OnFirstFrame.
        if (!c.started_ && !c.startQueued_) {
          c.startQueued_ = true;
          startQueue_.push_back(&c);
        }
        Guarded(&c, "OnEnabled", [&c] { c.OnEnabled(); });
      } else if (toward == Life::Destroyed) {
        SetLife(c, Life::Destroyed);
        Guarded(&c, "OnDestroyed", [&c] { c.OnDestroyed(); });
      }
      return;
    case Life::Enabled:
      // Cleared first: a component that re-enables itself from OnDisabled
      // subscribes afresh, and nothing reaches it in between.
      SetLife(c, Life::Disabled);
      c.subscriptions_.Clear();
      Guarded(&c, "OnDisabled", [&c] { c.OnDisabled(); });
      return;
    case Life::Destroyed:
      return;
  }
}

void Scene::SetLife(Component& c, Component::Life life) {
  using Life = Component::Life;
  const bool was = c.life_ == Life::Enabled, now = life == Life::Enabled;
  c.life_ = life;
  // Only crossing the Enabled boundary touches the lists. New to Disabled, or Disabled to
  // Destroyed, changes the state alone.
  if (was == now) return;
  if (now) {
    Insert(enabled_, c);
    for (uint32_t list : ListsOf(c)) Insert(lists_[list]->items, c);
  } else {
    Remove(enabled_, c);
    for (uint32_t list : ListsOf(c)) Remove(lists_[list]->items, c);
  }
}

// Lists stay in creation order: sceneIndex_ grows with creation and the
// destruction pass renumbers without reordering. A new component goes last.
void Scene::Insert(std::vector<Component*>& list, Component& c) {
  // The usual case, a component newer than all those listed, is appended without a search.
  // Otherwise, with indices 2, 5, 9 and a new 7, lower_bound finds 9 and 7 goes in before it.
  if (list.empty() || list.back()->sceneIndex_ < c.sceneIndex_) {
    list.push_back(&c);
    return;
  }
  auto at = std::lower_bound(
      list.begin(), list.end(), &c,
      [](const Component* a, const Component* b) { return a->sceneIndex_ < b->sceneIndex_; });
  list.insert(at, &c);
}

void Scene::Remove(std::vector<Component*>& list, Component& c) {
  auto at = std::lower_bound(
      list.begin(), list.end(), &c,
      [](const Component* a, const Component* b) { return a->sceneIndex_ < b->sceneIndex_; });
  // lower_bound gives only the position where the component would be, so the pointer is compared
  // before erasing; an unlisted component leaves the list unchanged.
  if (at != list.end() && *at == &c) list.erase(at);
}

const std::vector<Component*>& Scene::ActiveList(std::type_index type,
                                                 bool (*matches)(const Component&)) const {
  for (const auto& list : lists_)
    if (list->type == type) return list->items;
  // Each list lives behind its own pointer, so a reference returned earlier stays valid when
  // lists_ grows. Filling it from enabled_ gives it creation order from the start.
  auto list = std::make_unique<TypedList>(TypedList{type, matches, {}});
  for (Component* c : enabled_)
    if (matches(*c)) list->items.push_back(c);
  lists_.push_back(std::move(list));
  listsByType_.clear();  // each type's lists are worked out again, with the new one
  return lists_.back()->items;
}

const std::vector<uint32_t>& Scene::ListsOf(const Component& c) const {
  // typeid on a polymorphic reference gives the most derived type, so all components of one class
  // share an entry. A type that matches no list keeps an empty entry and is not tested again until
  // a list is added.
  auto [it, added] = listsByType_.try_emplace(typeid(c));
  if (added)
    for (uint32_t i = 0; i < lists_.size(); ++i)
      if (lists_[i]->matches(c)) it->second.push_back(i);
  return it->second;
}

void Scene::SyncLife(Component& c) {
  // In a template scene or during a copy the state is left alone; the Activate that follows a copy
  // catches up.
  if (!notifying()) return;
  for (auto wanted = WantedLife(c); c.life_ != wanted; wanted = WantedLife(c)) StepLife(c, wanted);
}

void Scene::DisableForDestruction(Component& c) {
  // Set before the step, so that if OnDisabled turns the component on again, WantedLife no longer
  // asks for Enabled.
  c.destroying_ = true;
  if (notifying() && c.life_ == Component::Life::Enabled) StepLife(c, Component::Life::Disabled);
}

void Scene::RetireLife(Component& c) {
  using Life = Component::Life;
  c.destroying_ = true;
  // This branch also serves a scene that is not notifying. Going through SetLife still takes an
  // enabled component out of the lists.
  if (!notifying() || c.life_ == Life::New) {
    SetLife(c, Life::Destroyed);  // never created: nothing to tell
    return;
  }
  while (c.life_ != Life::Destroyed) StepLife(c, Life::Destroyed);
}

// Parents come before their children and siblings keep their order. Walking the result backwards
// gives the children-first order used for disabling and destroying.
void Scene::CollectPreOrder(Entity& root, std::vector<Entity*>& out) const {
  out.push_back(&root);
  for (Transform* child : root.transform_->children_) CollectPreOrder(child->entity(), out);
}

namespace {
// A count rather than a flag, because a notification can start another walk inside this one. The
// destructor lowers it on every way out, exceptions included.
struct Walking {
  explicit Walking(int& depth) : depth_(depth) { ++depth_; }
  ~Walking() { --depth_; }
  int& depth_;
};
}  // namespace

void Scene::OnComponentAttached(Component& c) {
  // A single attach counts as a walk too: until SyncLife has finished, the component's flag can be
  // on while the enabled lists do not hold it yet.
  Walking walking(walking_);
  SyncLife(c);
}

void Scene::Activate(Entity& root) {
  Walking walking(walking_);
  std::vector<Entity*> order;
  CollectPreOrder(root, order);
  std::vector<Ref<Entity>> refs(order.begin(), order.end());
  for (auto& ref : refs) {
    Entity* e = ref.get();
    // Asked again for each entity, since an earlier notification may have destroyed it or switched
    // it or an ancestor off.
    if (!e || e->destroying_ || !e->activeInHierarchy()) continue;
    // Copied when the walk reaches the entity, because a notification may add or remove components
    // and so invalidate iterators into components_.
    std::vector<Ref<Component>> comps;
    for (auto& c : e->components_) comps.emplace_back(c.get());
    for (auto& cref : comps)
      if (Component* c = cref.get()) SyncLife(*c);
  }
}

void Scene::Deactivate(Entity& root) {
  Walking walking(walking_);
  std::vector<Entity*> order;
  CollectPreOrder(root, order);
  std::vector<Ref<Entity>> refs(order.begin(), order.end());
  // Children first: walk the pre-order list backwards.
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    Entity* e = it->get();
    if (!e) continue;
    // Read at this moment, so an entity that a notification earlier in the walk made active again
    // keeps its count. The count changes before the entity's own components hear OnDisabled.
    if (!e->activeInHierarchy()) ++e->deactivationCount_;
    std::vector<Ref<Component>> comps;
    for (auto& c : e->components_) comps.emplace_back(c.get());
    for (auto cit = comps.rbegin(); cit != comps.rend(); ++cit)
      if (Component* c = cit->get()) SyncLife(*c);
  }
}

// ---------------------------------------------------------------------------
// Template copying.

namespace {
class TemplateCopy : public CopyContext {
 public:
  Object* Remap(Object* original) override {
    // Null and objects outside the copied trees are not in the map and come back unchanged, so a
    // copy goes on sharing what its template referred to outside itself.
    auto it = map.find(original);
    return it == map.end() ? original : it->second;
  }
  std::unordered_map<Object*, Object*> map;
};

const TypeInfo& TypeOf(const Object& o) {
  const TypeInfo* t = TypeRegistry::Global().Of(o);
  if (!t)
    throw std::logic_error(std::string("cannot copy a component of an unregistered type: ") +
                           typeid(o).name());
  return *t;
}
}  // namespace

Entity* Scene::Instantiate(const Entity& original, Transform* parent) {
  const Entity* originals[] = {&original};
  return InstantiateTrees(originals, parent).front();
}

// Works in two passes: the first creates every object and records original to copy, the second
// copies fields. One pass would not do, since a field may refer to an object that is built later,
// even in another tree.
std::vector<Entity*> Scene::InstantiateTrees(std::span<const Entity* const> originals,
                                             Transform* parent) {
  ++suspend_;
  TemplateCopy copy;
  std::vector<std::pair<const Entity*, Entity*>> pairs;
  std::vector<Entity*> roots;
  try {
    std::function<Entity*(const Entity&, Transform*)> build = [&](const Entity& src, Transform* p) {
      const TypeInfo& transformType = TypeOf(src.transform());
      Entity* dst = CreateEntity(
          src.name(), p, transformType.cppType() == typeid(Transform) ? nullptr : &transformType);
      dst->tag_ = src.tag_;
      dst->layer_ = src.layer_;
      dst->activeSelf_ = src.activeSelf_;
      copy.map[const_cast<Entity*>(&src)] = dst;
      copy.map[&src.transform()] = &dst->transform();
      for (auto& c : src.components_) {
        // CreateEntity has already made the transform, so a second one must not be added. Its map
        // entry above still gets its fields copied in the second pass.
        if (c.get() == src.transform_ || c->destroying_) continue;
        Component* made = dst->AddComponent(TypeOf(*c));
        // Written directly rather than through SetEnabled: nothing is to be notified yet, and
        // Activate will read the flag.
        made->enabled_ = c->enabled_;
        copy.map[c.get()] = made;
      }
      pairs.emplace_back(&src, dst);
      for (Transform* child : src.transform_->children_) build(child->entity(), dst->transform_);
      return dst;
    };
    for (const Entity* original : originals) roots.push_back(build(*original, nullptr));
    for (auto& [src, dst] : pairs) {
      for (auto& c : src->components_) {
        auto it = copy.map.find(c.get());
        // Components left out by the first pass, being destroyed, have no copy and are passed
        // over.
        if (it == copy.map.end()) continue;
        TypeOf(*c).CopyFields(it->second, c.get(), copy);
      }
    }
    if (parent)
      for (Entity* root : roots) root->transform_->SetParent(parent, false);
  } catch (...) {
    --suspend_;
    for (Entity* root : roots) DestroyNow(*root);
    throw;
  }
  --suspend_;
  // Still false when a caller holds its own suspension, as the positioned Instantiate does; that
  // caller then activates the copy.
  if (notifying())
    for (Entity* root : roots)
      if (root->IsAlive() && root->activeInHierarchy()) Activate(*root);
  return roots;
}

Entity* Scene::Instantiate(const Entity& original, const Vec3& position, const Quat& rotation,
                           Transform* parent) {
  // Holds notifications back until the copy is placed, so OnCreated already sees the final
  // position. suspend_ goes 1 here, 2 in the inner call, back to 1 so nothing is sent there, and 0
  // before Activate below.
  ++suspend_;
  Entity* e = nullptr;
  try {
    e = Instantiate(original, parent);
  } catch (...) {
    --suspend_;
    throw;
  }
  e->transform_->SetPosition(position);
  e->transform_->SetRotation(rotation);
  --suspend_;
  if (notifying() && e->activeInHierarchy()) Activate(*e);
  return e;
}

// ---------------------------------------------------------------------------
// Destruction.

void Scene::Destroy(Entity* entity) {
  if (!entity || !entity->IsAlive() || entity->destroying_) return;
  // Only the entity's own flag is set. Its components are not marked, so they go on being updated
  // until the destruction pass.
  entity->destroying_ = true;
  pendingDestroy_.push_back(entity);
}

void Scene::Destroy(Component* component) {
  if (!component || !component->IsAlive() || component->destroying_) return;
  // An entity cannot do without its transform, so destroying the transform destroys the whole
  // entity.
  if (component == component->entity_->transform_) {
    Destroy(component->entity_);
    return;
  }
  component->destroying_ = true;
  pendingDestroy_.push_back(component);
}

void Scene::DestroyImmediate(Entity* entity) {
  // An entity already queued by Destroy is accepted here; the pass later finds it dead and skips
  // it.
  if (!entity || !entity->IsAlive()) return;
  DestroyNow(*entity);
}

void Scene::DestroyImmediate(Component* component) {
  if (!component || !component->IsAlive()) return;
  if (component == component->entity_->transform_) {
    DestroyNow(*component->entity_);
    return;
  }
  DestroyNow(*component);
}

void Scene::DestroyNow(Component& c) {
  if (!c.IsAlive()) return;
  RetireLife(c);
  // Checked again because OnDisabled or OnDestroyed may itself have destroyed this component, in
  // which case the bookkeeping below is already done.
  if (!c.IsAlive()) return;
  ObjectLiveness::MarkDestroyed(c);
  if (c.sceneIndex_ < components_.size() && components_[c.sceneIndex_] == &c)
    components_[c.sceneIndex_] = nullptr;
  std::erase(startQueue_, &c);
  auto& list = c.entity_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    // Ownership moves to the dead list instead of ending here, since one of the component's own
    // callbacks may still be on the stack.
    deadComponents_.push_back(std::move(*it));
    list.erase(it);
  }
  compactionDue_ = true;
}

void Scene::DestroyNow(Entity& root) {
  if (!root.IsAlive()) return;
  std::vector<Entity*> order;
  CollectPreOrder(root, order);
  // Marked before any notification goes out, so Activate skips these entities from here on.
  for (Entity* e : order) e->destroying_ = true;
  // Every component is disabled before any is destroyed; children first, and
  // the last component of an entity first. No component can be added to
  // these entities from now on (Entity::Attach refuses), so the lists taken
  // here are complete.
  std::vector<Ref<Component>> comps;
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    for (auto cit = (*it)->components_.rbegin(); cit != (*it)->components_.rend(); ++cit)
      comps.emplace_back(cit->get());
  for (auto& ref : comps)
    if (Component* c = ref.get()) DisableForDestruction(*c);
  for (auto& ref : comps)
    if (Component* c = ref.get()) RetireLife(*c);
  if (!root.IsAlive()) return;  // destroyed by a notification above
  // Order may have changed during notifications; collect again.
  order.clear();
  CollectPreOrder(root, order);
  // Only the root is unlinked from the surviving tree. Links inside the dead tree stay, and each
  // entity keeps its components until both are freed.
  root.transform_->DetachFromParent();
  for (Entity* e : order) {
    for (auto& c : e->components_) {
      ObjectLiveness::MarkDestroyed(*c);
      if (c->sceneIndex_ < components_.size() && components_[c->sceneIndex_] == c.get())
        components_[c->sceneIndex_] = nullptr;
      std::erase(startQueue_, c.get());
    }
    ObjectLiveness::MarkDestroyed(*e);
    if (e->sceneIndex_ < entities_.size() && entities_[e->sceneIndex_].get() == e)
      deadEntities_.push_back(std::move(entities_[e->sceneIndex_]));
  }
  compactionDue_ = true;
}

void Scene::RunDestructionPass() {
  // Destroys requested during this pass (by OnDestroyed handlers) run too.
  for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
    Object* o = pendingDestroy_[i];
    // Reading the object is valid even if it was destroyed after being queued, because dead memory
    // is released only at the end of this function.
    if (!o->IsAlive()) continue;
    if (auto* e = dynamic_cast<Entity*>(o))
      DestroyNow(*e);
    else if (auto* c = dynamic_cast<Component*>(o))
      DestroyNow(*c);
  }
  pendingDestroy_.clear();
  if (compactionDue_) {
    // Erasing keeps the order, so slots A, null, C become A, C and C's index drops from 2 to 1.
    // Renumbering must follow at once, as DestroyNow and the sorted lists rely on the indices.
    std::erase(entities_, nullptr);
    for (size_t i = 0; i < entities_.size(); ++i) entities_[i]->sceneIndex_ = i;
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->sceneIndex_ = i;
    compactionDue_ = false;
  }
  // Children are freed with their parents' lists cleared first, so no
  // destructor reaches a freed sibling.
  deadComponents_.clear();
  deadEntities_.clear();
}

void Scene::DontDestroyOnLoad(Entity* entity) {
  if (!entity) return;
  entity->transform_->root()->entity().dontDestroyOnLoad_ = true;
}

void Scene::UnloadForSceneLoad() {
  // roots() returns a copy, so destroying while looping does not disturb the iteration. A root
  // already destroyed by a notification is turned away by DestroyNow.
  for (Entity* root : roots())
    if (!root->dontDestroyOnLoad_) DestroyNow(*root);
}

// ---------------------------------------------------------------------------
// Frame phases.

void Scene::DeliverFirstFrames() {
  if (startQueue_.empty()) return;
  std::vector<Component*> queue;
  // Swapped out first, so components enabled by an OnFirstFrame handler join the fresh queue and
  // wait for the next phase.
  queue.swap(startQueue_);
  std::vector<Ref<Component>> refs(queue.begin(), queue.end());
  for (auto& ref : refs) {
    Component* c = ref.get();
    if (!c) continue;
    // Cleared before the checks, so a component that is disabled now can be queued again when it
    // is next enabled.
    c->startQueued_ = false;
    if (c->started_ || c->destroying_) continue;
    if (!c->IsActiveAndEnabled()) continue;  // started when next enabled
    c->started_ = true;
    Guarded(c, "OnFirstFrame", [c] { c->OnFirstFrame(); });
  }
}

void Scene::DeliverUpdates() {
  // The components enabled as the pass begins: those enabled during it are
  // not updated this frame (they have not had their first frame yet). Their
  // memory lasts until the destruction pass, so each is checked as it comes.
  updateScratch_.assign(enabled_.begin(), enabled_.end());
  for (Component* c : updateScratch_)
    if (c->IsActiveAndEnabled() && c->started_ && !c->destroying_)
      Guarded(c, "OnUpdate", [c] { c->OnUpdate(); });
  updateScratch_.clear();
}

void Scene::ForEachEnabled(const std::function<void(Component&)>& visit) {
  // Works on a snapshot: a component enabled by a visit is not visited, and one disabled or
  // destroyed by an earlier visit is skipped.
  std::vector<Ref<Component>> refs(enabled_.begin(), enabled_.end());
  for (auto& r : refs)
    if (Component* c = r.get(); c && c->IsActiveAndEnabled()) visit(*c);
}

void Scene::BroadcastApplicationPause(bool paused) {
  ForEachEnabled([paused](Component& c) {
    Guarded(&c, "OnApplicationPause", [&c, paused] { c.OnApplicationPause(paused); });
  });
}

void Scene::BroadcastApplicationQuit() {
  ForEachEnabled(
      [](Component& c) { Guarded(&c, "OnApplicationQuit", [&c] { c.OnApplicationQuit(); }); });
}

Entity* Scene::FindEntity(std::string_view name, bool includeInactive) const {
  // Follows creation order, not hierarchy order, so among entities of the same name the oldest
  // match is returned.
  for (auto& e : entities_)
    if (e && e->IsAlive() && !e->destroying_ && e->name() == name &&
        (includeInactive || e->activeInHierarchy()))
      return e.get();
  return nullptr;
}

std::vector<Entity*> Scene::roots() const {
  // Unlike FindEntity, this keeps entities that are only queued for destruction, and inactive
  // ones.
  std::vector<Entity*> out;
  for (auto& e : entities_)
    if (e && e->IsAlive() && !e->transform_->parent_) out.push_back(e.get());
  return out;
}

size_t Scene::entityCount() const {
  // An entity counts until it is really destroyed: with five entities and one passed to Destroy,
  // the result is 5 until the destruction pass and 4 after it, if it has no children.
  size_t n = 0;
  for (auto& e : entities_)
    if (e && e->IsAlive()) ++n;
  return n;
}

}  // namespace engine
