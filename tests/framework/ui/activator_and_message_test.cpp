/*
 * Checks two pieces of screen behaviour frame by frame: objects switched on and off by a bool
 * variable, and texts that float up and fade. The activator applies a write to its object lists at
 * once but refreshes the open screen a moment later, so tests run a frame before counting
 * refreshes. A message creates a child under its holder that moves on with each frame and is
 * finally removed, so tests read the holder's children to follow it.
 */
#include <gtest/gtest.h>

#include "framework/ui/bool_variable_activator.h"
#include "framework/ui/message.h"
#include "framework/ui/motion_settings.h"
#include "framework/ui/ui_behaviour.h"
#include "platform/ui/text.h"
#include "tests/framework/ui/screen_json.h"
#include "tests/framework/ui/ui_fixture.h"

namespace MIRN::Systems::UI::testing {
namespace {

using Core::ReactiveVariables::BoolVariable;

class Activator : public UiFixture {
 protected:
  Activator() {
    flag = assets.Create<BoolVariable>("HasBonus");
    show = State("Show");
    const char* children = R"(
      {"name": "On1", "transformType": "RectTransform"},
      {"name": "On2", "transformType": "RectTransform"},
      {"name": "Off", "transformType": "RectTransform"},
      {"name": "Switch", "transformType": "RectTransform", "components": [
        {"type": "BoolVariableActivator", "_variable": "HasBonus",
         "_activeObjects": ["Canvas/Bonus/Content/On1", "Canvas/Bonus/Content/On2"],
         "_inactiveObjects": ["Canvas/Bonus/Content/Off"]}]})";
    roots = Load(CanvasJson({TestScreen("Bonus", {"Show"}).ContentChildren(children)}));
    system->onStateChanged.Add({nullptr, &refreshes, [this](UIState*) { ++refreshes; }});
    Frames(1);  // the refresh asked for when enabled finds the screen closed
  }
  bool Active(const char* name) {
    return roots[0]->transform().Find(std::string("Bonus/Content/") + name)->entity().activeSelf();
  }

  BoolVariable* flag;
  UIState* show;
  std::vector<engine::Entity*> roots;
  int refreshes = 0;
};

TEST_F(Activator, ListsFollowEveryWriteAndTheOpenScreenIsRefreshedShortlyAfter) {
  EXPECT_FALSE(Active("On1") || Active("On2"));
  EXPECT_TRUE(Active("Off"));
  show->Activate();
  // Forgets whatever opening the screen counted, so the next checks see only refreshes caused by
  // writes to the flag.
  refreshes = 0;
  flag->SetValue(true);
  EXPECT_TRUE(Active("On1") && Active("On2"));
  EXPECT_FALSE(Active("Off"));
  EXPECT_EQ(refreshes, 0);
  Frames(1);  // 0.01 s later, the screen's state is asked for again
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(system->CurrentState.get(), show);
  flag->SetValue(true);  // the same value: applied and refreshed again
  Frames(1);
  EXPECT_EQ(refreshes, 2);
}

TEST_F(Activator, AClosedScreenIsNotRefreshed) {
  flag->SetValue(true);
  Frames(2);
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Activator, WithoutAnEnclosingScreenItIsAContentErrorAndWarnsOnceAtRunTime) {
  std::string json = R"({"assets": [{"type": "BoolVariable", "name": "F"}],
      "scene": [{"name": "Loose", "components": [{"type": "BoolVariableActivator", "_variable": "F"}]}]})";
  EXPECT_EQ(
      Check(json),
      (std::vector<std::string>{
          "Loose: BoolVariableActivator needs a screen (UIBehaviour) on its entity or above"}));
  engine::Entity* e = engine.scene().CreateEntity("Loose");
  // The entity stays inactive until _variable is set, so the component is not enabled while it has
  // no variable to follow.
  e->SetActive(false);
  e->AddComponent<Utility::BoolVariableActivator>()->_variable = flag;
  e->SetActive(true);
  flag->SetValue(false);
  Frames(2);
  // Enabling asks for a refresh and so does the write, yet the missing screen is reported a single
  // time.
  EXPECT_EQ(Warnings().size(), 1u);
}

// Floating messages ---------------------------------------------------------------

