/*
 * Gives feedback during a run in two independent ways, both timed on the unscaled clock and both
 * held back by the reduced-motion setting. Events start a camera shake, which each update turns
 * into an offset around a saved rest position until it fades out or is stopped. A level start
 * makes the coin display listen to the new level's pickups and rewarded targets; their gains
 * become flying copies, each carrying a share of the coins. The running total of those shares is
 * held back from the displayed counter and released as the copies land.
 */
#include "game/levels/play_feedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/ui/motion_settings.h"
#include "game/damage/damageable.h"
#include "game/damage/death_reactions.h"
#include "game/obstacles/pickups.h"
#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

using engine::Callback;
using MIRN::Systems::UI::MotionSettings;

// CameraShake ------------------------------------------------------------------

void ShakeKick::Describe(engine::TypeBuilder<ShakeKick>& t) {
  t.Field("event", &ShakeKick::event, "Event that starts the shake", engine::ReferenceRole::Hears);
  t.Field("strength", &ShakeKick::strength, "World units the camera moves at the start")
      .Range(0, CameraShake::kMaxStrength);
  t.Field("seconds", &ShakeKick::seconds, "Real seconds the shake takes to fade out")
      .Range(0, CameraShake::kMaxSeconds);
}

void CameraShake::Describe(engine::TypeBuilder<CameraShake>& t) {
  t.Field("_kicks", &CameraShake::_kicks, "The events that shake the camera, each how hard");
}

void CameraShake::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  // `Kick` does nothing without a camera, so a missing one would show merely as a shake that never
  // comes; it is reported here instead.
  if (!GetComponent<engine::VirtualCamera>())
    report.Error(where, "CameraShake needs a VirtualCamera on its entity");
  for (size_t i = 0; i < _kicks.size(); ++i)
    if (!_kicks[i].event)
      report.Error(where, "CameraShake's kick " + std::to_string(i) + " needs its \"event\"");
}

void CameraShake::OnCreated() {
  // Looked up once, so the virtual camera has to be on the entity by the time this component is
  // created.
  camera_ = GetComponent<engine::VirtualCamera>();
}

void CameraShake::OnEnabled() {
  for (const ShakeKick& kick : _kicks) {
    // The callback keeps the address of this element of `_kicks`, so the list must not be resized
    // while the component is enabled. Strength and seconds are read when the event is raised, so
    // values edited in place count from the next kick.
    const ShakeKick* k = &kick;
    subscriptions().Subscribe(kick.event.get(),
                              Callback<>{this, k, [this, k] { Kick(k->strength, k->seconds); }});
  }
}

void CameraShake::OnDisabled() {
  Stop();
}

// Uses the same squared fade as `Offset`, so a new kick is compared with what the running shake
// still has. A shake of 0.4 over 0.5 seconds has 0.4 * 0.5 * 0.5 = 0.1 left after 0.25 seconds.
float CameraShake::Left(double now) const {
  if (seconds_ <= 0) return 0;
  const float t = static_cast<float>(now - start_) / seconds_;
  return t >= 1 ? 0 : strength_ * (1 - t) * (1 - t);
}

void CameraShake::Kick(float strength, float seconds) {
  engine::VirtualCamera* camera = camera_.get();
  if (!camera || strength <= 0 || seconds <= 0 || MotionSettings::ReducedIn(scene())) return;
  const double now = scene().engine().clock().unscaledTime();
  // With 0.1 left of the running shake, a kick of 0.2 takes over and one of 0.05 is dropped, so a
  // weak event can't cut a strong shake short.
  if (strength < Left(now)) return;
  // While a shake runs, the follow offset is already displaced. Saving it again then would make
  // that displacement the new rest position, and the camera would drift with every overlapping
  // kick.
  if (!shaking()) rest_ = camera->followOffset;
  strength_ = strength;
  seconds_ = seconds;
  start_ = now;
}

