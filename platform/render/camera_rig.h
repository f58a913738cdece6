// CameraRig: the per-scene service that runs the virtual camera rig. Made for
// a scene, it provides itself as the scene's service (Scene::Service<CameraRig>)
// until it is destroyed, and takes in the virtual cameras and brains already
// enabled there; later ones join when enabled and leave when disabled.
//
// The engine calls Update once per frame, after the game's per-frame updates,
// routines and tweens (so it sees where they put the targets) and before
// render. Update steps every enabled virtual camera (in the order they were
// enabled), then every brain (CameraBrain::Step). No game code runs inside.
// The scene must outlive the rig. Main thread only.
#pragma once

#include <vector>

namespace engine {

class CameraBrain;
class Scene;
class VirtualCamera;

class CameraRig {
 public:
  explicit CameraRig(Scene& scene);
  ~CameraRig();
  CameraRig(const CameraRig&) = delete;
  CameraRig& operator=(const CameraRig&) = delete;

  void Update(float deltaSeconds);

  // Membership; the components call these when enabled and disabled.
  void Add(VirtualCamera& camera);
  void Remove(VirtualCamera& camera);
  void Add(CameraBrain& brain);
  void Remove(CameraBrain& brain);

  const std::vector<VirtualCamera*>& virtualCameras() const { return cameras_; }
  const std::vector<CameraBrain*>& brains() const { return brains_; }

 private:
  Scene& scene_;
  std::vector<VirtualCamera*> cameras_;
  std::vector<CameraBrain*> brains_;
};

}  // namespace engine
