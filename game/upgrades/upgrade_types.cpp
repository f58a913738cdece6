/*
 * Enters the upgrade tracks, and the UI elements that sell and display them, in the type registry,
 * with an int and a float form of each. Every family goes in from base to leaf: a template
 * instantiation marked not creatable, then the named type that derives from it. The variable types
 * are registered ahead of the tracks, and the UI framework's types ahead of the buttons.
 */
#include "framework/ui/ui_types.h"
#include "framework/variables/variable_types.h"
#include "game/upgrades/upgrade_controls.h"
#include "game/upgrades/upgrade_track.h"
#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Upgrades {

void RegisterUpgradeTypes(engine::TypeRegistry& r) {
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(r);
  r.Register<UpgradeLevel<int>>("IntUpgradeLevel", engine::TypeKind::Record)
      .Doc("A level of an integer upgrade track: its value and price");
  r.Register<UpgradeLevel<float>>("FloatUpgradeLevel", engine::TypeKind::Record)
      .Doc("A level of a number upgrade track: its value and price");
  // The entry links IntUpgradeSystem below to the common ::UpgradeSystem base. The leading :: is
  // needed: without it the name would find the template instead of the plain global class.
  r.Register<UpgradeSystem<int>, ::UpgradeSystem>("UpgradeSystem<int>").NotCreatable();
  r.Register<UpgradeSystem<float>, ::UpgradeSystem>("UpgradeSystem<float>").NotCreatable();
  r.Register<IntUpgradeSystem, UpgradeSystem<int>>("IntUpgradeSystem")
      .MenuPath("MIRN/Upgrades/IntUpgradeSystem")
      .Doc("An upgrade track of integer values bought with a currency");
  r.Register<FloatUpgradeSystem, UpgradeSystem<float>>("FloatUpgradeSystem")
      .MenuPath("MIRN/Upgrades/FloatUpgradeSystem")
      .Doc("An upgrade track of number values bought with a currency");

  // The button entries below name ButtonElement as their base, and that class comes from the UI
  // framework.
  MIRN::Systems::UI::RegisterUiFrameworkTypes(r);
  using MIRN::Systems::UI::ButtonElement;
  r.Register<UI_UpgradeSystemButton<int>, ButtonElement>("UI_UpgradeSystemButton<int>")
      .NotCreatable();
  r.Register<UI_UpgradeSystemButton<float>, ButtonElement>("UI_UpgradeSystemButton<float>")
      .NotCreatable();
  r.Register<UI_IntUpgradeSystemButton, UI_UpgradeSystemButton<int>>("UI_IntUpgradeSystemButton")
      .Doc("Buys the next level of an integer track and shows its price");
  r.Register<UI_FloatUpgradeSystemButton, UI_UpgradeSystemButton<float>>(
       "UI_FloatUpgradeSystemButton")
      .Doc("Buys the next level of a number track and shows its price");
  // The level displays have engine::Component as their direct base, so they stand outside the
  // ButtonElement chain used above.
  r.Register<UI_UpgradeSystemLevel<int>, engine::Component>("UI_UpgradeSystemLevel<int>")
      .NotCreatable();
  r.Register<UI_UpgradeSystemLevel<float>, engine::Component>("UI_UpgradeSystemLevel<float>")
      .NotCreatable();
  r.Register<UI_IntUpgradeSystemLevel, UI_UpgradeSystemLevel<int>>("UI_IntUpgradeSystemLevel")
      .Doc("Shows the level reached on an integer track");
  r.Register<UI_FloatUpgradeSystemLevel, UI_UpgradeSystemLevel<float>>("UI_FloatUpgradeSystemLevel")
      .Doc("Shows the level reached on a number track");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Upgrades
