/*
 * Checks what a hit does to the look of a target over time: the flash of its materials, the pulse
 * of its scale, and the sparks and bursts taken from pools. The tests spawn a target through
 * TargetTest, hit it, step the engine with Frames and read the materials back as one line of text
 * through Look. Much depends on the restore that is pending after a flash: another hit puts it
 * off, a death calls it off and a deactivation brings it forward.
 */
#include "game/damage/hit_reactions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/pools/object_pool.h"
#include "framework/ui/motion_settings.h"
#include "game/damage/death_reactions.h"
#include "tests/game/damage/target_fixture.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {
namespace {

// Spaces separate the slots of one renderer and the bar separates renderers: two slots on the
// Body, then the one on the Head. A restore that mixed up slots or renderers would change this
// text.
constexpr const char* kNormal = "Red Green | Blue";
constexpr const char* kFlashed = "Hit Hit | Hit";
constexpr const char* kDead = "Dead Dead | Dead";

// Frames are 1/60 s: the restore is due 6 frames (0.1 s) after the last hit.
TEST_F(TargetTest, TheFlashLastsUntilATenthOfASecondAfterTheLastHitThenEverySlotComesBack) {
  engine::Entity* target = Spawn();
  Damageable& damageable = DamageableOf(target);
  EXPECT_EQ(Look(target), kNormal);
  damageable.TakeDamage(1);
  EXPECT_EQ(Look(target), kFlashed);
  Frames(3);  // 0.05 s
  // The target already wears the hit material here, so this hit must not take that as the look to
  // restore. It also has to put the restore off: the one from the first hit was due 3 frames from
  // now, inside the loop below.
  damageable.TakeDamage(1);
  for (int frame = 1; frame <= 5; ++frame) {
    Frames(1);
    EXPECT_EQ(Look(target), kFlashed) << frame << " frames after the second hit";
  }
  Frames(1);
  EXPECT_EQ(Look(target), kNormal) << "each recorded material back in its own slot";
  damageable.TakeDamage(1);
  EXPECT_EQ(Look(target), kFlashed) << "and it flashes again";
}

TEST_F(TargetTest, WithReducedMotionAHitNeitherFlashesNorPulsesButStillSparks) {
  MIRN::Systems::UI::MotionSettings motion;
  motion.SetReduced(true);
  // Registered before the target spawns, so the setting is in place whenever the reactions look
  // for it.
  engine.scene().SetService(&motion);
  engine::Entity* target = Spawn();
  Damageable& damageable = DamageableOf(target);
  const engine::Vec3 scale = target->transform().localScale();
  damageable.TakeDamage(1);
  int sparksOut = 0;
  for (engine::Transform* spark : engine.scene().FindEntity("Sparks", true)->transform().children())
    sparksOut += spark->entity().activeSelf() ? 1 : 0;
  EXPECT_EQ(sparksOut, 1) << "the hit's spark is not a pulse, flash or rise";
  // Twelve frames go well past the six of a flash, and frame 0 looks straight after the hit,
  // before any time has passed.
  for (int frame = 0; frame < 12; ++frame) {
    EXPECT_EQ(Look(target), kNormal) << "frame " << frame;
    EXPECT_EQ(target->transform().localScale(), scale) << "frame " << frame;
    Frames(1);
  }
  // The setting is a local of this test while the engine belongs to the fixture, so the scene has
  // to let go of it before it is destroyed.
  engine.scene().SetService<MIRN::Systems::UI::MotionSettings>(nullptr);
}

TEST_F(TargetTest, TheKillingHitFlashesAndSparksButDoesNotPulseAndTheDeathMaterialStays) {
  engine::Entity* target = Spawn();
  Damageable& damageable = DamageableOf(target);
  // Leaves 1 health, so that the next hit of 1 kills.
  damageable.TakeDamage(9);
  Frames(30);  // the first pulse is over and its spark went home
  std::string lookAtHit, lookAtDeath;
  // The flash and the death material both arrive within one TakeDamage and the second covers the
  // first, so each look is taken inside its own callback.
  damageable.onHit.Add(
      {nullptr, &lookAtHit, [&lookAtHit, target](int) { lookAtHit = Look(target); }});
  damageable.onDeath.Add(
      {nullptr, &lookAtDeath, [&lookAtDeath, target] { lookAtDeath = Look(target); }});
  auto* sparks = assets.Find<TransformPool>("Sparks");
  const engine::Vec3 scale = target->transform().localScale();

  damageable.TakeDamage(1);
  EXPECT_EQ(lookAtHit, kFlashed) << "the flash comes with the killing hit";
  EXPECT_EQ(lookAtDeath, kDead);
  int sparksOut = 0;
  for (engine::Transform* spark : engine.scene().FindEntity("Sparks", true)->transform().children())
    sparksOut += spark->entity().activeSelf() ? 1 : 0;
  EXPECT_EQ(sparksOut, 1) << "the earlier hit's spark went home; the killing hit has its own";
  EXPECT_TRUE(sparks->Initialized());
  engine::Transform* burst =
      engine.scene().FindEntity("Bursts", true)->transform().children().at(0);
  EXPECT_TRUE(burst->entity().activeSelf()) << "the death has its burst";
  EXPECT_EQ(burst->position(), target->transform().position());
  // A restore left over from the killing hit would fall due at frame 6 of these 12 and bring the
  // normal materials back.
  for (int frame = 1; frame <= 12; ++frame) {
    Frames(1);
    EXPECT_EQ(target->transform().localScale(), scale) << "no pulse, frame " << frame;
  }
  EXPECT_EQ(Look(target), kDead) << "no restore over the death material";
}

TEST_F(TargetTest, ADeadTargetWithoutADeathMaterialStaysInTheHitMaterial) {
  engine::Entity* target = Spawn();
  // With the death material switched off, this shows that the death itself calls off the restore.
  // A living target would look normal again after 6 of the 12 frames.
  target->GetComponent<DamageableDieMaterialEffect>()->SetEnabled(false);
  DamageableOf(target).TakeDamage(10);
  Frames(12);
  EXPECT_EQ(Look(target), kFlashed);
}

// Hits every `spacing` frames, some of them in the middle of a pulse: each
// hit starts the running pulse again from its base, so the scale only ever reaches base +
// relative and comes back to the base exactly.
TEST_F(TargetTest, PulsesNeverDriftWhateverTheSpacingOfTheHits) {
  struct Case {
    int spacing;
    float base;
  };
  // Spacings under 6 frames cut a pulse off before its top, the others let it get there.
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{5, 2}, Case{6, 1}, Case{7, 0.5f},
                        Case{12, 1}, Case{13, 2}}) {
    SCOPED_TRACE("every " + std::to_string(c.spacing) + " frames from " + std::to_string(c.base));
    engine::Entity* target = Spawn();
    engine::Transform& t = target->transform();
    // Set after spawning, so the base has to be the scale the target has when it is hit, not one
    // remembered from the spawn.
    t.SetLocalScale({c.base, c.base, c.base});
    float highest = 0;
    // Eight hits of 1 leave 2 of the 10 health. The target must stay alive, since a killing hit
    // does not pulse.
    for (int hit = 0; hit < 8; ++hit) {
      DamageableOf(target).TakeDamage(1);
      // If a hit in mid-pulse took the current scale as its base, say 1.25 on the way from 1 to
      // 1.5, the next pulse would climb to 1.75 and the error would grow with the hits.
      EXPECT_EQ(t.localScale().x, c.base) << "a new pulse starts from the base";
      for (int f = 0; f < c.spacing; ++f) {
        Frames(1);
        highest = std::max(highest, t.localScale().x);
        EXPECT_EQ(t.localScale().y, t.localScale().x);
      }
    }
    Frames(13);
    EXPECT_EQ(t.localScale(), (engine::Vec3{c.base, c.base, c.base}));
    // For base 2 the top is 2.5. The small margin allows for float rounding on the way, while the
    // return to the base above must be exact.
    EXPECT_LE(highest, c.base + 0.5f + 1e-5f);
    if (c.spacing >= 6) {
      EXPECT_NEAR(highest, c.base + 0.5f, 1e-5f) << "a whole pulse reaches its top";
    }
  }
}

