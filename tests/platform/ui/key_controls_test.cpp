// Keys playing the UI: in play they hold and slide one more finger (the
// virtual finger's pointer id) over the play area, in a menu they move a
// focus between the buttons that a tap could reach and tap the focused one.
#include "platform/ui/key_controls.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/ui_event_system.h"
#include "tests/platform/ui/ui_fixture.h"

namespace engine::ui {
namespace {

// The game's play area: records what the pointer does on it.
struct PlayArea : Component, IPointerDownHandler, IPointerUpHandler, IDragHandler {
  std::vector<std::string> log;
  void Note(const char* what, const PointerEventData& e) {
    log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(e.position.x)) + " " +
                  std::to_string(static_cast<int>(e.position.y)) + " id " +
                  std::to_string(e.pointerId));
  }
  void OnPointerDown(PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(PointerEventData& e) override { Note("up", e); }
  void OnDrag(PointerEventData& e) override { Note("drag", e); }
};

using Key = ControlKey;

// A 1080 x 1920 screen at one pixel per unit: a play area over all of it,
// and a menu (a backdrop over everything, with two buttons) that can be
// shown over it. A button on the play area is under the backdrop then.
class KeyControlsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    events = scene.CreateEntity("EventSystem")->AddComponent<UiEventSystem>();
    canvas = MakeCanvas();
    Entity* area = Ui("Play", canvas);
    Rt(area).SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    area->AddComponent<Image>();
    play = area->AddComponent<PlayArea>();
    pause = MakeButton("Pause", area, {400, 850}, {240, 120});
    menu = Ui("Menu", canvas);
    Rt(menu).SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    menu->AddComponent<Image>();  // the backdrop: takes hits, drags nothing
    big = MakeButton("Continue", menu, {0, -400}, {520, 170});
    small = MakeButton("Buy", menu, {300, 0}, {230, 110});
    other = MakeButton("Other", menu, {-300, 0}, {230, 110});
    menu->SetActive(false);
    keys.emplace(*events);
  }

  Button* MakeButton(const std::string& name, Entity* parent, Vec2 centre, Vec2 size) {
    Entity* e = Box(name, parent, centre, size);
    e->AddComponent<Image>();
    auto* b = e->AddComponent<Button>();
    b->onClick.AddListener({nullptr, b, [this, b] { clicks.push_back(b->entity().name()); }});
    return b;
  }

  UiEventSystem* events = nullptr;
  Entity* canvas = nullptr;
  PlayArea* play = nullptr;
  Button* pause = nullptr;
  Entity* menu = nullptr;
  Button *big = nullptr, *small = nullptr, *other = nullptr;
  std::vector<std::string> clicks;
  std::optional<KeyControls> keys;
};

TEST_F(KeyControlsTest, InPlayHeldKeysPressAndSlideTheVirtualFingerAndLetGoLiftsIt) {
  ASSERT_TRUE(keys->InPlay());
  keys->KeyDown(Key::Right);  // steering before running moves nothing
  keys->Frame(0.5f);
  keys->KeyDown(Key::Action);
  keys->Frame(0.25f);  // 0.4 screen heights a second: 192 pixels
  keys->KeyDown(Key::Left);
  keys->Frame(0.25f);  // both: no way
  keys->KeyUp(Key::Right);
  keys->KeyDown(Key::Up);
  keys->KeyUp(Key::Action);  // Up still holds it
  keys->Frame(0.25f);
  keys->KeyUp(Key::Up);
  EXPECT_FALSE(keys->finger().down());
  EXPECT_EQ(play->log, (std::vector<std::string>{"down 540 614 id 90", "drag 732 614 id 90",
                                                 "drag 540 614 id 90", "up 540 614 id 90"}));
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(keys->navigator().frameShown()) << "no focus in play";
}

TEST_F(KeyControlsTest, TheFingerStaysOnTheScreenAndReleaseAllLiftsIt) {
  keys->KeyDown(Key::Up);
  keys->KeyDown(Key::Right);
  keys->Frame(10);
  EXPECT_EQ(keys->finger().position().x, 1079);
  keys->ReleaseAll();
  EXPECT_FALSE(keys->finger().down());
  EXPECT_FALSE(keys->held(Key::Up));
  EXPECT_EQ(play->log.back(), "up 1079 614 id 90");
}

