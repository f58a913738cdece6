/*
 * Drives screens through state changes one frame at a time and compares position, scale, alpha and
 * hit-catching with worked-out values. Activating a state goes through the fixture's UI system to
 * the screens, which open or close at once in logic but animate over the following frames. So the
 * tests create their states first, build a canvas whose JSON names them, and run one frame to let
 * closed screens park. After that they alternate activations with exact frame counts. The traced
 * sequence and the screens' callbacks show the order in which things happen.
 */
#include "framework/ui/ui_behaviour.h"

#include <gtest/gtest.h>

#include "framework/ui/tween_animation.h"
#include "framework/ui/ui_animateable.h"
#include "framework/ui/ui_behaviour_component.h"
#include "framework/ui/ui_menu_behaviour_fader.h"
#include "platform/core/trace.h"
#include "platform/ui/image.h"
#include "tests/framework/ui/screen_json.h"
#include "tests/framework/ui/ui_fixture.h"

namespace MIRN::Systems::UI::testing {
namespace {

using engine::Vec3;
using engine::ui::GroupFader;

constexpr int kHalf = 15;  // frames: half of a 0.5 s transition
// The fixture's clock ticks 1/60 s, so 0.5 s is 30 ticks.
constexpr int kFull = 30;

class Screens : public UiFixture {
 protected:
  // Fills `roots`, which the lookups below read, so it must run before them. `extra` is JSON for
  // entities placed beside the screens under the canvas, reachable by bare name.
  void Build(const std::vector<TestScreen>& screens, const std::string& extra = "") {
    roots = Load(CanvasJson(screens, extra));
  }
  // Paths start below the canvas, the first root, as in "Dim/Shade". A missing path gives null,
  // which the helpers below dereference, so they need names that exist.
  engine::Entity* Find(const std::string& path) {
    auto* t = roots.at(0)->transform().Find(path);
    return t ? &t->entity() : nullptr;
  }
  UIBehaviour* Screen(const std::string& name) { return Find(name)->GetComponent<UIBehaviour>(); }
  Vec3 ContentAt(const std::string& screen) {
    return Find(screen + "/Content")->transform().localPosition();
  }
  Vec3 ContentScale(const std::string& screen) {
    return Find(screen + "/Content")->transform().localScale();
  }
  // The fade acts on the whole screen entity, while movement and scale act on its Content child.
  float Alpha(const std::string& screen) {
    return Find(screen)->GetComponent<GroupFader>()->alpha();
  }