void CameraShake::Stop() {
  if (!shaking()) return;
  // The camera may be gone by now; the shake is still marked as ended below, so `shaking` turns
  // false either way.
  if (engine::VirtualCamera* camera = camera_.get()) camera->followOffset = rest_;
  seconds_ = 0;
}

// Depends on its arguments alone, so the same moment of a shake gives the same offset. Outside the
// span from 0 up to `seconds` the result is zero.
engine::Vec3 CameraShake::Offset(float strength, float seconds, float t) {
  if (seconds <= 0 || t < 0 || t >= seconds) return {};
  const float u = t / seconds;
  // Halfway through a shake of 0.6 the fade is 0.6 * 0.25 = 0.15 and `a` is 0.125, so x stays
  // within 0.125, y within 0.075 and z within 0.0375.
  const float fade = strength * (1 - u) * (1 - u);
  // Waves of unrelated frequencies (about 20 to 30 a second), each starting
  // at nothing, so that the camera trembles rather than swings; scaled so
  // that together they never reach farther than the strength.
  constexpr float kTau = 6.2831853f;
  constexpr float kReach = 1.2f;  // the most the three waves add up to
  const float a = fade / kReach;
  return {a * std::sin(kTau * 23.0f * t), a * 0.6f * std::sin(kTau * 29.0f * t),
          a * 0.3f * std::sin(kTau * 19.0f * t)};
}

void CameraShake::OnUpdate() {
  if (!shaking()) return;
  engine::VirtualCamera* camera = camera_.get();
  // Checked on each frame, so turning reduced motion on in the middle of a shake ends it and puts
  // the offset back.
  if (!camera || MotionSettings::ReducedIn(scene())) {
    Stop();
    return;
  }
  // The subtraction is done in double and only the small difference is narrowed, which keeps the
  // waves smooth when the clock has run for long.
  const float t = static_cast<float>(scene().engine().clock().unscaledTime() - start_);
  if (t >= seconds_) {
    Stop();
    return;
  }
  // Set from the rest position, not added to the present offset, so errors can't build up. It also
  // means that another writer of `followOffset` is overwritten while a shake runs.
  camera->followOffset = rest_ + Offset(strength_, seconds_, t);
}

// UI_CoinFlight ----------------------------------------------------------------

void UI_CoinFlight::Describe(engine::TypeBuilder<UI_CoinFlight>& t) {
  t.Field("_levelStarted_Event", &UI_CoinFlight::_levelStarted_Event,
          "Level started: its coins and rewarded targets are listened to",
          engine::ReferenceRole::Hears);
  t.Field("_currentLevel", &UI_CoinFlight::_currentLevel, "Reference to the live level");
  t.Field("_coins", &UI_CoinFlight::_coins, "The coin counter");
  t.Field("_shownCoins", &UI_CoinFlight::_shownCoins,
          "The number the HUD's counter shows: the coins less those still flying",
          engine::ReferenceRole::Writes);
  t.Field("_counter", &UI_CoinFlight::_counter, "The HUD element the coins fly to");
  t.Field("_coinPrefab", &UI_CoinFlight::_coinPrefab,
          "An inactive UI image under this component, copied for each flying coin");
  // `OnUpdate` divides by this duration, so its range starts above zero.
  t.Field("_seconds", &UI_CoinFlight::_seconds, "Real seconds a coin flies").Range(0.05, 5);
  t.Field("_stagger", &UI_CoinFlight::_stagger, "Real seconds between the coins of one gain")
      .Range(0, 1);
  t.Field("_mostCoinsShown", &UI_CoinFlight::_mostCoinsShown,
          "The most coins one gain flies as; a bigger gain shares its coins among them")
      .Range(1, kMaxCoinsShown);
}

