// RenderBackend: what turns a scene into pixels, called once per frame from
// the frame loop's render stage. A backend draws the scene's 3D world as the
// SceneDrawList works it out (enabled mesh renderers, lit; particles) through
// the camera it is given (the main camera when the caller passes null; none,
// no 3D world), then its UI canvases over it; it must not change the scene.
// The window backend tells it the size in pixels it draws to before the
// first frame and after each resize. ReadLastFrame copies the last frame
// drawn, where the backend keeps pixels. NullRenderBackend does all the
// traversal work of a frame but the GL calls, keeps no pixels and counts
// what it would have drawn: tests, benchmarks and headless runs use it.
// A backend that cannot do something logs once and carries on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/render/pixel_image.h"
#include "platform/render/scene_draw_list.h"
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
  void RenderFrame(const Scene& scene, const Camera* camera) override;

  uint64_t framesRendered() const { return framesRendered_; }
  // What the last frame would have drawn: submesh draws, particle squares
  // and UI items (images and texts).
  size_t meshesDrawn() const { return drawList_.meshes().size(); }
  size_t particlesDrawn() const { return drawList_.particles().size(); }
  size_t uiItemsDrawn() const { return uiItems_; }
  const SceneDrawList& lastDrawList() const { return drawList_; }

 private:
  uint64_t framesRendered_ = 0;
  SceneDrawList drawList_;
  size_t uiItems_ = 0;
};

}  // namespace engine
