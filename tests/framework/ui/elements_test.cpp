/*
 * Exercises the small screen elements: texts that show a variable, buttons that raise an event or
 * switch the state, a radial image and the splitting of text into lines. Each test loads a canvas
 * with one child from JSON, changes a variable, clicks or resizes, and then reads the widget back.
 * Variables, events and states are created as assets before the load, since the JSON refers to
 * them by name. Several tests depend on whether a frame has run between two steps, because the
 * displays differ in when they first write their text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/events.h"
#include "framework/ui/event_button.h"
#include "framework/ui/radial_image.h"
#include "framework/ui/tween_animation.h"
#include "framework/ui/ui_state_button.h"
#include "framework/ui/ui_text_extensions.h"
#include "framework/ui/variable_displays.h"
#include "platform/core/culture.h"
#include "platform/ui/basic_text.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"
#include "tests/framework/ui/ui_fixture.h"

namespace MIRN::Systems::UI::testing {
namespace {

using Core::ReactiveVariables::FloatVariable;
using Core::ReactiveVariables::IntVariable;
using engine::ui::Text;
using engine::ui::WorldText;

class Displays : public UiFixture {
 protected:
  // The variables must exist before Display loads its JSON, which refers to them as "Coins" and
  // "Speed".
  Displays() {
    coins = assets.Create<IntVariable>("Coins");
    speed = assets.Create<FloatVariable>("Speed");
  }
  // One display on an entity "D" of a canvas, with its text widget.
  engine::Entity* Display(const std::string& component, const std::string& widget = "Text") {
    // A WorldText sits on a plain transform, so the key that asks for a RectTransform is left out
    // for it.
    std::string transform = widget == "WorldText" ? "" : R"("transformType": "RectTransform", )";
    // The component string is pasted in after the widget and may hold several components separated
    // by commas, as the animation test does. The widget starts with the text "authored", which
    // shows later whether a display has written anything yet.
    auto roots = Load(R"({"scene": [{"name": "Canvas", "transformType": "RectTransform",
        "components": [{"type": "Canvas"}], "children": [{"name": "D", )" +
                      transform + R"("components": [{"type": ")" + widget +
                      R"(", "text": "authored"}, )" + component + "]}]}]}");
    return &roots[0]->transform().Find("D")->entity();
  }
  // Looks for a Text first and otherwise expects a WorldText, so the entity must carry one of the
  // two.
  static std::string TextOf(engine::Entity* e) {
    if (auto* t = e->GetComponent<Text>()) return t->text();
    return e->GetComponent<WorldText>()->text();
  }

  IntVariable* coins;
  FloatVariable* speed;
};

// The int display puts its context straight before the number, giving "x12", while the UIText
// float display adds a space, giving "Speed 1.5". The Text float display treats its context as a
// format string, where doubled braces stand for single ones. Floats show at most seven significant
// digits, so 3.14159265 becomes "3.141593" and 1e7 switches to the exponent form "1E+07".
TEST_F(Displays, TextsFollowTheirVariableInTheirOwnForm) {
  struct Case {
    const char* component;
    const char* widget;
    float floatValue;
    int intValue;
    const char* expected;
  } cases[] = {
      {R"({"type": "UIText_IntVariableDisplay", "_variable": "Coins", "_context": "x"})", "Text", 0,
       12, "x12"},
      {R"({"type": "UIText_IntVariableDisplay", "_variable": "Coins"})", "Text", 0, -7, "-7"},
      {R"({"type": "UIText_FloatVariableDisplay", "_variable": "Speed", "_context": "Speed"})",
       "Text", 1.5f, 0, "Speed 1.5"},
      {R"({"type": "UIText_FloatVariableDisplay", "_variable": "Speed"})", "Text", 3.14159265f, 0,
       "3.141593"},
      {R"({"type": "UIText_FloatVariableDisplay", "_variable": "Speed"})", "Text", 1e7f, 0,
       "1E+07"},
      {R"({"type": "UIText_FloatVariableDisplay", "_variable": "Speed"})", "Text", 0.1f, 0, "0.1"},
      {R"({"type": "Text_FloatVariableDisplay", "_variable": "Speed", "_context": "{0:0.00} m"})",
       "WorldText", 2, 0, "2.00 m"},
      {R"({"type": "Text_FloatVariableDisplay", "_variable": "Speed"})", "WorldText", 2, 0, "2"},
      {R"({"type": "Text_FloatVariableDisplay", "_variable": "Speed", "_context": "{0} m/s, {{max}}"})",
       "WorldText", 3.14159265f, 0, "3.141593 m/s, {max}"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.component);
    engine::Entity* d = Display(c.component, c.widget);
    // Written after the display is enabled and with no frame in between, so the expected text has
    // to come from the change notification itself.
    speed->SetValue(c.floatValue);
    coins->SetValue(c.intValue);
    EXPECT_EQ(TextOf(d), c.expected);
    // Removes the whole canvas, so that each case runs with a single display listening to the
    // variables.
    engine.scene().DestroyImmediate(&d->transform().root()->entity());
  }
}

TEST_F(Displays, FloatTextsUseTheCulturesDecimalSeparator) {
  engine::Culture comma;
  comma.decimalSeparator = ",";
  // Replaces the current culture until the end of the test, so it has to be in place before the
  // write that formats the number.
  engine::ScopedCulture scoped(comma);
  engine::Entity* d =
      Display(R"({"type": "UIText_FloatVariableDisplay", "_variable": "Speed", "_context": "v"})");
  speed->SetValue(2.5f);
  EXPECT_EQ(TextOf(d), "v 2,5");
}

TEST_F(Displays, EachDisplayUpdatesAtItsOwnMoments) {
  // Values are set without notifying anyone, so any text that appears comes from the display's own
  // reading at enable or at its first frame.
  coins->SetValEventless(5);
  speed->SetValEventless(1.5f);
  engine::Entity* i = Display(R"({"type": "UIText_IntVariableDisplay", "_variable": "Coins"})");
  EXPECT_EQ(TextOf(i), "5");  // when enabled
  coins->SetValEventless(6);
  Frames(1);
  EXPECT_EQ(TextOf(i), "6");  // and at its first frame

  engine::Entity* f = Display(R"({"type": "UIText_FloatVariableDisplay", "_variable": "Speed"})");
  EXPECT_EQ(TextOf(f), "authored");
  Frames(1);
  EXPECT_EQ(TextOf(f), "1.5");

  engine::Entity* w =
      Display(R"({"type": "Text_FloatVariableDisplay", "_variable": "Speed"})", "WorldText");
  Frames(1);
  EXPECT_EQ(TextOf(w), "authored");  // until the variable first changes

  // Disabled displays miss changes; only the int display catches up when enabled again.
  i->SetActive(false);
  f->SetActive(false);
  // Both writes happen while the int and the UIText float display are off. The world text stays
  // enabled throughout and therefore takes the 4 at once.
  coins->SetValue(9);
  speed->SetValue(4);
  i->SetActive(true);
  f->SetActive(true);
  EXPECT_EQ(TextOf(i), "9");
  // The first frame of this display has passed already and enabling does not read the variable, so
  // the old text stays until the next write.
  EXPECT_EQ(TextOf(f), "1.5");
  EXPECT_EQ(TextOf(w), "4");
}

// The tween covers 60 units in one second, which is one unit per frame here. The position thus
// tells how many frames have passed since the last restart.
TEST_F(Displays, TheIntDisplayRestartsItsChangeAnimationFromTheStartOnEveryWrite) {
  engine::Entity* d = Display(
      R"({"type": "UIText_IntVariableDisplay", "_variable": "Coins", "_onChangeAnimation": "Canvas/D:TweenAnimation"},
         {"type": "TweenAnimation", "animationType": "LocalMove", "ease": "Linear",
          "endValue": {"x": 0, "y": 60, "z": 0}, "duration": 1})");
  auto y = [&] { return d->transform().localPosition().y; };
  float start = y();
  Frames(30);  // restarted at the first frame, so 29 frames in
  EXPECT_NEAR(y(), start + 29, 1e-3f);
  // Without a restart the next frame would give 30 units. A result of 1 shows that the entity went
  // back to its start position as well.
  coins->SetValue(1);
  Frames(1);
  EXPECT_NEAR(y(), start + 1, 1e-3f);
}

TEST_F(Displays, ADisplayWithoutAVariableIsAContentErrorAndWarnsOnceAtRunTime) {
  auto problems = Check(R"({"scene": [{"name": "Hud", "transformType": "RectTransform",
      "components": [{"type": "Canvas"}], "children": [{"name": "Coins",
      "transformType": "RectTransform",
      "components": [{"type": "Text"}, {"type": "UIText_IntVariableDisplay"}]}]}]})");
  EXPECT_EQ(problems,
            (std::vector<std::string>{"Hud/Coins: an int display needs its \"_variable\""}));
  Display(R"({"type": "UIText_IntVariableDisplay"})");
  // Several frames pass so that a warning repeated per frame would show in the count.
  Frames(3);
  EXPECT_EQ(Warnings().size(), 1u);
}

// Buttons ----------------------------------------------------------------------

class Buttons : public UiFixture {
 protected:
  // Makes a 200 x 100 button in the middle of the canvas and adds the given components beside it.
  // The string needs at least one component, because a comma is written before it.
  engine::Entity* Build(const std::string& components) {
    auto roots = Load(R"({"scene": [{"name": "Canvas", "transformType": "RectTransform",
        "components": [{"type": "Canvas"}], "children": [{"name": "B",
        "transformType": "RectTransform", "transform": {"sizeDelta": {"x": 200, "y": 100}},
        "components": [{"type": "Image"}, {"type": "Button"}, )" +
                      components + "]}]}]}");
    return &roots[0]->transform().Find("B")->entity();
  }
};

TEST_F(Buttons, AnEventButtonReactsOncePerClickAlsoAfterBeingDisabledAndEnabled) {
  auto* pressed = assets.Create<Core::Events::SimpleEvent>("Pressed");
  int raised = 0;
  pressed->Subscribe({nullptr, &raised, [&] { ++raised; }});
  engine::Entity* b = Build(R"({"type": "EventButton", "_event": "Pressed"})");
  auto* button = b->GetComponent<engine::ui::Button>();
  button->Click();
  auto* element = b->GetComponent<EventButton>();
  // Only the event element is switched off; the Button still receives the second click. Three
  // clicks must raise the event twice: a subscription left in place while disabled, or a second
  // one added on enabling, would give three or more.
  element->SetEnabled(false);
  button->Click();
  element->SetEnabled(true);
  button->Click();
  EXPECT_EQ(raised, 2);
}

TEST_F(Buttons, AStateButtonSwitchesTheStateWhenTappedThroughThePointer) {
  UIState* target = State("Target");
  // The pointer driver sends its taps through this event system, so it must exist before the
  // finger is made.
  auto* events = engine.scene().CreateEntity("Events")->AddComponent<engine::ui::UiEventSystem>();
  Build(R"({"type": "UIStateButton", "_state": "Target"})");
  engine::ui::PointerDriver finger(*events);
  finger.Tap(540, 960);  // the centre of the screen, where the button is
  EXPECT_EQ(system->CurrentState.get(), target);
  // One entity breaks two rules at once, and both problems are reported, the missing Button first.
  EXPECT_EQ(Check(R"({"scene": [{"name": "B", "components": [{"type": "UIStateButton"}]}]})"),
            (std::vector<std::string>{"B: a button element needs a Button on its entity or below",
                                      "B: UIStateButton needs its \"_state\""}));
}

// Radial image, text lines ------------------------------------------------------

TEST_F(Displays, ARadialImagePassesItsSizeToItsMaterialWhenEnabled) {
  auto roots = Load(R"({"scene": [{"name": "Canvas", "transformType": "RectTransform",
      "components": [{"type": "Canvas"}], "children": [{"name": "Dial",
      "transformType": "RectTransform", "transform": {"sizeDelta": {"x": 200, "y": 100}},
      "components": [{"type": "RadialImage"}]}]}]})");
  auto& dial = roots[0]->transform().Find("Dial")->entity();
  auto* image = dial.GetComponent<RadialImage>();
  EXPECT_EQ(image->material().GetFloat("_Width"), 200);
  EXPECT_EQ(image->material().GetFloat("_Height"), 100);
  // The size reaches the material only at the moment of enabling, so this change leaves the old
  // width in place until the entity is switched off and on again.
  engine::ui::GetRectTransform(dial)->SetSizeDelta({50, 60});
  EXPECT_EQ(image->material().GetFloat("_Width"), 200);  // not followed
  dial.SetActive(false);
  dial.SetActive(true);
  EXPECT_EQ(image->material().GetFloat("_Height"), 60);
}

// At a width of 220 the text wraps after "world", and the first line keeps the space it was broken
// at. Splitting "hello world " at spaces gives "hello", "world" and an empty word; reversed, the
// empty one comes first and leaves the leading space in " world hello".
TEST_F(Displays, TextLinesKeepTheirSeparatorsAndArabicizeReversesTheWordsOfEachLine) {
  auto roots = Load(R"({"scene": [{"name": "Canvas", "transformType": "RectTransform",
      "components": [{"type": "Canvas"}], "children": [{"name": "Label",
      "transformType": "RectTransform", "transform": {"sizeDelta": {"x": 220, "y": 100}},
      "components": [{"type": "BasicText", "fontSize": 36, "text": "hello world foo"}]}]}]})");
  auto* label = roots[0]->transform().Find("Label")->entity().GetComponent<engine::ui::BasicText>();
  using Utility::UITextExtensions::Arabicize;
  using Utility::UITextExtensions::GetLinesData;
  EXPECT_EQ(GetLinesData(*label), (std::vector<std::string>{"hello world ", "foo"}));
  Arabicize(*label);
  EXPECT_EQ(label->text(), " world hello\nfoo");
  // A line break belongs to the word before it and moves along with it. "a  b\n" splits into "a",
  // an empty word and "b\n", which reverse to "b\n  a"; the break between the lines is then added
  // after that.
  label->SetText("a  b\nc d");
  EXPECT_EQ(GetLinesData(*label), (std::vector<std::string>{"a  b\n", "c d"}));
  Arabicize(*label);
  EXPECT_EQ(label->text(), "b\n  a\nd c");
}

}  // namespace
}  // namespace MIRN::Systems::UI::testing