  std::vector<engine::Entity*> roots;
};

// The tolerance of 0.05 units absorbs float rounding on offsets in the thousands without hiding a
// position that is one frame off.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 0.05f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.05f) << what;
  EXPECT_NEAR(actual.z, expected.z, 0.05f) << what;
}

// Movement is linear: FromLeft opens from -4096 to 0 and is at -2048 after 15 of 30 frames.
// Closing continues in the same direction, reaching 2048 half-way, and only the last frame puts
// the content back at -4096.
TEST_F(Screens, EveryTransitionMovesFadesAndScalesAsItsTableSays) {
  struct Case {
    const char* transition;
    Vec3 parked;    // where a closed screen's content waits
    Vec3 openMid;   // content half-way through opening
    Vec3 closeMid;  // content half-way through closing
    // Dissolve's 0.25 is OutQuad at half time: 1 - (1 - 0.5)^2 = 0.75 of the way from 1 down to 0.
    float closeAlphaMid;
  } cases[] = {
      {"FromLeft", {-4096, 0, 0}, {-2048, 0, 0}, {2048, 0, 0}, 1},
      {"FromRight", {4096, 0, 0}, {2048, 0, 0}, {-2048, 0, 0}, 1},
      {"FromBottom", {0, -1921, 0}, {0, -960.5f, 0}, {0, 960.5f, 0}, 1},
      {"FromTop", {0, 1921, 0}, {0, 960.5f, 0}, {0, -960.5f, 0}, 1},
      {"Dissolve", {-2048, 0, 0}, {-1024, 0, 0}, {1024, 0, 0}, 0.25f},  // OutQuad fade-out
      {"Scale", {-2048, 0, 0}, {-1024, 0, 0}, {1024, 0, 0}, 1},
      {"Fade", {-2048, 0, 0}, {0, 0, 0}, {-2048, 0, 0}, 1},  // content jumps, alpha fades in
  };
  std::vector<TestScreen> screens;
  // Each screen listens to one state of its own, so opening one leaves the other six parked.
  for (auto& c : cases)
    screens.emplace_back(c.transition, std::vector<std::string>{std::string("Show") + c.transition},
                         c.transition);
  for (auto& c : cases) State(std::string("Show") + c.transition);
  // No screen lists this state, so activating it closes whichever one is open.
  UIState* none = State("None");
  Build(screens);
  Frames(1);  // first frame: closed screens park their content

  for (auto& c : cases) {
    SCOPED_TRACE(c.transition);
    std::string s = c.transition;
    bool scales = s == "Scale", fades = s == "Fade";
    ExpectNear(ContentAt(s), c.parked, "parked after the first frame");
    EXPECT_EQ(Alpha(s), 0);                    // as authored until it first closes
    for (int round = 0; round < 2; ++round) {  // the second opening starts from scale 0
      assets.Find<UIState>("Show" + s)->Activate();
      // No frame has run since the activation, so this sees only what opening does immediately:
      // Fade puts its content in place, the others have not moved yet.
      ExpectNear(ContentAt(s), fades ? Vec3{} : c.parked, "opening starts");
      Frames(kHalf);
      ExpectNear(ContentAt(s), c.openMid, "half open");
      EXPECT_NEAR(Alpha(s), 0.5f, 1e-4f);
      // The content's scale drops to 0 only when a close finishes, so the first opening has no
      // growth from 0 to measure.
      if (scales && round == 1) {
        EXPECT_NEAR(ContentScale(s).x, 0.5f, 1e-4f);
      }
      Frames(kFull - kHalf);
      ExpectNear(ContentAt(s), {}, "open");
      EXPECT_EQ(Alpha(s), 1);
      EXPECT_EQ(ContentScale(s), (Vec3{1, 1, 1}));

      none->Activate();
      ExpectNear(ContentAt(s), fades ? c.parked : Vec3{}, "closing starts");
      Frames(kHalf);
      ExpectNear(ContentAt(s), c.closeMid, "half closed");
      EXPECT_NEAR(Alpha(s), c.closeAlphaMid, 1e-4f);
      if (scales) {
        EXPECT_NEAR(ContentScale(s).x, 0.5f, 1e-4f);
      }
      // This is frame 29 of 30. The bound of -1 exempts Fade and Dissolve from the check; the
      // others must still be opaque one frame before the end.
      Frames(kFull - kHalf - 1);
      EXPECT_GT(Alpha(s), fades || s == "Dissolve" ? -1.f : 0.99f);  // reset only at T
      // The 30th frame does all the resets together: parking place, alpha 0 and, for Scale alone,
      // scale 0.
      Frames(1);
      ExpectNear(ContentAt(s), c.parked, "closed: back at its parking place");
      EXPECT_EQ(Alpha(s), 0);
      EXPECT_EQ(ContentScale(s).x, scales ? 0 : 1);
    }
  }
}

TEST_F(Screens, OpenCloseDecisionFollowsListedStatesAndIgnoresUnlistedPopUps) {
  UIState* a = State("A");
  UIState* b = State("B");
  UIState* other = State("Other");
  UIState* popup = State("Popup", true);
  Build({TestScreen("Shop", {"A", "B"})});
  UIBehaviour* shop = Screen("Shop");
  int opened = 0, closed = 0;
  shop->onOpen.Add({nullptr, &opened, [&] { ++opened; }});
  shop->onClose.Add({nullptr, &closed, [&] { ++closed; }});
  std::vector<std::string> trace;
  // Trace lines look like "[frame 0] ui state A"; skipping two characters from the bracket drops
  // the frame number. The sink refers to the local `trace`, so it has to be removed before the
  // test ends.
  engine::Trace::SetSink(
      [&](std::string_view l) { trace.emplace_back(l.substr(l.find(']') + 2)); });
  Frames(1);

  a->Activate();
  a->Activate();  // the same listed state again: already open
  b->Activate();  // another listed state: nothing happens, the first one stays
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(shop->currentActiveState.get(), a);
  popup->Activate();  // an unlisted pop-up is drawn over the open screen
  EXPECT_TRUE(shop->IsOpen());
  other->Activate();  // the pop-up's memory brings "B" back: still open
  EXPECT_TRUE(shop->IsOpen());
  // The first request for Other was spent on returning to B and cleared the memory, so this second
  // one goes through and closes the screen.
  other->Activate();
  EXPECT_FALSE(shop->IsOpen());
  EXPECT_EQ(shop->currentActiveState.get(), nullptr);
  popup->Activate();  // and an unlisted pop-up leaves a closed screen closed
  EXPECT_FALSE(shop->IsOpen());
  EXPECT_EQ(closed, 1);
  engine::Trace::SetSink(nullptr);
  // A state is traced before the screen reacts to it, and also when no screen reacts. The second
  // "ui state B" is the return from the pop-up, which is why Other appears once although it was
  // requested twice.
  EXPECT_EQ(trace,
            (std::vector<std::string>{"ui state A", "screen Shop opened", "ui state A",
                                      "ui state B", "ui state Popup", "ui state B",
                                      "ui state Other", "screen Shop closed", "ui state Popup"}));
}

TEST_F(Screens, AScreenThatStartsOpenIsLeftAsAuthoredAndADisabledOneKeepsItsCondition) {
  UIState* away = State("Away");
  // Never activated: the screen only needs it to exist for its list, and counts as open without
  // it.
  State("Here");
  Build({TestScreen("Start", {"Here"}).StartOpen()});
  Frames(1);
  ExpectNear(ContentAt("Start"), {}, "authored place");
  Screen("Start")->SetEnabled(false);
  away->Activate();
  EXPECT_TRUE(Screen("Start")->IsOpen());
  Screen("Start")->SetEnabled(true);
  // Activating the current state notifies again, so the enabled screen now hears what it missed
  // while disabled.
  away->Activate();
  EXPECT_FALSE(Screen("Start")->IsOpen());
}

TEST_F(Screens, AnimateablesPopInOneAfterAnotherAndRestartTheirFlourish) {
  UIState* show = State("Show");
  std::string items;
  for (int i = 0; i < 5; ++i) {
    // Only Item0 carries a second animation, the flourish that must wait until its pop-in is over.
    items += std::string(i ? "," : "") + R"({"name": "Item)" + std::to_string(i) +
             R"(", "transformType": "RectTransform", "components": [{"type": "UIAnimateable"})" +
             (i == 0 ? R"(, {"type": "TweenAnimation", "animationType": "LocalMove",
                          "endValue": {"x": 0, "y": 10, "z": 0}, "duration": 1})"
                     : "") +
             "]}";
  }
  Build({TestScreen("List", {"Show"}).ContentChildren(items)});
  Frames(1);
  show->Activate();
  auto scale = [&](int i) {
    return Find("List/Content/Item" + std::to_string(i))->transform().localScale().x;
  };
  auto* flourish = Find("List/Content/Item0")->GetComponent<TweenAnimation>();
  // Item i grows from 0 to 1 over 0.5 s starting 0.025 * i s after the opening.
  for (int frame : {0, 1, 3, 15, 29, 30, 36}) {
    SCOPED_TRACE(frame);
    // The opening happened at frame count 1, so this runs until the count is `frame` + 1. For 15
    // after 3 the count is 4, and 15 - 4 + 1 = 12 frames bring it to 16.
    Frames(frame - static_cast<int>(engine.clock().frameCount()) + 1);
    double t = frame / 60.0;
    // Item 4 starts at 0.1 s: at frame 3 it is clamped to 0, at frame 15 it is (0.25 - 0.1) / 0.5
    // = 0.3, and at frame 36 it has just reached 1.
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(scale(i), std::clamp((t - 0.025 * i) / 0.5, 0.0, 1.0), 1e-4) << "item " << i;
    // Item0 is full-sized at frame 30. The flourish lasts 1 s, so it is still running at frame 36.
    EXPECT_EQ(flourish->IsPlaying(), frame >= 30);
  }
}

