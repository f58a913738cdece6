// The GL backend's 3D world read back from its framebuffer: a lit cube, a
// particle square, the style's sky, surface patterns and fog where the
// camera sees them. Like the SDL window tests, one
// GL context serves the whole process and is never torn down (tearing
// Mesa's GL down leaks inside Mesa, which LeakSanitizer reports); here it is
// an EGL pbuffer context on Mesa's surfaceless platform, which needs neither
// a window nor a display. Skipped where no such context can be made.
#include "platform/render/gl_render_backend.h"

#include <epoxy/egl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_simulation.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_style.h"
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

  // Lit by the ambient light alone, at full strength: a surface shows its
  // colour as it is.
  void LightByAmbientAlone() {
    scene.CreateEntity("Settings")->AddComponent<RenderSettings>()->ambientLight = {1, 1, 1, 1};
    AddLight({0, 0, 1}, {0, 0, 0, 1}, 0);
  }
  RenderStyle* AddStyle() { return scene.CreateEntity("Style")->AddComponent<RenderStyle>(); }
  static int Near(float channel) { return static_cast<int>(std::lround(channel * 255)); }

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

// The sky fills what the opaque meshes leave: the horizon's paler colour
// straight ahead, the deeper zenith colour overhead, never over a mesh, and
// under a see-through one.
TEST_F(GlRenderTest, TheSkyGradientIsBehindOpaqueMeshesAndUnderTranslucentOnes) {
  LightByAmbientAlone();
  AddStyle()->skyGradient = true;
  camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
  const Vec3 horizon{0.2f + 0.8f * 0.45f, 0.4f + 0.6f * 0.45f, 0.6f + 0.4f * 0.45f};
  const Vec3 zenith{0.2f * 0.55f, 0.4f * 0.7f, 0.6f * 0.95f};
  red.SetColor({1, 0, 0, 1});
  Cube({-1, 0, 0}, &red);
  Material glass;
  glass.SetColor({0, 1, 0, 0.5f});
  MeshRenderer* pane = Cube({1, 0, 0}, &glass);  // a flat square: one layer to see through
  pane->SetMesh("Quad");

  PixelImage frame = Draw();
  EXPECT_EQ(At(frame, -22, 0), (Rgba8{255, 0, 0, 255})) << "the opaque cube";
  // Straight ahead the way up is 0: 2% of the way from the horizon to the zenith.
  const Vec3 ahead = horizon + (zenith - horizon) * 0.0197f;
  const Rgba8 centre = At(frame, 0, 0);
  EXPECT_NEAR(centre.r, Near(ahead.x), 2);
  EXPECT_NEAR(centre.g, Near(ahead.y), 2);
  EXPECT_NEAR(centre.b, Near(ahead.z), 2);
  const Rgba8 overhead = frame.At(kSize / 2, 0);  // 45 degrees up: the zenith
  EXPECT_NEAR(overhead.r, Near(zenith.x), 2);
  EXPECT_NEAR(overhead.g, Near(zenith.y), 2);
  EXPECT_NEAR(overhead.b, Near(zenith.z), 2);
  // 45 degrees down: the horizon's colour, all the way to the corners.
  for (int x : {0, kSize / 2, kSize - 1}) {
    const Rgba8 below = frame.At(x, kSize - 1);
    EXPECT_NEAR(below.r, Near(horizon.x), 1);
    EXPECT_NEAR(below.g, Near(horizon.y), 1);
    EXPECT_NEAR(below.b, Near(horizon.z), 1);
  }
  const Rgba8 through = At(frame, 20, 0);  // half green over the sky
  EXPECT_NEAR(through.r, Near(0.5f * ahead.x), 2);
  EXPECT_NEAR(through.g, Near(0.5f + 0.5f * ahead.y), 2);
}