void UI_CoinFlight::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  for (auto [present, field] : {std::pair{static_cast<bool>(_currentLevel), "_currentLevel"},
                                {static_cast<bool>(_coins), "_coins"},
                                {static_cast<bool>(_shownCoins), "_shownCoins"},
                                {static_cast<bool>(_counter), "_counter"},
                                {static_cast<bool>(_coinPrefab), "_coinPrefab"}})
    if (!present) report.Error(where, std::string("UI_CoinFlight needs its \"") + field + "\"");
  // With one variable in both roles, holding back the flying coins would take them off the real
  // balance. `ShowCounted` refuses that case too.
  if (_coins && _coins.get() == _shownCoins.get())
    report.Error(where, "UI_CoinFlight's \"_shownCoins\" must be another variable than \"_coins\"");
}

void UI_CoinFlight::OnEnabled() {
  subscriptions().Subscribe(_levelStarted_Event.get(),
                            Callback<>::Bind<&UI_CoinFlight::OnLevelStarted>(this));
  // Nothing is in flight at this point, so the counter starts out equal to the coins.
  ShowCounted();
}

void UI_CoinFlight::OnDisabled() {
  // The sources go first, so no new gain can arrive while the flying coins are being landed.
  sources_.Clear();
  LandAll();
}

// The live level is read once, here, so `_currentLevel` must already point to the new level when
// the event is raised. Without a root the old sources are dropped and nothing is listened to until
// the next level start.
void UI_CoinFlight::OnLevelStarted() {
  LandAll();
  sources_.Clear();
  auto* level = _currentLevel.get();
  engine::Transform* root = level ? level->thisReference.get() : nullptr;
  if (!root) return;
  // Each source owns its callback, so one that is gone is skipped; this
  // component clears them all when it is disabled.
  using Obstacles::CoinPickup;
  for (auto* pickup : root->entity().GetComponentsInChildren<CoinPickup>(true))
    if (pickup->_coins.get() == _coins.get())
      sources_.Add(*pickup, pickup->onPickedUp,
                   Callback<int>{pickup, this, [this, pickup](int coins) {
                                   Gain(pickup->transform().position(), coins);
                                 }});
  using Damage::DamageableDieResource;
  for (auto* reward : root->entity().GetComponentsInChildren<DamageableDieResource>(true)) {
    auto* target = reward->GetComponent<Damage::Damageable>();
    // Rewards paid into another variable are left out, since `_shownCoins` follows `_coins` alone.
    if (!target || reward->_resource.get() != _coins.get() || reward->_reward <= 0) continue;
    sources_.Add(*target, target->onDeath, Callback<>{reward, this, [this, reward] {
                                                        // Asked at the moment of death, not when
                                                        // subscribing, so a reward switched off during the
                                                        // level sends no coins.
                                                        if (reward->IsActiveAndEnabled())
                                                          Gain(reward->transform().position(),
                                                               reward->_reward);
                                                      }});
  }
}

bool UI_CoinFlight::ScreenPoint(const engine::Vec3& world, engine::Vec2& out) const {
  const engine::Camera* camera = engine::Camera::Main(scene());
  engine::ui::Canvas* canvas = engine::ui::Canvas::RootOf(entity());
  auto* screenRect = canvas ? engine::ui::GetRectTransform(canvas->entity()) : nullptr;
  if (!camera || !screenRect) return false;
  const engine::Vec3 at = camera->WorldToViewportPoint(world);
  // Depth at or below zero is behind the camera, where x and y may still look valid. The viewport
  // runs from 0 to 1: (0.5, 0.25) on a 1080 by 1920 screen rect at the origin gives (540, 480).
  if (at.z <= 0 || at.x < 0 || at.x > 1 || at.y < 0 || at.y > 1) return false;
  const engine::ui::Rect screen = canvas->GetScreenRect(*screenRect);
  out = {screen.x + at.x * screen.width, screen.y + at.y * screen.height};
  return true;
}