TEST_F(Screens, AddOnsHearOpenAndCloseAndTheFaderDimsItsImage) {
  UIState* show = State("Show");
  UIState* hide = State("Hide");
  Build({TestScreen("Dim", {"Show"})
             .ScreenChildren(R"(, {"name": "Shade", "transformType": "RectTransform",
              "components": [{"type": "UIBehaviour_Fader"},
                             {"type": "Image", "raycastTarget": false,
                              "color": {"r": 0, "g": 0, "b": 0, "a": 0}}]})")});
  auto* fader = Find("Dim/Shade")->GetComponent<UIBehaviour_Fader>();
  auto* image = Find("Dim/Shade")->GetComponent<engine::ui::Image>();
  Frames(1);
  show->Activate();
  // Both flags change during the activation itself, before any frame runs; only the alpha takes
  // time.
  EXPECT_TRUE(fader->isActive);
  EXPECT_TRUE(image->raycastTarget());
  Frames(20);  // 0.33 s
  EXPECT_FLOAT_EQ(image->alpha(), 0.5f);
  hide->Activate();
  EXPECT_FALSE(fader->isActive);
  EXPECT_FALSE(image->raycastTarget());  // at once
  Frames(20);
  EXPECT_FLOAT_EQ(image->alpha(), 0);
}

TEST_F(Screens, BackdropDarkensWhileOpenAndLetsHitsThroughOnlyAfterFadingOut) {
  UIState* show = State("Show");
  UIState* hide = State("Hide");
  State("Elsewhere");
  const char* backdrop = R"(, {"name": "Backdrop", "transformType": "RectTransform",
      "components": [{"type": "Image", "raycastTarget": false, "color": {"r": 0, "g": 0, "b": 0, "a": 0}},
                     {"type": "UIMenuBehaviourFader", "_darkAlpha": 0.8}]})";
  const char* stray = R"({"name": "Stray", "transformType": "RectTransform",
      "components": [{"type": "Image", "raycastTarget": false},
                     {"type": "UIMenuBehaviourFader", "_overrideBehaviour": true,
                      "_overridenBehaviour": "Canvas/Menu:UIBehaviour"}]})";
  // Stray sits outside both screens and names Menu. Near stays closed throughout, so following it
  // would leave Stray's image not catching hits.
  Build({TestScreen("Menu", {"Show"}).ScreenChildren(backdrop), TestScreen("Near", {"Elsewhere"})},
        stray);
  auto* image = Find("Menu/Backdrop")->GetComponent<engine::ui::Image>();
  auto* strayImage = Find("Stray")->GetComponent<engine::ui::Image>();
  Frames(1);
  show->Activate();
  EXPECT_TRUE(image->raycastTarget());
  EXPECT_TRUE(strayImage->raycastTarget());  // follows the screen it names
  Frames(20);
  EXPECT_FLOAT_EQ(image->alpha(), 0.8f);
  hide->Activate();
  // The fade-out lasts 20 frames, so this stops one short of its end.
  Frames(19);
  EXPECT_TRUE(image->raycastTarget());  // still catching hits while it fades
  Frames(1);
  EXPECT_FALSE(image->raycastTarget());
  EXPECT_FLOAT_EQ(image->alpha(), 0);
  // Reopening during a fade-out keeps the backdrop catching hits.
  show->Activate();
  Frames(20);
  hide->Activate();
  Frames(5);
  show->Activate();
  // The interrupted fade-out would have ended 15 frames after the reopening. Running 30 shows that
  // its ending no longer switches hits off.
  Frames(30);
  EXPECT_TRUE(image->raycastTarget());
  EXPECT_FLOAT_EQ(image->alpha(), 0.8f);
}

