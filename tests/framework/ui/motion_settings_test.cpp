/*
 * Checks that reduced motion is looked up through the scene that was given the settings, and that
 * listeners hear real changes only. A scene keeps a plain pointer to its settings, so each test
 * that provides them takes them back before they are destroyed.
 */
#include "framework/ui/motion_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/scene/scene.h"

namespace MIRN::Systems::UI {
namespace {

// A scene reduces motion only through the settings provided to it, whatever
// other scenes' settings say, and settings that go away while reduced leave
// no scene reduced.
TEST(MotionSettings, EachSceneReadsOnlyTheSettingsProvidedToIt) {
  engine::Scene one, other;
  EXPECT_FALSE(MotionSettings::ReducedIn(one)) << "no settings";
  // Held by pointer so that they can be destroyed midway while both scenes live on.
  auto settings = std::make_unique<MotionSettings>();
  one.SetService(settings.get());
  EXPECT_FALSE(MotionSettings::ReducedIn(one));
  settings->SetReduced(true);
  EXPECT_TRUE(MotionSettings::ReducedIn(one));
  EXPECT_FALSE(MotionSettings::ReducedIn(other)) << "another scene's settings";
  settings->SetReduced(true);
  settings->SetReduced(false);
  EXPECT_FALSE(MotionSettings::ReducedIn(one)) << "back to full motion";
  settings->SetReduced(true);
  // Taken back before the reset below; otherwise the next lookup would read destroyed settings.
  one.SetService<MotionSettings>(nullptr);
  settings.reset();
  EXPECT_FALSE(MotionSettings::ReducedIn(one));

  MotionSettings later;
  other.SetService(&later);
  EXPECT_FALSE(MotionSettings::ReducedIn(other))
      << "settings destroyed while reduced no longer count";
  later.SetReduced(true);
  EXPECT_TRUE(MotionSettings::ReducedIn(other));
  // later is destroyed before the scenes, which were declared first.
  other.SetService<MotionSettings>(nullptr);
}

TEST(MotionSettings, ListenersHearEachChangeOnce) {
  struct Listener : engine::Object {
    void Heard(bool reduced) { heard.push_back(reduced); }
    std::vector<bool> heard;
  } listener;
  MotionSettings settings;
  settings.onChanged.Add(engine::Callback<bool>::Bind<&Listener::Heard>(&listener));
  settings.SetReduced(true);
  settings.SetReduced(true);
  settings.SetReduced(false);
  // The second true changes nothing, so three calls give two notifications.
  EXPECT_EQ(listener.heard, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace MIRN::Systems::UI