engine::Vec2 UI_CoinFlight::CounterPoint() const {
  engine::Entity* counter = _counter.get();
  auto* rect = counter ? engine::ui::GetRectTransform(*counter) : nullptr;
  engine::ui::Canvas* canvas = counter ? engine::ui::Canvas::RootOf(*counter) : nullptr;
  if (!rect || !canvas) return {};
  return canvas->GetScreenRect(*rect).center();
}

void UI_CoinFlight::Gain(const engine::Vec3& world, int coins) {
  engine::Entity* prefab = _coinPrefab.get();
  engine::Vec2 from;
  // Leaving here keeps `inFlight_` unchanged, so the next `ShowCounted` shows the whole gain at
  // once.
  if (coins <= 0 || !prefab || !_counter || MotionSettings::ReducedIn(scene()) ||
      !ScreenPoint(world, from))
    return;
  // At least one coin flies, which also keeps the divisions below from dividing by zero.
  const int shown = std::clamp(std::min(coins, _mostCoinsShown), 1, kMaxCoinsShown);
  const double now = scene().engine().clock().unscaledTime();
  for (int i = 0; i < shown; ++i) {
    engine::Entity* copy = scene().Instantiate(*prefab, &transform());
    copy->SetActive(true);
    copy->transform().SetPosition({from.x, from.y, 0});
    // The shares add up to the gain: the first coins carry the remainder.
    const int share = coins / shown + (i < coins % shown ? 1 : 0);
    flights_.push_back({copy, from, now + _stagger * i, share});
  }
  inFlight_ += coins;
}

void UI_CoinFlight::LandAll() {
  for (Flight& f : flights_)
    if (engine::Entity* coin = f.coin.get()) scene().Destroy(coin);
  flights_.clear();
  inFlight_ = 0;
  ShowCounted();
}

void UI_CoinFlight::ShowCounted() {
  auto* coins = _coins.get();
  auto* shown = _shownCoins.get();
  if (!coins || !shown || shown == coins) return;
  // With 50 coins and 20 in flight the counter reads 30. Spending down to 10 meanwhile would give
  // -10, so the value stops at 0.
  const int value = std::max(0, coins->Value() - inFlight_);
  if (shown->Value() != value) shown->SetValue(value);
}

// The counter is set once a frame, here, so that a gain (its coins counted,
// then sent flying) never shows as a jump up and back.
void UI_CoinFlight::OnUpdate() {
  if (flights_.empty()) {
    ShowCounted();
    return;
  }
  const double now = scene().engine().clock().unscaledTime();
  // Taken anew each frame, so the coins follow a counter that moves.
  const engine::Vec2 to = CounterPoint();
  bool landed = false;
  for (Flight& f : flights_) {
    engine::Entity* coin = f.coin.get();
    const float t = static_cast<float>((now - f.start) / _seconds);
    // A copy destroyed elsewhere counts as landed too; otherwise its share would stay held back
    // from the counter.
    if (!coin || t >= 1) {
      if (coin) scene().Destroy(coin);
      // Marked here and erased after the loop, since erasing now would invalidate the iteration.
      f.coin = nullptr;
      inFlight_ -= f.share;
      landed = true;
      continue;
    }
    if (t <= 0) continue;
    // Slow off the mark, fast into the counter, on a bow to the side.
    const float eased = t * t;
    const engine::Vec2 line = to - f.from;
    const float bow = 0.25f * std::sin(3.1415927f * t);
    // The bow is added at right angles to the line and is zero at both ends. Flying from (0, 0) to
    // (0, 800), a coin halfway through its time is at (-200, 200).
    const engine::Vec2 at{f.from.x + line.x * eased - line.y * bow,
                          f.from.y + line.y * eased + line.x * bow};
    coin->transform().SetPosition({at.x, at.y, 0});
    const float size = 1 + 0.3f * (1 - t);
    coin->transform().SetLocalScale({size, size, 1});
  }
  if (landed) {
    std::erase_if(flights_, [](const Flight& f) { return !f.coin; });
    inFlight_ = std::max(0, inFlight_);
  }
  ShowCounted();
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels
