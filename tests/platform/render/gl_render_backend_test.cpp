// The GL backend's 3D world read back from its framebuffer: a lit cube and a
// particle square where the camera sees them. Like the SDL window tests, one
// GL context serves the whole process and is never torn down (tearing
// Mesa's GL down leaks inside Mesa, which LeakSanitizer reports); here it is
// an EGL pbuffer context on Mesa's surfaceless platform, which needs neither
// a window nor a display. Skipped where no such context can be made.
#include "platform/render/gl_render_backend.h"

#include <epoxy/egl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_simulation.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_types.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

constexpr int kSize = 200;

// Makes a GL 3.3 core context current, or says why not.
bool MakeContext(std::string& whyNot) {
  if (!epoxy_has_egl()) {
    whyNot = "no EGL library";
    return false;
  }
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    whyNot = "no surfaceless EGL platform";
    return false;
  }
  EGLDisplay display =
      eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    whyNot = "EGL does not start";
    return false;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,   EGL_RED_SIZE,    8,
                                     EGL_NONE};
  EGLConfig config;
  EGLint configs = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs == 0 ||
      !eglBindAPI(EGL_OPENGL_API)) {
    whyNot = "no desktop GL configuration";
    return false;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                      3,
                                      EGL_CONTEXT_MINOR_VERSION,
                                      3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  const EGLint surfaceAttributes[] = {EGL_WIDTH, kSize, EGL_HEIGHT, kSize, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
  if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE ||
      !eglMakeCurrent(display, surface, surface, context)) {
    whyNot = "no GL 3.3 core context";
    return false;
  }
  return true;
}

// The backend over a black clear colour, made once.
GlRenderBackend* SharedBackend(std::string& whyNot) {
  static std::string reason;
  static GlRenderBackend* shared = []() -> GlRenderBackend* {
    if (!MakeContext(reason)) return nullptr;
    GlRenderBackend::Settings settings;
    settings.clearColor = {0, 0, 0, 1};
    auto backend = GlRenderBackend::Create(settings, reason);
    if (backend) backend->SetTargetSize(kSize, kSize);
    return backend.release();
  }();
  whyNot = reason;
  return shared;
}

// A 90 degree camera 5 in front of the origin, looking along +z at a square
// screen: at depth d one world unit covers 100 / d pixels.
class GlRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes(TypeRegistry::Global());
    std::string whyNot;
    backend = SharedBackend(whyNot);
    if (!backend) GTEST_SKIP() << "no GL context here: " << whyNot;
    display.SetSize({kSize, kSize});
    scene.SetService(&display);
    camera = scene.CreateEntity("Camera")->AddComponent<Camera>();
    camera->fieldOfView = 90;
    camera->transform().SetPosition({0, 0, -5});
  }

  MeshRenderer* Cube(Vec3 position, Material* material) {
    auto* cube = scene.CreateEntity("Cube")->AddComponent<MeshRenderer>();
    cube->transform().SetPosition(position);
    cube->SetSharedMaterial(material);
    return cube;
  }
  Light* AddLight(Vec3 direction, ColorRGBA color, float intensity) {
    Entity* e = scene.CreateEntity("Light");
    e->transform().SetRotation(Quat::LookRotation(direction));
    auto* light = e->AddComponent<Light>();
    light->color = color;
    light->intensity = intensity;
    return light;
  }
  PixelImage Draw() {
    backend->RenderFrame(scene, nullptr);
    PixelImage frame;
    EXPECT_TRUE(backend->ReadLastFrame(frame));
    return frame;
  }
  // Pixel at a point of the screen with the origin at its centre, y up.
  static Rgba8 At(const PixelImage& frame, int x, int y) {
    return frame.At(kSize / 2 + x, kSize / 2 - 1 - y);
  }
  // The columns of the middle row where red is above `threshold`.
  static std::pair<int, int> RedColumns(const PixelImage& frame, int threshold = 20) {
    int first = kSize, last = -1;
    for (int x = 0; x < kSize; ++x)
      if (frame.At(x, kSize / 2).r > threshold) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    return {first - kSize / 2, last - kSize / 2};
  }

  GlRenderBackend* backend = nullptr;
  ui::Display display;
  Scene scene;
  Camera* camera = nullptr;
  Material red;
};