// Surface patterns are each part's own, whatever else the frame draws: a
// plain square beside a patterned one of the same mesh stays one colour,
// and the patterned one shows its two shades.
TEST_F(GlRenderTest, EachPartShowsItsOwnPatternBesideAPlainPartOfTheSameMesh) {
  LightByAmbientAlone();
  AddStyle();
  struct Case {
    const char* name;
    const char* knob;
    float value;
    float dark, light;  // the pattern's two shades, of the colour
  };
  std::vector<std::unique_ptr<Material>> materials;  // outlive the squares that show them
  for (const Case& c :
       {Case{"tiles", "_Tiles", 1, 0.9f, 1.05f}, Case{"stripes", "_Pattern", 1, 0.6f, 1},
        Case{"checks", "_Pattern", 2, 0.6f, 1}}) {
    SCOPED_TRACE(c.name);
    Material& plain = *materials.emplace_back(std::make_unique<Material>());
    Material& patterned = *materials.emplace_back(std::make_unique<Material>());
    plain.SetColor({0.4f, 0.4f, 0.4f, 1});
    patterned.SetColor({0.4f, 0.4f, 0.4f, 1});
    patterned.SetFloat(c.knob, c.value);
    std::vector<Entity*> made;
    for (auto [x, material] : {std::pair{-1.1f, &plain}, {1.1f, &patterned}}) {
      // A 2 x 2 square facing the camera.
      auto* square = scene.CreateEntity("Square")->AddComponent<MeshRenderer>();
      square->SetMesh("Plane");
      square->SetSharedMaterial(material);
      square->transform().SetPosition({x, 0, 0});
      square->transform().SetRotation(Quat::AngleAxis(-90, Vec3::Right()));
      square->transform().SetLocalScale({0.2f, 1, 0.2f});
      made.push_back(&square->entity());
    }
    PixelImage frame = Draw();
    std::set<int> plainShades, patternShades;
    for (int y = -15; y <= 15; y += 3)
      for (int x = 3; x <= 40; x += 3) {
        plainShades.insert(At(frame, -x, y).r);
        patternShades.insert(At(frame, x, y).r);
      }
    EXPECT_EQ(plainShades, (std::set<int>{Near(0.4f)})) << "the plain square";
    EXPECT_EQ(patternShades, (std::set<int>{Near(0.4f * c.dark), Near(0.4f * c.light)}))
        << "the patterned square";
    for (Entity* e : made) e->SetActive(false);
  }
}

// Fog fades what is far into the horizon's colour, at most 85% of the way,
// and leaves what is nearer than its start alone.
TEST_F(GlRenderTest, FogFadesFarSurfacesIntoTheHorizon) {
  LightByAmbientAlone();
  RenderStyle* style = AddStyle();
  style->fog = true;
  camera->backgroundColor = {0, 0, 1, 1};  // no gradient: the horizon is this colour
  red.SetColor({1, 0, 0, 1});
  Cube({0, 0, 0}, &red);  // its front face 4.5 away
  for (auto [start, end, fog] : {std::tuple{10.0f, 20.0f, 0.0f}, {1.0f, 2.0f, 0.85f}}) {
    SCOPED_TRACE(start);
    style->fogStart = start;
    style->fogEnd = end;
    const Rgba8 p = At(Draw(), 0, 0);
    EXPECT_NEAR(p.r, Near(1 - fog), 2);
    EXPECT_NEAR(p.b, Near(fog), 2);
  }
}

// A round mesh small on screen is drawn with fewer triangles; one large on
// screen keeps its full roundness. Either way its outline is the sphere's
// disk: a 12-gon covers 4.5% less than the disk, a 16-gon 2.5%, a 24-gon 1.1%.
TEST_F(GlRenderTest, ASphereCoversItsDiskWhetherLargeOrSmallOnScreen) {
  LightByAmbientAlone();
  red.SetColor({1, 0, 0, 1});
  MeshRenderer* sphere = Cube({0, 0, 0}, &red);
  sphere->SetMesh("Sphere");
  constexpr float kPi = 3.14159265f;
  // Large (full detail), middling (medium) and small (low).
  for (auto [diameter, least, most] :
       {std::tuple{4.0f, 0.98f, 1.02f}, {2.0f, 0.96f, 1.04f}, {1.0f, 0.9f, 1.1f}}) {
    SCOPED_TRACE(diameter);
    sphere->transform().SetLocalScale({diameter, diameter, diameter});
    // Seen from 5 away, the disk's radius on screen is 100 pixels times
    // the tangent of the angle the sphere fills.
    const float angle = std::asin(diameter * 0.5f / 5);
    const float radius = 100 * std::tan(angle);
    const PixelImage frame = Draw();
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) covered += frame.At(x, y).r > 127;
    const float disk = kPi * radius * radius;
    EXPECT_GE(covered, least * disk);
    EXPECT_LE(covered, most * disk);
  }
}

}  // namespace
}  // namespace engine