TEST_F(KeyControlsTest, InAMenuArrowsMoveTheFocusAndActionTapsTheFocusedButton) {
  menu->SetActive(true);
  ASSERT_FALSE(keys->InPlay());
  // The pause button is under the backdrop: a tap could not reach it.
  EXPECT_FALSE(keys->navigator().CanFocus(*pause));
  EXPECT_EQ(keys->navigator().Focusable(), (std::vector<Button*>{big, small, other}));

  keys->KeyDown(Key::Down);  // the first key shows the default: the largest
  EXPECT_EQ(keys->navigator().focused(), big);
  EXPECT_TRUE(keys->navigator().frameShown());
  keys->KeyUp(Key::Down);
  keys->KeyDown(Key::Up);  // nearer along, and as far across as the other
  keys->KeyUp(Key::Up);
  EXPECT_EQ(keys->navigator().focused(), small);
  keys->KeyDown(Key::Right);  // nothing that way: stays
  keys->KeyUp(Key::Right);
  EXPECT_EQ(keys->navigator().focused(), small);
  keys->KeyDown(Key::Left);
  keys->KeyUp(Key::Left);
  EXPECT_EQ(keys->navigator().focused(), other);
  keys->KeyDown(Key::Action);
  keys->KeyUp(Key::Action);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Other"}));
  EXPECT_TRUE(play->log.empty()) << "the tap went to the button";
  EXPECT_FALSE(keys->finger().down());

  // The frame is four bars under the focused button, hit by nothing.
  ASSERT_FALSE(other->entity().transform().children().empty());
  Entity* frame = &other->entity().transform().children().back()->entity();
  EXPECT_EQ(frame->name(), "FocusFrame");
  EXPECT_EQ(frame->transform().children().size(), 4u);
  EXPECT_EQ(events->Raycast(*keys->navigator().FocusedCentre()).entity(), &other->entity());

  // The mouse is used: the frame goes until a key is pressed again.
  keys->PointerUsed();
  keys->Frame(1.0f / 60);
  EXPECT_FALSE(keys->navigator().frameShown());
  keys->KeyDown(Key::Down);
  keys->KeyUp(Key::Down);
  EXPECT_TRUE(keys->navigator().frameShown());

  // The menu closes: play again, and the frame goes.
  menu->SetActive(false);
  keys->Frame(1.0f / 60);
  EXPECT_TRUE(keys->InPlay());
  EXPECT_FALSE(keys->navigator().frameShown());
}

TEST_F(KeyControlsTest, AnArrowHeldInAMenuMovesTheFocusAgainAfterAMoment) {
  menu->SetActive(true);
  keys->KeyDown(Key::Up);  // shows the default
  keys->Frame(0.3f);
  EXPECT_EQ(keys->navigator().focused(), big);
  keys->Frame(0.15f);  // held past the delay: up once more
  EXPECT_EQ(keys->navigator().focused(), small);
  keys->KeyUp(Key::Up);
  keys->KeyDown(Key::Down);
  keys->KeyUp(Key::Down);
  keys->Frame(5);  // let go: no repeat
  EXPECT_EQ(keys->navigator().focused(), big);
  keys->KeyDown(Key::Up);
  keys->Frame(std::numeric_limits<float>::infinity());  // no endless repeat
  EXPECT_EQ(keys->navigator().focused(), small);
}

TEST_F(KeyControlsTest, AFocusThatCanNoLongerBeTakenFallsBackToTheDefault) {
  menu->SetActive(true);
  keys->KeyDown(Key::Up);
  keys->KeyUp(Key::Up);
  keys->KeyDown(Key::Up);
  keys->KeyUp(Key::Up);
  ASSERT_NE(keys->navigator().focused(), big);
  keys->navigator().focused()->SetInteractable(false);
  keys->Frame(1.0f / 60);
  EXPECT_EQ(keys->navigator().focused(), big);
  // Until a key moves it, the focus follows the default as the screen changes.
  big->SetInteractable(false);
  keys->Frame(1.0f / 60);
  ASSERT_NE(keys->navigator().focused(), nullptr);
  EXPECT_NE(keys->navigator().focused(), big);
}

}  // namespace
}  // namespace engine::ui