TEST_F(GlRenderTest, ALitCubeIsDrawnWhereTheCameraSeesItInTheLightsColour) {
  red.SetColor({1, 0, 0, 1});
  MeshRenderer* cube = Cube({1, 0, 0}, &red);
  // Without a light: the default one and the default ambient light.
  PixelImage frame = Draw();
  auto [left, right] = RedColumns(frame);
  // The front face, 1 across at depth 4.5, spans x 0.5 .. 1.5: 11 .. 33
  // pixels; left of it the side face shows back to x 0.5 at depth 5.5: 9.
  EXPECT_NEAR(left, 9, 1);
  EXPECT_NEAR(right, 33, 1);
  const float defaultShade =
      RenderSettings::kDefaultAmbient.r +
      Light::kDefaultColor.r * std::max(0.0f, Vec3::Dot({0, 0, -1}, -Light::DefaultDirection()));
  EXPECT_NEAR(At(frame, 22, 0).r, 255 * defaultShade, 2);
  EXPECT_EQ(At(frame, 22, 0).g, 0);
  EXPECT_EQ(At(frame, -22, 0), (Rgba8{0, 0, 0, 255}));

  // A light shining straight at the face, in the scene's ambient light.
  scene.CreateEntity("Settings")->AddComponent<RenderSettings>()->ambientLight = {0.2f, 0.2f, 0.2f,
                                                                                  1};
  Light* light = AddLight({0, 0, 1}, {1, 1, 1, 1}, 0.5f);
  EXPECT_NEAR(At(Draw(), 22, 0).r, 255 * 0.7f, 2);
  light->color = {0.5f, 1, 1, 1};
  EXPECT_NEAR(At(Draw(), 22, 0).r, 255 * 0.45f, 2) << "the light's colour tints it";

  // Turned by 45 degrees, light from the left: the left face is lit, the
  // right one gets the ambient light only.
  light->color = {1, 1, 1, 1};
  light->transform().SetRotation(Quat::LookRotation({1, 0, 0}));
  cube->transform().SetPosition({0, 0, 0});
  cube->transform().SetRotation(Quat::AngleAxis(45, Vec3::Up()));
  frame = Draw();
  EXPECT_NEAR(At(frame, -8, 0).r, 255 * (0.2f + 0.5f * 0.7071f), 2);
  EXPECT_NEAR(At(frame, 8, 0).r, 255 * 0.2f, 2);

  cube->SetEnabled(false);
  EXPECT_EQ(At(Draw(), 0, 0), (Rgba8{0, 0, 0, 255})) << "a disabled renderer draws nothing";
}

TEST_F(GlRenderTest, AParticleIsACameraFacingSquareBlendedOverTheSceneAndHiddenBehindMeshes) {
  ParticleSimulation simulation(scene, 1);
  Entity* effect = scene.CreateEntity("Effect");
  effect->SetActive(false);
  auto* particles = effect->AddComponent<ParticleSystem>();
  particles->startSpeed = {0, 0};
  particles->startSize = {1, 1};
  particles->startColor = {{0, 1, 0, 0.5f}, {0, 1, 0, 0.5f}};
  particles->emissionRate = 0;
  particles->bursts = {{0, 1}};
  effect->transform().SetPosition({-1.5f, 1, 0});  // depth 5: 20 pixels across
  effect->SetActive(true);
  simulation.Update(1.0f / 60);
  ASSERT_EQ(particles->particleCount(), 1);

  // Seen from a camera turned about its forward axis too: still upright
  // for the camera, 20 x 20 pixels around (-30, 20).
  for (float roll : {0.0f, 30.0f}) {
    SCOPED_TRACE(roll);
    camera->transform().SetRotation(Quat::AngleAxis(roll, Vec3::Forward()));
    PixelImage frame = Draw();
    const Vec3 centre = camera->WorldToScreenPoint({-1.5f, 1, 0});
    const int cx = static_cast<int>(centre.x) - kSize / 2,
              cy = static_cast<int>(centre.y) - kSize / 2;
    EXPECT_NEAR(At(frame, cx, cy).g, 128, 2) << "half of green over black";
    EXPECT_EQ(At(frame, cx, cy).r, 0);
    for (auto [dx, dy] : {std::pair{8, 8}, {-8, 8}, {8, -8}, {-8, -8}})
      EXPECT_GT(At(frame, cx + dx, cy + dy).g, 100) << "inside the square " << dx << "," << dy;
    for (auto [dx, dy] : {std::pair{13, 0}, {-13, 0}, {0, 13}, {0, -13}})
      EXPECT_EQ(At(frame, cx + dx, cy + dy).g, 0) << "outside the square " << dx << "," << dy;
  }
  camera->transform().SetRotation(Quat::Identity());

  // Over a red cube behind it: blended; behind a cube: hidden.
  red.SetColor({1, 0, 0, 1});
  scene.CreateEntity("Settings")->AddComponent<RenderSettings>()->ambientLight = {1, 1, 1, 1};
  AddLight({0, 0, 1}, {0, 0, 0, 1}, 0);
  MeshRenderer* wall = Cube({-1.5f, 1, 2}, &red);
  wall->transform().SetLocalScale({3, 3, 1});
  Rgba8 over = At(Draw(), -30, 20);
  EXPECT_NEAR(over.r, 128, 2);
  EXPECT_NEAR(over.g, 128, 2);
  wall->transform().SetPosition({-1.5f, 1, -1});
  EXPECT_EQ(At(Draw(), -30, 20), (Rgba8{255, 0, 0, 255}));
}

}  // namespace
}  // namespace engine
