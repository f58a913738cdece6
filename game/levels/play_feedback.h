// How the run feels while it goes.
//   CameraShake    on a VirtualCamera's entity: when the event of one of its
//                  `_kicks` is raised, the camera's follow offset trembles
//                  about where it was, by up to the kick's `strength` world
//                  units, fading out over its `seconds` of real time (so a
//                  slow motion does not stretch it). A kick while one runs
//                  takes over when it is at least as strong as what is left
//                  of the running one. When the shake ends, or the component
//                  is disabled, the offset it found is put back. Under
//                  reduced motion there is no shake.
//   UI_CoinFlight  on the HUD: coins gained in the live level (a CoinPickup
//                  taken, a target with a reward in `_coins` destroyed) fly
//                  as copies of `_coinPrefab` (a UI image under this
//                  component, kept inactive) from where they were gained on
//                  screen to `_counter`, and `_shownCoins` (the number the
//                  counter shows) goes up by each coin's share as it
//                  arrives: each frame `_shownCoins` is `_coins` less what
//                  is still flying, so spending, rewards and loading show
//                  by the next frame. Under reduced motion, or for a gain
//                  off screen, the coins count at once. A new level lands
//                  whatever still flies. Runs on real time.
#pragma once

#include <vector>

#include "framework/core/events.h"
#include "framework/references/scriptable_reference.h"
#include "framework/variables/typed_variables.h"
#include "platform/core/math.h"
#include "platform/core/subscriptions.h"
#include "platform/render/virtual_camera.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

// One reason for the camera to shake.
struct ShakeKick {
  static void Describe(engine::TypeBuilder<ShakeKick>& t);
  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> event;
  float strength = 0.2f;  // world units, at the start
  float seconds = 0.3f;   // real seconds it takes to fade out
};

class CameraShake : public engine::Component {
 public:
  static constexpr float kMaxStrength = 5;
  static constexpr float kMaxSeconds = 5;
  static void Describe(engine::TypeBuilder<CameraShake>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;
  void Validate(engine::ContentReport& report) const override;

  // Starts a shake of `strength` world units fading out over `seconds`.
  void Kick(float strength, float seconds);
  bool shaking() const { return seconds_ > 0; }
  // How far the offset is from where it was, at `t` seconds into a shake of
  // `seconds` (a sum of waves, fading to nothing at the end).
  static engine::Vec3 Offset(float strength, float seconds, float t);

  std::vector<ShakeKick> _kicks;

 private:
  void Stop();
  // Strength left of the running shake.
  float Left(double now) const;

  engine::Ref<engine::VirtualCamera> camera_;
  engine::Vec3 rest_;  // the follow offset found when the shake began
  float strength_ = 0;
  float seconds_ = 0;  // 0: not shaking
  double start_ = 0;
};

class UI_CoinFlight : public engine::Component {
 public:
  static constexpr int kMaxCoinsShown = 20;
  static void Describe(engine::TypeBuilder<UI_CoinFlight>& t);
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;
  void Validate(engine::ContentReport& report) const override;

  // Coins gained at `world`: they fly to the counter (or count at once).
  void Gain(const engine::Vec3& world, int coins);
  int inFlight() const { return inFlight_; }
  size_t flying() const { return flights_.size(); }

  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _levelStarted_Event;
  engine::Ref<MIRN::Systems::References::TransformReference> _currentLevel;
  engine::Ref<MIRN::Systems::Core::ReactiveVariables::IntVariable> _coins;
  engine::Ref<MIRN::Systems::Core::ReactiveVariables::IntVariable> _shownCoins;
  engine::Ref<engine::Entity> _counter;
  engine::Ref<engine::Entity> _coinPrefab;
  float _seconds = 0.6f;    // real seconds from the gain to the counter
  float _stagger = 0.07f;   // real seconds between the coins of one gain
  int _mostCoinsShown = 6;  // a bigger gain flies as this many, sharing it

 private:
  void OnLevelStarted();
  void LandAll();
  void ShowCounted();
  // Where `world` is on the screen, in pixels from the bottom left; false
  // when it is behind the camera or there is no camera.
  bool ScreenPoint(const engine::Vec3& world, engine::Vec2& out) const;
  engine::Vec2 CounterPoint() const;

  struct Flight {
    engine::Ref<engine::Entity> coin;
    engine::Vec2 from;
    double start = 0;  // real time it leaves; it waits where it is until then
    int share = 0;
  };
  std::vector<Flight> flights_;
  int inFlight_ = 0;
  engine::Subscriptions sources_;  // the live level's pickups and rewarded targets
};

}  // namespace mirn_project_base::mirn_game::Scripts::Levels
