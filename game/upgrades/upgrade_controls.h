// The on-screen controls of an upgrade track, each following the track's
// onValueChanged while enabled and refreshing at once when enabled:
// - UI_UpgradeSystemButton<T>: a button that buys the track's next level when
//   clicked and shows its price as a plain decimal number beside the currency
//   icon, or "Max" with the icon hidden and a grey background once the last
//   level is reached. It listens to the track and to its currency: a price
//   the currency does not cover shows on a grey background too. It stays
//   clickable: a click that buys raises `_bought_Event`, one that cannot
//   (too dear, or the last level) raises `_refused_Event` and buys nothing.
// - UI_UpgradeSystemLevel<T>: a slider filled up to the current level (its
//   maximum is the last level index) and a text "current/last".
// The concrete components fix the value type. Without a track a control warns
// once and shows nothing; a missing widget is skipped.
#pragma once

#include <string>

#include "framework/core/events.h"
#include "framework/core/log.h"
#include "framework/ui/button_element.h"
#include "game/upgrades/upgrade_track.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/scene/entity.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace mirn_project_base::mirn_game::Scripts::Upgrades {

namespace detail {
// The track, or null after warning once (naming the control) that there is none.
template <class Track>
Track* TrackOrWarn(const engine::Ref<Track>& track, bool& warned, const engine::Component& control,
                   const char* typeName) {
  Track* t = track.get();
  if (!t && !warned)
    MIRN::Systems::Utility::Log::Warning(std::string(typeName) + " on " + control.entity().path() +
                                         " has no upgrade track; nothing to show");
  if (!t) warned = true;
  return t;
}
}  // namespace detail

