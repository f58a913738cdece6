/*
 * Builds a frame's draw list and counts its UI items without drawing them.
 */
#include "platform/render/render_backend.h"

#include "platform/render/camera.h"
#include "platform/render/ui_draw_list.h"

namespace engine {

void NullRenderBackend::RenderFrame(const Scene& scene, const Camera* camera) {
  ++framesRendered_;
  if (!camera) camera = Camera::Main(scene);
  // With no camera the old list must go, or the counts would repeat an earlier frame.
  if (camera)
    drawList_.Build(scene, *camera);
  else
    drawList_.Clear();
  uiItems_ = CollectUiDrawItems(scene).size();
}

}  // namespace engine
