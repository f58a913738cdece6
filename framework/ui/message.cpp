/*
 * Shows a short text by copying a prefab and animating the copy in a routine. ShowMessage logs the
 * text, checks for a template and an engine, and hands Float to the scheduler. Float then looks
 * after its copy until it destroys it or finds it already gone.
 */
#include "framework/ui/message.h"

#include <algorithm>

#include "framework/core/log.h"
#include "framework/ui/motion_settings.h"
#include "framework/ui/ui_diagnostics.h"
#include "platform/engine/engine.h"
#include "platform/ui/text.h"

namespace MIRN::Systems::UI {

void Message::Describe(engine::TypeBuilder<Message>& t) {
  t.Field("textPrefab", &Message::textPrefab, "Text element copied for each message",
          engine::ReferenceRole::Copies);
  t.Field("movingSize", &Message::movingSize, "Distance a message drifts over its life");
  t.Field("direction", &Message::direction, "Direction of the drift");
  t.Field("startAlpha", &Message::startAlpha, "Opacity when shown");
  t.Field("endAlpha", &Message::endAlpha, "Opacity when it disappears");
}

void Message::Validate(engine::ContentReport& report) const {
  if (!textPrefab) {
    report.Error(entity().path(), "Message needs its \"textPrefab\"");
  } else if (!textPrefab->entity().GetComponent<engine::ui::TextGraphic>()) {
    report.Error(entity().path(), "the \"textPrefab\" of Message needs a Text on its root");
  }
}

void Message::ShowMessage(std::string message, float time) {
  Utility::Log::Message(message);
  engine::Engine* e = scene().engineIfAny();
  // The text is in the log by now, so a missing template costs only the floating copy.
  if (!textPrefab) {
    WarnOnce(warnedNoPrefab_, "Message on " + entity().path() + " has no text template");
    return;
  }
  if (e) e->scheduler().Run(Float(std::move(message), time), engine::Segment::Update, &entity());
}

engine::Routine Message::Float(std::string message, float time) {
  engine::Engine& e = scene().engine();
  engine::Entity* copy = scene().Instantiate(textPrefab->entity(), &transform());
  engine::Ref<engine::Entity> alive = copy;
  engine::Ref<engine::ui::TextGraphic> text = copy->GetComponent<engine::ui::TextGraphic>();
  if (auto* t = text.get()) {
    t->SetText(message);
    t->SetAlpha(startAlpha);
  }
  float elapsed = 0;
  const engine::Vec3 start = copy->transform().position();
  // With reduced motion the text fades where it appeared, without rising.
  const engine::Vec3 end =
      MotionSettings::ReducedIn(scene()) ? start : start + direction * movingSize;
  for (;;) {
    // Checked first after each wait, since `copy` is a raw pointer that dangles once the entity is
    // destroyed.
    if (!alive) co_return;  // destroyed by someone else
    // Tested before the time advances, so the step that clamps f to 1 stays for a frame. With time
    // 1 and steps of 0.6, f is 0.6, then 1 at elapsed 1.2, and the next pass destroys the copy.
    if (elapsed > time) {
      scene().Destroy(copy);
      co_return;
    }
    elapsed += e.clock().deltaTime();
    // A zero duration is at its end at once (no 0 / 0).
    float f = time > 0 ? std::clamp(elapsed / time, 0.0f, 1.0f) : 1.0f;
    copy->transform().SetPosition(start + (end - start) * f);
    // The text can go while its entity stays, so it has its own check. With the default alphas 1
    // and 0, f = 0.25 gives 0.75.
    if (auto* t = text.get()) t->SetAlpha(startAlpha + (endAlpha - startAlpha) * f);
    co_await engine::NextFrame{};
  }
}

}  // namespace MIRN::Systems::UI
