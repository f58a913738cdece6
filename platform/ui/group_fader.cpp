/*
 * Answers what the faders above an entity do to it by walking from the entity up to the root on
 * each query, so a fader that is switched, moved or changed needs no notification.
 */
#include "platform/ui/group_fader.h"

#include "platform/core/reflection.h"

#include "platform/scene/entity.h"

namespace engine::ui {
namespace {

// Calls visit for every counting fader on the entity and its ancestors, until
// it returns false.
template <class F>
void ForEachFader(const Entity& entity, F&& visit) {
  for (const Transform* t = &entity.transform(); t; t = t->parent())
    for (auto& c : t->entity().components())
      if (auto* fader = dynamic_cast<const GroupFader*>(c.get());
          fader && fader->enabled() && !fader->IsDestroying())
        if (!visit(*fader)) return;
}

}  // namespace

void GroupFader::Describe(TypeBuilder<GroupFader>& t) {
  // Registered through the setter, not as a plain field, so that a value written this way is
  // clamped too.
  t.Property("alpha", &GroupFader::alpha, &GroupFader::SetAlpha,
             "Opacity of the element and everything below it (0 to 1)");
  t.Field("blocksRaycasts", &GroupFader::blocksRaycasts_, "Whether the group takes pointer hits");
  t.Field("interactable", &GroupFader::interactable_, "Whether buttons in the group react");
}

void GroupFader::SetAlpha(float alpha) {
  alpha_ = Clamp01(alpha);
}

float GroupFader::EffectiveAlpha(const Entity& entity) {
  float alpha = 1;
  // Returning true keeps the walk going to the root: faders at 0.5 and 0.4 give 0.2, and no fader
  // gives 1.
  ForEachFader(entity, [&](const GroupFader& f) {
    alpha *= f.alpha_;
    return true;
  });
  return alpha;
}

bool GroupFader::AllowsRaycasts(const Entity& entity) {
  bool allows = true;
  // The assignment is also the visitor's result, so the first fader with the flag off ends the
  // walk and leaves allows false.
  ForEachFader(entity, [&](const GroupFader& f) { return allows = f.blocksRaycasts_; });
  return allows;
}

bool GroupFader::AllowsInteraction(const Entity& entity) {
  bool allows = true;
  ForEachFader(entity, [&](const GroupFader& f) { return allows = f.interactable_; });
  return allows;
}

}  // namespace engine::ui
