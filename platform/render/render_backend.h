// RenderBackend: what turns a scene into pixels, called once per frame from
// the frame loop's render stage. A backend draws every enabled renderer of
// the scene, active in the hierarchy, and its UI canvases, through the camera
// it is given (the main camera when the caller passes null); it must not
// change the scene. The window backend tells it the size in pixels it draws
// to before the first frame and after each resize. ReadLastFrame copies the
// last frame drawn, where the backend keeps pixels. NullRenderBackend draws
// nothing, keeps no pixels and counts frames: tests and headless runs use it.
// A backend that cannot do something logs once and carries on.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/pixel_image.h"
#include "platform/ui/font_metrics.h"

namespace engine {

class Scene;
class Camera;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  virtual void SetTargetSize(int /*width*/, int /*height*/) {}
  virtual void RenderFrame(const Scene& scene, const Camera* camera) = 0;
  // False (and `out` left alone) when no frame was drawn at the current size
  // or the backend keeps no pixels.
  virtual bool ReadLastFrame(PixelImage& /*out*/) const { return false; }
  // The metrics of the font the backend draws text with; null when it has
  // none (text then measures with fixed advances).
  virtual std::shared_ptr<const ui::FontMetrics> fontMetrics() const { return nullptr; }
};

class NullRenderBackend : public RenderBackend {
 public:
  const char* name() const override { return "null"; }
  void RenderFrame(const Scene&, const Camera*) override { ++framesRendered_; }
  uint64_t framesRendered() const { return framesRendered_; }

 private:
  uint64_t framesRendered_ = 0;
};

}  // namespace engine
