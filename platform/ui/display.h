// Display: the screen the game draws to, its size in pixels and the font
// metrics that text measures with when a widget names none. The engine owns
// one and provides it to its scene (Scene::Service<Display>); the app sets its
// size from the window and its metrics from the renderer's font. Cameras,
// canvases, the UI event system and text read it through Of, which gives a
// scene without a display the default one (1080 x 1920, fixed-advance
// metrics), so a bare scene in a test behaves like a reference screen.
// textScale multiplies the size of every UI text (the player's larger-text
// setting); texts wrap and draw at the scaled size. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "platform/core/math.h"
#include "platform/ui/font_metrics.h"
#include "platform/ui/rect.h"

namespace engine {
class Scene;
}

namespace engine::ui {

class Display {
 public:
  static constexpr Vec2 kDefaultSize{1080, 1920};

  Vec2 size() const { return size_; }
  int width() const { return static_cast<int>(size_.x); }
  int height() const { return static_cast<int>(size_.y); }
  float aspect() const { return size_.x / size_.y; }
  // Throws std::invalid_argument unless both sides are positive.
  void SetSize(Vec2 pixels);
  // The part of the screen that nothing covers (a notch, rounded corners, a
  // system bar), in pixels with the origin at the bottom-left, as the
  // platform tells it; the whole screen when it tells nothing. Always inside
  // the screen, and the whole screen when what was set leaves nothing of it.
  // Canvases take a new one at their next layout (UiEventSystem::SetScreenSize).
  Rect safeArea() const;
  void SetSafeArea(std::optional<Rect> area) { safeArea_ = area; }

  const FontMetrics& fontMetrics() const;
  // The metrics set (null for the stand-in), for callers that cache layouts.
  const std::shared_ptr<const FontMetrics>& sharedFontMetrics() const { return metrics_; }
  // Null restores the fixed-advance stand-in.
  void SetFontMetrics(std::shared_ptr<const FontMetrics> metrics) { metrics_ = std::move(metrics); }

  float textScale() const { return textScale_; }
  // Kept within kMinTextScale..kMaxTextScale; not a number is 1.
  void SetTextScale(float scale);
  static constexpr float kMinTextScale = 0.5f, kMaxTextScale = 3.0f;

  // The scene's display, or the default one when the scene has none.
  static const Display& Of(const Scene& scene);
  // The scene's display when one was provided, else null.
  static Display* In(const Scene& scene);

 private:
  Vec2 size_ = kDefaultSize;
  std::optional<Rect> safeArea_;
  std::shared_ptr<const FontMetrics> metrics_;
  float textScale_ = 1;
};

}  // namespace engine::ui