class Messages : public UiFixture {
 protected:
  Messages() {
    engine.clock().SetStep(engine::SecondsToTicks(0.25));
    auto roots = Load(R"({
      "templates": [{"name": "Floating", "transformType": "RectTransform",
                     "components": [{"type": "Text", "color": {"r": 0.2, "g": 0.4, "b": 0.6, "a": 1}}]}],
      "scene": [{"name": "Canvas", "transformType": "RectTransform", "components": [{"type": "Canvas"}],
        "children": [{"name": "Messages", "transformType": "RectTransform",
          "components": [{"type": "Message", "textPrefab": "Floating", "movingSize": 100,
                          "direction": {"x": 0, "y": 1, "z": 0}, "startAlpha": 1, "endAlpha": 0}]}]}]})");
    holder = &roots[0]->transform().Find("Messages")->entity();
    Frames(1);  // frames of 0.25 s from here on
  }
  // Gives the message text at position i, or null once there is no such child, which is how tests
  // see that a text was removed. Rise needs the child to exist.
  engine::Entity* Copy(size_t i) {
    auto& children = holder->transform().children();
    return i < children.size() ? &children[i]->entity() : nullptr;
  }
  float Rise(size_t i) {
    return Copy(i)->transform().position().y - holder->transform().position().y;
  }

  engine::Entity* holder;
};

TEST_F(Messages, ATextDriftsLinearlyStaysOneFrameAtItsEndAndIsThenRemoved) {
  Message::Instance()->ShowMessage("+5 coins", 1);
  EXPECT_EQ(console.texts().back(), ": +5 coins");
  auto* text = Copy(0)->GetComponent<engine::ui::Text>();
  EXPECT_EQ(text->text(), "+5 coins");
  // At 0.25 s a frame, a one-second message covers a quarter of its 100 units each time. The first
  // step is taken inside ShowMessage, so the rise is 25 before a frame has run; the second 100 is
  // the extra frame at the end.
  float expected[] = {25, 50, 75, 100, 100};
  for (float rise : expected) {
    EXPECT_NEAR(Rise(0), rise, 1e-3f);
    if (rise == 50) {
      // Halfway up, alpha is halfway from 1 to 0, while the authored colour is kept.
      EXPECT_NEAR(text->alpha(), 0.5f, 1e-6f);
      EXPECT_FLOAT_EQ(text->color().b, 0.6f);
    }
    Frames(1);
  }
  EXPECT_EQ(Copy(0), nullptr);
}

TEST_F(Messages, WithReducedMotionATextFadesWhereItAppearedWithoutRising) {
  MotionSettings motion;
  motion.SetReduced(true);
  engine.scene().SetService(&motion);
  Message::Instance()->ShowMessage("+5 coins", 1);
  auto* text = Copy(0)->GetComponent<engine::ui::Text>();
  // Alpha is 0.75 after ShowMessage and reaches 0 after three frames. The fourth is the extra
  // frame at the end, so the text still exists when its alpha is read below; a fifth would remove
  // it.
  for (int frame = 0; frame < 4; ++frame) {
    EXPECT_EQ(Rise(0), 0.0f) << frame;
    Frames(1);
  }
  EXPECT_NEAR(text->alpha(), 0.0f, 1e-6f) << "it still fades out";
  // The scene holds a pointer to the local settings, so it must let go before they are destroyed.
  engine.scene().SetService<MotionSettings>(nullptr);
}

TEST_F(Messages, TwoMessagesFloatIndependentlyAndAZeroDurationEndsAtOnce) {
  Message::Instance()->ShowMessage("a", 1);
  Message::Instance()->ShowMessage("b", 0);
  // Message a takes its first quarter step, while b, with no time to spend, is put straight at the
  // end of its path.
  EXPECT_NEAR(Rise(0), 25, 1e-3f);
  EXPECT_NEAR(Rise(1), 100, 1e-3f);
  EXPECT_EQ(Copy(1)->GetComponent<engine::ui::Text>()->alpha(), 0);
  Frames(1);
  // The next frame removes b alone, so child 0 is still a.
  EXPECT_EQ(holder->transform().childCount(), 1u);
  EXPECT_NEAR(Rise(0), 50, 1e-3f);
}

}  // namespace
}  // namespace MIRN::Systems::UI::testing
