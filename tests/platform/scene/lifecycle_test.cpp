/*
 * Drives a scene by hand through creation, activation, first frames, updates and destruction, and
 * checks which notifications components receive and in what order. Spy components append their
 * label and the notification to one log, reached through a static pointer that the fixture sets
 * for each test. Nothing advances by itself: a test calls the delivery functions and the
 * destruction pass where it wants them, so the log shows exactly what each step caused. Later
 * tests use components that change their own state, throw, or subscribe to a callback list from
 * inside a notification.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/core/console.h"
#include "platform/scene/scene.h"
#include "tests/support/spy_component.h"

namespace engine {
namespace {

using testing_support::SpyComponent;
using Log = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RegisterSpyTypes();
    SpyComponent::log = &log;
  }
  // The pointer is static and outlives the fixture, so it must be reset before this test's log is
  // destroyed.
  void TearDown() override { SpyComponent::log = nullptr; }

  // The label is set only after AddComponent returns, so anything sent while the component is
  // being added does not carry it. Tests that check the Created entry therefore deactivate the
  // entity first.
  SpyComponent* Spy(Entity* e, const std::string& label) {
    auto* s = e->AddComponent<SpyComponent>();
    s->label = label;
    return s;
  }

  Log log;
  Scene scene;
};

TEST_F(Lifecycle, NotificationOrderThroughAWholeLife) {
  // Built inside a non-live scene and copied, so creation order is the copy's.
  Scene templates(false);
  Entity* root = templates.CreateEntity("root");
  // Labels are copied along with the components, which is why the notifications of the copy can be
  // recognised by these names.
  Spy(root, "root");
  Entity* child = templates.CreateEntity("child", &root->transform());
  Spy(child, "child");
  Entity* grandchild = templates.CreateEntity("grandchild", &child->transform());
  Spy(grandchild, "grand");
  EXPECT_TRUE(log.empty()) << "a template scene never notifies";

  struct Step {
    std::function<void(Entity*)> action;
    Log expected;
  };
  // Filled in by the first step and used by the later ones through the reference capture, so the
  // steps depend on running in order.
  Entity* copy = nullptr;
  // Enabling goes from parent to child, with each component's Created directly followed by its
  // Enabled. Disabling goes from child to parent, and destruction sends the Disabled of the whole
  // tree before the first Destroyed.
  Step steps[] = {
      {[&](Entity*) { copy = scene.Instantiate(*root); },
       {"root.Created", "root.Enabled", "child.Created", "child.Enabled", "grand.Created",
        "grand.Enabled"}},
      {[&](Entity*) { scene.DeliverFirstFrames(); },
       {"root.FirstFrame", "child.FirstFrame", "grand.FirstFrame"}},
      {[&](Entity*) { scene.DeliverUpdates(); }, {"root.Update", "child.Update", "grand.Update"}},
      {[&](Entity*) { copy->SetActive(false); },
       {"grand.Disabled", "child.Disabled", "root.Disabled"}},
      {[&](Entity*) { scene.DeliverUpdates(); }, {}},
      {[&](Entity*) { copy->SetActive(true); }, {"root.Enabled", "child.Enabled", "grand.Enabled"}},
      {[&](Entity*) { scene.DeliverFirstFrames(); }, {}},  // first frame only once
      {[&](Entity*) { scene.BroadcastApplicationPause(true); },
       {"root.Pause(true)", "child.Pause(true)", "grand.Pause(true)"}},
      {[&](Entity*) { scene.Destroy(copy); }, {}},  // deferred
      {[&](Entity*) { scene.RunDestructionPass(); },
       {"grand.Disabled", "child.Disabled", "root.Disabled", "grand.Destroyed", "child.Destroyed",
        "root.Destroyed"}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    // Each expected list covers one step alone, so an empty list means that the step must notify
    // nobody.
    log.clear();
    steps[i].action(nullptr);
    EXPECT_EQ(log, steps[i].expected) << "step " << i;
  }
}

TEST_F(Lifecycle, InactiveEntityIsCreatedOnFirstActivationAndDisabledComponentNotEnabled) {
  Entity* e = scene.CreateEntity("e");
  e->SetActive(false);
  SpyComponent* s = Spy(e, "s");
  EXPECT_TRUE(log.empty());
  // Disabling before the first activation holds back Enabled but not Created, which depends only
  // on the entity becoming active.
  s->SetEnabled(false);
  e->SetActive(true);
  EXPECT_EQ(log, (Log{"s.Created"}));
  log.clear();
  // Created was already sent and is not repeated, so enabling now yields Enabled alone.
  s->SetEnabled(true);
  EXPECT_EQ(log, (Log{"s.Enabled"}));
}

TEST_F(Lifecycle, TemplateCopyRemapsReferencesInsideTheTemplateOnly) {
  Scene templates(false);
  Entity* outside = scene.CreateEntity("outside");
  SpyComponent* outsideSpy = Spy(outside, "outside");
  Entity* root = templates.CreateEntity("root");
  SpyComponent* a = Spy(root, "a");
  Entity* child = templates.CreateEntity("child", &root->transform());
  SpyComponent* b = Spy(child, "b");
  a->other = b;  // inside: remapped
  b->other = a;  // inside, pointing up: remapped
  a->otherEntity = child;
  b->otherEntity = outside;  // outside the template: kept
  (void)outsideSpy;
  child->transform().SetLocalPosition({1, 2, 3});

  Entity* copy = scene.Instantiate(*root);
  auto* ca = copy->GetComponent<SpyComponent>();
  auto* cb = copy->transform().GetChild(0)->entity().GetComponent<SpyComponent>();
  // References between copied objects must lead to their counterparts in the copy; otherwise an
  // instance would reach back into its template.
  EXPECT_EQ(ca->other.get(), cb);
  EXPECT_EQ(cb->other.get(), ca);
  EXPECT_EQ(ca->otherEntity.get(), &cb->entity());
  EXPECT_EQ(cb->otherEntity.get(), outside);
  EXPECT_EQ(cb->label, "b");
  EXPECT_EQ(cb->transform().localPosition(), (Vec3{1, 2, 3}));
}

TEST_F(Lifecycle, DestroyTwiceAndDestroyInsideNotificationAreDefined) {
  Entity* e = scene.CreateEntity("e");
  Spy(e, "s");
  Ref<Entity> ref(e);
  scene.Destroy(e);
  // A second request while the first is still pending must be harmless, and a single pass then
  // removes the entity.
  scene.Destroy(e);
  EXPECT_TRUE(ref) << "deferred destroy keeps it until the end of the frame";
  scene.RunDestructionPass();
  EXPECT_FALSE(ref);
  scene.Destroy(ref.get());  // null: no-op
  scene.DestroyImmediate(ref.raw() == nullptr ? nullptr : ref.get());

  log.clear();
  Entity* f = scene.CreateEntity("f");
  struct SelfDestroyer : Component {
    void OnFirstFrame() override { scene().DestroyImmediate(&entity()); }
  };
  // Added before the spy so that its first frame comes first. The entity is already being
  // destroyed when the spy's turn would come, so the expected log has no watch.FirstFrame.
  f->AddComponent<SelfDestroyer>();
  Spy(f, "watch");
  Ref<Entity> fr(f);
  // Drops what adding the spy to an active entity logged, leaving only the effects of the first
  // frame.
  log.clear();
  scene.DeliverFirstFrames();
  EXPECT_FALSE(fr);
  EXPECT_EQ(log, (Log{"watch.Disabled", "watch.Destroyed"}));
  scene.RunDestructionPass();
}

TEST_F(Lifecycle, LookupsOnEntityDescendantsAndAncestors) {
  Entity* root = scene.CreateEntity("root");
  Entity* mid = scene.CreateEntity("mid", &root->transform());
  Entity* leaf = scene.CreateEntity("leaf", &mid->transform());
  SpyComponent* leafSpy = Spy(leaf, "leaf");
  SpyComponent* rootSpy = Spy(root, "root");
  EXPECT_EQ(root->GetComponent<SpyComponent>(), rootSpy);
  EXPECT_EQ(mid->GetComponentInChildren<SpyComponent>(), leafSpy);
  // The search upwards begins at the entity itself, so leaf finds its own spy, while mid has none
  // and goes on to root.
  EXPECT_EQ(leaf->GetComponentInParent<SpyComponent>(), leafSpy);
  EXPECT_EQ(mid->GetComponentInParent<SpyComponent>(), rootSpy);
  leaf->SetActive(false);
  // Inactive entities are left out unless the argument is true.
  EXPECT_EQ(mid->GetComponentInChildren<SpyComponent>(), nullptr);
  EXPECT_EQ(mid->GetComponentInChildren<SpyComponent>(true), leafSpy);
  // The entity itself counts as well: the two are the root's spy and the one on the inactive leaf.
  EXPECT_EQ(root->GetComponentsInChildren<SpyComponent>(true).size(), 2u);
  EXPECT_EQ(scene.FindFirstActive<SpyComponent>(), rootSpy);
  rootSpy->SetEnabled(false);
  // No candidate is left, since the root's spy is disabled and the leaf is inactive.
  EXPECT_EQ(scene.FindFirstActive<SpyComponent>(), nullptr);
  EXPECT_EQ(root->transform().Find("mid/leaf"), &leaf->transform());
}

// The enabled lists by type behind FindAll and FindFirstActive: kept in
// creation order through disables, re-enables and deactivations, derived
// types in their base's list, pending destruction skipped, and the flags
// seen while a tree is being activated (its components are told one by one).
TEST_F(Lifecycle, EnabledListsFollowEnablingInCreationOrder) {
  struct Derived : SpyComponent {};
  // Returns the labels in list order and also checks that FindAll returns as many components as
  // Active at that moment.
  auto labels = [this] {
    Log out;
    for (SpyComponent* s : scene.Active<SpyComponent>()) out.push_back(s->label);
    EXPECT_EQ(scene.FindAll<SpyComponent>().size(), out.size());
    return out;
  };
  Entity* a = scene.CreateEntity("a");
  SpyComponent* first = Spy(a, "first");
  Entity* b = scene.CreateEntity("b");
  Spy(b, "second");
  auto* derived = b->AddComponent<Derived>();
  derived->label = "derived";
  Entity* c = scene.CreateEntity("c", &b->transform());
  Spy(c, "child");
  EXPECT_EQ(labels(), (Log{"first", "second", "derived", "child"}));
  EXPECT_EQ(scene.FindFirstActive<Derived>(), derived);

  first->SetEnabled(false);
  // Deactivating b also takes out its child entity c, so together with the disabled first
  // component the list becomes empty.
  b->SetActive(false);
  EXPECT_EQ(labels(), Log{});
  EXPECT_EQ(scene.FindFirstActive<Derived>(), nullptr);
  // Back on in another order: the lists keep creation order.
  b->SetActive(true);
  first->SetEnabled(true);
  EXPECT_EQ(labels(), (Log{"first", "second", "derived", "child"}));

  // Only the component is destroyed; its entity and the spy labelled second on it stay in place.
  scene.Destroy(derived);  // pending until the destruction pass: skipped at once
  EXPECT_EQ(labels(), (Log{"first", "second", "child"}));
  scene.RunDestructionPass();
  Entity* d = scene.CreateEntity("d");
  Spy(d, "later");
  EXPECT_EQ(labels(), (Log{"first", "second", "child", "later"}));

  // While a tree is activated, a search sees a sibling not yet told.
  struct Seeker : Component {
    void OnCreated() override { seen = scene().FindFirstActive<Derived>(); }
    Derived* seen = nullptr;
  };
  Entity* held = scene.CreateEntity("held");
  // Kept inactive until both components exist, so that activation reaches the seeker while its
  // sibling is still waiting for its own Created.
  held->SetActive(false);
  auto* seeker = held->AddComponent<Seeker>();
  auto* sibling = held->AddComponent<Derived>();
  held->SetActive(true);
  EXPECT_EQ(seeker->seen, sibling);
}

TEST_F(Lifecycle, ReparentingKeepsOrResetsWorldPlacement) {
  Entity* a = scene.CreateEntity("a");
  a->transform().SetLocalPosition({10, 0, 0});
  a->transform().SetLocalScale({2, 2, 2});
  Entity* b = scene.CreateEntity("b");
  b->transform().SetLocalPosition({12, 0, 0});
  b->transform().SetParent(&a->transform(), true);
  // World placement is kept: under a parent at 10 with scale 2, world x 12 becomes local (12 - 10)
  // / 2 = 1.
  EXPECT_NEAR(b->transform().localPosition().x, 1.0f, 1e-5f);
  EXPECT_NEAR(b->transform().position().x, 12.0f, 1e-5f);
  Entity* c = scene.CreateEntity("c");
  c->transform().SetLocalPosition({1, 0, 0});
  c->transform().SetParent(&a->transform(), false);
  // Here the local position is kept instead, so local x 1 ends up at 10 + 2 * 1 = 12 in the world.
  EXPECT_NEAR(c->transform().position().x, 12.0f, 1e-5f);
  EXPECT_FALSE(a->transform().SetParent(&c->transform())) << "a cycle is refused";
}

TEST_F(Lifecycle, SceneLoadKeepsOnlyMarkedRoots) {
  Entity* keep = scene.CreateEntity("keep");
  Entity* child = scene.CreateEntity("child", &keep->transform());
  Entity* drop = scene.CreateEntity("drop");
  // Marking a child protects the root above it: the reference checked below is to keep, not to the
  // child.
  scene.DontDestroyOnLoad(child);
  Ref<Entity> k(keep), d(drop);
  scene.UnloadForSceneLoad();
  EXPECT_TRUE(k);
  // The unmarked root is gone as soon as the unload returns, without waiting for the destruction
  // pass.
  EXPECT_FALSE(d);
  scene.RunDestructionPass();
}

// Components that change their own life from inside a notification: the
// state machine sends exactly the legal notifications whatever they do.
struct Meddler : SpyComponent {
  // Optional hooks, each called with the component itself; an empty one is skipped.
  std::function<void(Meddler&)> onCreated, onEnabled, onDisabled, onDestroyed;
  void OnCreated() override {
    // The base logs before the hook runs, so a notification appears ahead of those the hook
    // causes.
    SpyComponent::OnCreated();
    if (onCreated) onCreated(*this);
  }
  void OnEnabled() override {
    SpyComponent::OnEnabled();
    if (onEnabled) onEnabled(*this);
  }
  void OnDisabled() override {
    SpyComponent::OnDisabled();
    if (onDisabled) onDisabled(*this);
  }
  void OnDestroyed() override {
    SpyComponent::OnDestroyed();
    if (onDestroyed) onDestroyed(*this);
  }
};

TEST_F(Lifecycle, ReentrantChangesStillFollowTheLegalPath) {
  // Disabled is sent only to a component that was told Enabled, and Created and Destroyed come
  // once each. A component that disables itself in OnCreated therefore gets neither Enabled nor
  // Disabled, and one that re-enables itself while being destroyed gets no second Enabled.
  struct Case {
    const char* name;
    std::function<void(Entity&, Meddler&)> arrange;
    Log expected;
  } cases[] = {
      {"disables itself when created",
       [](Entity&, Meddler& m) { m.onCreated = [](Meddler& self) { self.SetEnabled(false); }; },
       {"m.Created", "m.Destroyed"}},
      {"disables itself when enabled",
       [](Entity&, Meddler& m) { m.onEnabled = [](Meddler& self) { self.SetEnabled(false); }; },
       {"m.Created", "m.Enabled", "m.Disabled", "m.Destroyed"}},
      {"deactivates its entity when enabled",
       [](Entity&, Meddler& m) {
         m.onEnabled = [](Meddler& self) { self.entity().SetActive(false); };
       },
       {"m.Created", "m.Enabled", "m.Disabled", "m.Destroyed"}},
      {"destroys its entity at once when enabled",
       [](Entity&, Meddler& m) {
         m.onEnabled = [](Meddler& self) { self.scene().DestroyImmediate(&self.entity()); };
       },
       {"m.Created", "m.Enabled", "m.Disabled", "m.Destroyed"}},
      {"re-enables itself when disabled by its destruction",
       [](Entity&, Meddler& m) { m.onDisabled = [](Meddler& self) { self.SetEnabled(true); }; },
       {"m.Created", "m.Enabled", "m.Disabled", "m.Destroyed"}},
  };
  for (const Case& c : cases) {
    log.clear();
    Entity* e = scene.CreateEntity("e");
    // Inactive until the label and hooks are set, because Created is sent on activation and would
    // otherwise miss them.
    e->SetActive(false);
    auto* m = e->AddComponent<Meddler>();
    m->label = "m";
    c.arrange(*e, *m);
    e->SetActive(true);
    // For the case that destroys its entity on enabling this is a second destruction, which must
    // add nothing to the log.
    scene.DestroyImmediate(e);
    scene.RunDestructionPass();
    EXPECT_EQ(log, c.expected) << c.name;
  }
}

TEST_F(Lifecycle, AComponentCannotBeAddedToAnEntityBeingDestroyed) {
  ScopedConsoleCapture capture;
  Entity* e = scene.CreateEntity("Doomed");
  e->SetActive(false);
  auto* m = e->AddComponent<Meddler>();
  m->label = "m";
  // Runs while the entity is being destroyed. AddComponent throws there, so the label is never
  // assigned, and the exception is caught and logged by the code that sends the notification.
  m->onDisabled = [](Meddler& self) { self.entity().AddComponent<SpyComponent>()->label = "late"; };
  e->SetActive(true);
  scene.DestroyImmediate(e);
  scene.RunDestructionPass();
  EXPECT_EQ(log, (Log{"m.Created", "m.Enabled", "m.Disabled", "m.Destroyed"}))
      << "the late component gets no notification at all";
  // Fatal on a mismatch, because the checks below index the second text.
  ASSERT_EQ(capture.texts().size(), 2u);  // the assertion's own line, then the guard's
  EXPECT_NE(capture.texts()[1].find("exception in OnDisabled of Doomed ("), std::string::npos);
  EXPECT_NE(capture.texts()[1].find("cannot add a component to \"Doomed\""), std::string::npos);
}

TEST_F(Lifecycle, AThrowingNotificationIsLoggedWithItsEntityAndTheOthersStillRun) {
  ScopedConsoleCapture capture;
  Entity* root = scene.CreateEntity("Root");
  Entity* child = scene.CreateEntity("Child", &root->transform());
  child->SetActive(false);
  auto* m = child->AddComponent<Meddler>();
  m->label = "thrower";
  m->onEnabled = [](Meddler&) { throw std::runtime_error("no luck"); };
  Spy(child, "next");
  child->SetActive(true);
  // The hook throws after the spy has logged Enabled, and the next component on the same entity
  // still gets both of its notifications.
  EXPECT_EQ(log, (Log{"thrower.Created", "thrower.Enabled", "next.Created", "next.Enabled"}));
  EXPECT_TRUE(m->IsActiveAndEnabled()) << "a failed OnEnabled still counts as enabled";
  ASSERT_EQ(capture.texts().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix,
  // including the entity's path from its root.
  EXPECT_EQ(capture.texts()[0].rfind("exception in OnEnabled of Root/Child (", 0), 0u)
      << capture.texts()[0];
  EXPECT_NE(capture.texts()[0].find("): no luck"), std::string::npos);
}

// A listener that fills its subscriptions when enabled; the scene clears them.
struct Listening : Component {
  // The list and its owner are borrowed and must be set before the first activation, since
  // OnEnabled dereferences both.
  CallbackList<>* list = nullptr;
  Object* listOwner = nullptr;
  int heard = 0;
  bool reenable = false;
  void OnEnabled() override {
    subscriptions().Add(*listOwner, *list, Callback<>::Bind<&Listening::Hear>(this));
  }
  void OnDisabled() override {
    // Firing from inside OnDisabled shows that the subscriptions are cleared before the
    // notification is sent; otherwise heard would go up.
    list->Fire();  // already unsubscribed: not heard
    if (reenable) {
      // Reset first so that the component re-enables itself only once and a later disable is
      // final.
      reenable = false;
      SetEnabled(true);
    }
  }
  void Hear() { ++heard; }
};

TEST_F(Lifecycle, SubscriptionsFollowTheEnabledLife) {
  Entity* owner = scene.CreateEntity("Owner");
  CallbackList<> list;
  Entity* e = scene.CreateEntity("Listener");
  e->SetActive(false);
  auto* l = e->AddComponent<Listening>();
  l->list = &list;
  l->listOwner = owner;
  e->SetActive(true);
  list.Fire();
  EXPECT_EQ(l->heard, 1);
  e->SetActive(false);
  list.Fire();
  EXPECT_EQ(l->heard, 1) << "cleared when disabled";
  EXPECT_EQ(list.size(), 0u);
  l->reenable = true;
  e->SetActive(true);
  // The nested enable subscribes again while the outer disable is still running, and the outer
  // call must not clear that new subscription when it finishes.
  l->SetEnabled(false);  // re-enables itself from OnDisabled
  EXPECT_EQ(list.size(), 1u) << "subscribed once, afresh";
  list.Fire();
  // One more than before: a leftover duplicate subscription would have made it 3.
  EXPECT_EQ(l->heard, 2);
  scene.DestroyImmediate(e);
  EXPECT_EQ(list.size(), 0u) << "cleared on the way to destruction";
}

}  // namespace
}  // namespace engine