TEST_F(TargetTest, EveryHitTakesASparkFromThePoolAtTheTargetsPosition) {
  engine::Entity* target = Spawn();
  target->transform().SetPosition({-3, 2, 8});
  Damageable& damageable = DamageableOf(target);
  for (int hit = 0; hit < 3; ++hit) damageable.TakeDamage(1);
  engine::Transform& holder = engine.scene().FindEntity("Sparks", true)->transform();
  ASSERT_EQ(holder.childCount(), 4u) << "two, then two more for the third";
  int out = 0;
  for (engine::Transform* spark : holder.children()) {
    // The fourth object is a spare that nobody has taken, so its position says nothing.
    if (!spark->entity().activeSelf()) continue;
    ++out;
    EXPECT_EQ(spark->position(), (engine::Vec3{-3, 2, 8}));
  }
  EXPECT_EQ(out, 3);
  Frames(40);  // 0.1 s of emission and 0.3 s of life
  for (engine::Transform* spark : holder.children()) EXPECT_FALSE(spark->entity().activeSelf());
}

// A restore bound to the entity would end with its deactivation and leave
// the target flashed for good: it happens at once instead.
TEST_F(TargetTest, DeactivatingAFlashedTargetPutsItsMaterialsBack) {
  engine::Entity* target = Spawn();
  DamageableOf(target).TakeDamage(1);
  // Two of the six frames have gone by, so the restore is still pending when the target is
  // deactivated.
  Frames(2);
  target->SetActive(false);
  EXPECT_EQ(Look(target), kNormal);
  target->SetActive(true);
  Frames(10);
  EXPECT_EQ(Look(target), kNormal);
  DamageableOf(target).TakeDamage(1);
  EXPECT_EQ(Look(target), kFlashed) << "subscribed again";
}

// The record is kept per renderer: one destroyed since does not shift the
// materials of the ones after it.
TEST_F(TargetTest, ARendererDestroyedSinceDoesNotShiftTheRestore) {
  engine::Entity* target = Spawn();
  engine.scene().DestroyImmediate(Part(target, "Body"));
  // If materials were handed out by counting through the living renderers, the Head would now be
  // given the Body's Red instead of its own Blue.
  DamageableOf(target).TakeDamage(1);
  engine::Renderer* head = Part(target, "Head");
  EXPECT_EQ(head->sharedMaterial(), Mat("Hit"));
  Frames(6);
  EXPECT_EQ(head->sharedMaterial(), Mat("Blue"));
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Damage
