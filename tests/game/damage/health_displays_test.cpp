/*
 * Checks that a slider shows a damageable's health and that a bar in the scene shows a slider's
 * value. Damage goes into the Damageable, DamageableHealthBar passes the health on to the slider,
 * and SliderBar turns the slider's value into the scale and position of the fill. The first two
 * tests build their entities by hand; the last hits the shared authored target, so it also covers
 * the links written in the content.
 */
#include "game/damage/health_displays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/damage/damage_types.h"
#include "game/damage/slider_bar.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "tests/game/damage/target_fixture.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {
namespace {

class Health50 : public Damageable {
 public:
  Health50() { _health = 50; }
};

// The bar sits on its own entity, pointing at the damageable.
TEST(HealthBar, StartsFullThenShowsTheHealthClampedToTheSlider) {
  RegisterDamageTypes(engine::TypeRegistry::Global());
  struct Case {
    std::vector<int> hits;
    float sliderMin;
    float shows;
  };
  // Hits come off 50 in turn. {20, 40} runs with two minimums to show that the floor is the
  // slider's own, not a fixed 0; {49} leaves the last point of health, and {50, 1} hits again
  // after the health has reached 0.
  const std::vector<Case> cases = {
      {{}, 0, 50},      {{20}, 0, 30}, {{20, 40}, 0, 0},  // health -10: the minimum
      {{20, 40}, 5, 5}, {{49}, 0, 1},  {{50, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.hits) + " min " + std::to_string(c.sliderMin));
    engine::ScopedConsoleCapture console;
    engine::Engine engine;
    engine::Entity* target = engine.scene().CreateEntity("Target");
    auto* damageable = target->AddComponent<Health50>();
    engine::Entity* bar = engine.scene().CreateEntity("Bar");
    // Kept inactive until both links are set, so the health bar first becomes active with a
    // damageable and a slider to work on.
    bar->SetActive(false);
    auto* slider = bar->AddComponent<engine::ui::Slider>();
    slider->SetMinValue(c.sliderMin);
    auto* healthBar = bar->AddComponent<DamageableHealthBar>();
    healthBar->_damageable = damageable;
    healthBar->_slider = slider;
    bar->SetActive(true);
    EXPECT_EQ(slider->maxValue(), 50);
    EXPECT_EQ(slider->value(), 50) << "full when created";
    for (int hit : c.hits) damageable->TakeDamage(hit);
    EXPECT_EQ(slider->value(), c.shows);
  }
}

// A slider on a plain transform drawn as a bar in the scene: the fill keeps
// its left end and its length follows the value.
TEST(SliderBar, TheFillFollowsTheSliderFromItsLeftEnd) {
  RegisterDamageTypes(engine::TypeRegistry::Global());
  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  engine::Entity* bar = engine.scene().CreateEntity("Bar");
  auto* slider = bar->AddComponent<engine::ui::Slider>();
  slider->SetMaxValue(10);
  slider->SetValue(10);
  engine::Entity* fill = engine.scene().CreateEntity("Fill", &bar->transform());
  auto* view = bar->AddComponent<SliderBar>();
  view->_slider = slider;
  view->_fill = &fill->transform();
  view->_length = 2;
  // Length is value / 10 * 2 and centre is -1 + length / 2: value 5 gives 1 and -0.5. The 12 is
  // above the maximum of 10 and draws as a full bar.
  struct Case {
    float value, length, centre;
  } cases[] = {{10, 2, 0}, {5, 1, -0.5f}, {0, 0, -1}, {12, 2, 0}};
  for (const Case& c : cases) {
    slider->SetValue(c.value);
    engine.Tick();
    EXPECT_FLOAT_EQ(fill->transform().localScale().x, c.length) << c.value;
    EXPECT_FLOAT_EQ(fill->transform().localPosition().x, c.centre) << c.value;
    EXPECT_FLOAT_EQ(fill->transform().localPosition().x - c.length / 2, -1) << "left end stays";
  }
}

TEST_F(TargetTest, TheHealthBarOfTheAuthoredTargetFollowsItsHits) {
  engine::Entity* target = Spawn();
  auto* slider = target->transform().Find("Bar")->entity().GetComponent<engine::ui::Slider>();
  EXPECT_EQ(slider->maxValue(), 10);
  EXPECT_EQ(slider->value(), 10);
  std::vector<float> shown;
  slider->onValueChanged.AddListener({nullptr, &shown, [&shown](float v) { shown.push_back(v); }});
  DamageableOf(target).TakeDamage(4);
  DamageableOf(target).TakeDamage(7);
  // 10 - 4 = 6, then 6 - 7 = -3, which the slider reports as 0.
  EXPECT_EQ(shown, (std::vector<float>{6, 0}));
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Damage
