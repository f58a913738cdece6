/*
 * Steps a scene's virtual cameras and brains from two lists of non-owning pointers, and registers
 * itself as the scene's CameraRig service so that components can find it.
 */
#include "platform/render/camera_rig.h"

#include <algorithm>

#include "platform/render/camera_brain.h"
#include "platform/render/virtual_camera.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  // Adding twice is harmless, so no camera or brain is stepped twice per update.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

CameraRig::CameraRig(Scene& scene) : scene_(scene) {
  scene_.SetService<CameraRig>(this);
  std::vector<VirtualCamera*> cameras = scene_.FindAll<VirtualCamera>();
  // Restores the order of enabling, whatever order FindAll() returns.
  std::sort(cameras.begin(), cameras.end(), [](VirtualCamera* a, VirtualCamera* b) {
    return a->enabledSerial() < b->enabledSerial();
  });
  for (VirtualCamera* c : cameras) Add(*c);
  for (CameraBrain* b : scene_.FindAll<CameraBrain>()) Add(*b);
}

CameraRig::~CameraRig() {
  // Clears the service only if it is still this rig, leaving a replacement registered.
  if (scene_.Service<CameraRig>() == this) scene_.SetService<CameraRig>(nullptr);
}

void CameraRig::Add(VirtualCamera& camera) {
  AddOnce(cameras_, &camera);
}

void CameraRig::Remove(VirtualCamera& camera) {
  std::erase(cameras_, &camera);
}

void CameraRig::Add(CameraBrain& brain) {
  AddOnce(brains_, &brain);
}

void CameraRig::Remove(CameraBrain& brain) {
  std::erase(brains_, &brain);
}

void CameraRig::Update(float deltaSeconds) {
  for (VirtualCamera* c : cameras_) c->Step(deltaSeconds);
  // Runs second so that brains read poses already moved by this update.
  for (CameraBrain* b : brains_) b->Step(deltaSeconds, cameras_);
}

}  // namespace engine
