// RenderBackend: what turns a scene into pixels, called once per frame from
// the frame loop's render stage. A backend draws every enabled renderer of
// the scene, active in the hierarchy, through the camera it is given (the
// main camera when the caller passes null); it must not change the scene.
// NullRenderBackend draws nothing and counts frames: tests and headless runs
// use it. A backend that cannot do something logs once and carries on.
#pragma once

#include <cstdint>

namespace engine {

class Scene;
class Camera;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  virtual void RenderFrame(const Scene& scene, const Camera* camera) = 0;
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