template <class T>
class UI_UpgradeSystemButton : public MIRN::Systems::UI::ButtonElement {
 public:
  static constexpr engine::ColorRGBA kMaxedTint{0.5f, 0.5f, 0.5f, 1.0f};
  static constexpr engine::ColorRGBA kOpenTint{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr engine::ColorRGBA kTooDearTint{0.55f, 0.55f, 0.55f, 1.0f};

  static void Describe(engine::TypeBuilder<UI_UpgradeSystemButton>& t) {
    t.Field("_priceText", &UI_UpgradeSystemButton::_priceText,
            "Text that shows the next level's price");
    t.Field("_currencyIcon", &UI_UpgradeSystemButton::_currencyIcon,
            "Icon beside the price, hidden at the last level");
    t.Field("_background", &UI_UpgradeSystemButton::_background,
            "Background greyed at the last level and while the price is not covered");
    t.Field("_bought_Event", &UI_UpgradeSystemButton::_bought_Event,
            "Raised when a click buys a level (optional)", engine::ReferenceRole::Raises);
    t.Field("_refused_Event", &UI_UpgradeSystemButton::_refused_Event,
            "Raised when a click cannot buy: too dear or the last level (optional)",
            engine::ReferenceRole::Raises);
    t.Field("_upgradeSystem", &UI_UpgradeSystemButton::_upgradeSystem, "Upgrade track bought",
            engine::ReferenceRole::Writes);
    t.Method("UpdateUI", &UI_UpgradeSystemButton::UpdateUI, "Shows the track's price now");
  }

  void OnEnabled() override {
    if (auto* track = _upgradeSystem.get()) {
      subscriptions().Add(*track, track->onValueChanged,
                          engine::Callback<>::Bind<&UI_UpgradeSystemButton::UpdateUI>(this));
      if (auto* currency = track->currency())
        subscriptions().Add(*currency, currency->onValueChanged,
                            engine::Callback<>::Bind<&UI_UpgradeSystemButton::UpdateUI>(this));
    }
    UpdateUI();
    ButtonElement::OnEnabled();
  }
  // The scene has already taken UpdateUI off the track.
  void OnDisabled() override { ButtonElement::OnDisabled(); }

  void UpdateUI() {
    auto* track = detail::TrackOrWarn(_upgradeSystem, warned_, *this, "UI_UpgradeSystemButton");
    if (!track) return;
    const bool maxed = track->MaxLevelReached();
    const bool affordable = track->currency() && track->CanUpgrade();
    if (auto* background = _background.get())
      background->SetColor(maxed ? kMaxedTint : affordable ? kOpenTint : kTooDearTint);
    if (auto* icon = _currencyIcon.get()) icon->SetActive(!maxed);
    if (auto* price = _priceText.get())
      price->SetText(maxed ? std::string("Max") : std::to_string(track->NextLevelPrice()));
  }

  void Validate(engine::ContentReport& report) const override {
    ButtonElement::Validate(report);
    const std::string where = entity().path();
    if (!_upgradeSystem) report.Error(where, "an upgrade button needs its \"_upgradeSystem\"");
    if (!_priceText) report.Error(where, "an upgrade button needs its \"_priceText\"");
    if (!_currencyIcon) report.Error(where, "an upgrade button needs its \"_currencyIcon\"");
    if (!_background) report.Error(where, "an upgrade button needs its \"_background\"");
  }

  // The track this button buys (null when none is set).
  UpgradeSystem<T>* upgradeSystem() const { return _upgradeSystem.get(); }

 protected:
  // Refreshes only through the track's and the currency's onValueChanged,
  // that is only when the purchase went through.
  void OnButtonClick() override {
    ButtonElement::OnButtonClick();
    auto* track = detail::TrackOrWarn(_upgradeSystem, warned_, *this, "UI_UpgradeSystemButton");
    if (!track) return;
    const bool buys = track->currency() && track->CanUpgrade();
    if (buys) track->Upgrade();
    if (auto* e = (buys ? _bought_Event : _refused_Event).get()) e->Invoke();
  }

 private:
  engine::Ref<engine::ui::Text> _priceText;
  engine::Ref<engine::Entity> _currencyIcon;
  engine::Ref<engine::ui::Image> _background;
  engine::Ref<UpgradeSystem<T>> _upgradeSystem;
  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _bought_Event;
  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _refused_Event;
  bool warned_ = false;
};

template <class T>
class UI_UpgradeSystemLevel : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<UI_UpgradeSystemLevel>& t) {
    t.Field("_upgradeSystem", &UI_UpgradeSystemLevel::_upgradeSystem, "Upgrade track shown",
            engine::ReferenceRole::Displays);
    t.Field("_slider", &UI_UpgradeSystemLevel::_slider, "Slider that shows the level reached");
    t.Field("_levelText", &UI_UpgradeSystemLevel::_levelText, "Text that shows the level number");
    t.Method("UpdateUI", &UI_UpgradeSystemLevel::UpdateUI, "Shows the track's level now");
  }

  void OnEnabled() override {
    if (auto* track = _upgradeSystem.get())
      subscriptions().Add(*track, track->onValueChanged,
                          engine::Callback<>::Bind<&UI_UpgradeSystemLevel::UpdateUI>(this));
    UpdateUI();
  }

  // The slider's range first (its minimum stays as authored), then its value,
  // then the text.
  void UpdateUI() {
    auto* track = detail::TrackOrWarn(_upgradeSystem, warned_, *this, "UI_UpgradeSystemLevel");
    if (!track) return;
    const int last = track->LevelsCount() - 1;
    const int current = track->CurrentLevelIndex();
    if (auto* slider = _slider.get()) {
      slider->SetMaxValue(static_cast<float>(last));
      slider->SetValue(static_cast<float>(current));
    }
    if (auto* text = _levelText.get())
      text->SetText(std::to_string(current) + "/" + std::to_string(last));
  }

  void Validate(engine::ContentReport& report) const override {
    const std::string where = entity().path();
    if (!_upgradeSystem)
      report.Error(where, "an upgrade level display needs its \"_upgradeSystem\"");
    if (!_slider) report.Error(where, "an upgrade level display needs its \"_slider\"");
    if (!_levelText) report.Error(where, "an upgrade level display needs its \"_levelText\"");
  }

 private:
  engine::Ref<UpgradeSystem<T>> _upgradeSystem;
  engine::Ref<engine::ui::Slider> _slider;
  engine::Ref<engine::ui::Text> _levelText;
  bool warned_ = false;
};

class UI_IntUpgradeSystemButton : public UI_UpgradeSystemButton<int> {};
class UI_FloatUpgradeSystemButton : public UI_UpgradeSystemButton<float> {};
class UI_IntUpgradeSystemLevel : public UI_UpgradeSystemLevel<int> {};
class UI_FloatUpgradeSystemLevel : public UI_UpgradeSystemLevel<float> {};

}  // namespace mirn_project_base::mirn_game::Scripts::Upgrades