TEST_F(Screens, AScreenWithoutContentIsAContentErrorAndAtRunTimeWarnsOnce) {
  std::string json = CanvasJson({TestScreen("Bare", {"UIStateX"}).WithoutContent()});
  // Goes in right after the opening brace, hence the trailing comma. Check loads into a database
  // of its own, so the JSON must bring the system and state that the fixture otherwise supplies.
  json.insert(1, R"("assets": [{"type": "UISystem", "name": "UI"},
      {"type": "UIState", "name": "UIStateX", "_system": "UI"}],)");
  auto problems = Check(json);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0],
            "Canvas/Bare: a screen needs a direct child named \"Content\" (what it moves)");

  UIState* show = State("Show");
  UIState* hide = State("Hide");
  // Load does not validate, so the same mistake can be followed at run time: the screen still
  // fades, and six transitions give a single warning.
  Build({TestScreen("Bare", {"Show"}).WithoutContent()});
  Frames(1);
  for (int i = 0; i < 3; ++i) {
    show->Activate();
    Frames(30);
    hide->Activate();
    Frames(30);
  }
  EXPECT_EQ(Alpha("Bare"), 0);
  EXPECT_EQ(Warnings().size(), 1u);
}

}  // namespace
}  // namespace MIRN::Systems::UI::testing
