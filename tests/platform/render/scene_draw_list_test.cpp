// What a frame draws of the 3D world, as both backends work it out: which
// renderers and submeshes in which colours, the lighting, and the particles
// in drawing order. The null backend's counts come from the same list.
#include "platform/render/scene_draw_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_simulation.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_types.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_types.h"

namespace engine {
namespace {

// Compares each component with an absolute tolerance of 1e-4, because the values checked here pass
// through rotations and matrices and may differ from the exact ones by rounding. The text in what
// tells the failing checks apart.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A camera at the origin looking along +z.
class SceneDrawListTest : public ::testing::Test {
 protected:
  // The render types are registered before the first component is added. The registry is global
  // while the scene is new for each test, so this call repeats within one process.
  void SetUp() override {
    RegisterRenderTypes(TypeRegistry::Global());
    Entity* eye = scene.CreateEntity("Camera");
    eye->SetTag("MainCamera");
    camera = eye->AddComponent<Camera>();
  }
  // The slots are references to materials that the calling test keeps on its stack, so the list
  // has to be built while that test is still running.
  MeshRenderer* Renderer(const std::string& name, const std::string& mesh, Vec3 position,
                         std::vector<Ref<Material>> slots) {
    auto* r = scene.CreateEntity(name)->AddComponent<MeshRenderer>();
    r->SetMesh(mesh);
    r->transform().SetPosition(position);
    r->SetSharedMaterials(std::move(slots));
    return r;
  }
  // "name:submesh" per entry, with the colour's red channel as a number.
  std::vector<std::string> Drawn() {
    // The list is rebuilt on each call, so the answer follows changes made to the scene or camera
    // since the last one. It also stays filled, which lets a test read meshes() and
    // viewProjection() afterwards.
    list.Build(scene, *camera);
    std::vector<std::string> out;
    // Adding 0.5 before the cast rounds to the nearest tenth: red 0.5 becomes 5.5 and prints as
    // r5, red 1 becomes 10.5 and prints as r10.
    for (const MeshDraw& d : list.meshes())
      out.push_back(d.renderer->entity().name() + ":" + std::to_string(d.subMesh) + " r" +
                    std::to_string(static_cast<int>(d.color.r * 10 + 0.5f)));
    return out;
  }

  // The list's entries point at renderers that live in the scene. Declared after the scene, the
  // list is destroyed before it.
  Scene scene;
  Camera* camera = nullptr;
  SceneDrawList list;
};

TEST_F(SceneDrawListTest, EnabledRenderersInViewGiveOneEntryPerSubmeshInTheirSlotsColour) {
  Material half, full;
  half.SetColor({0.5f, 0, 0, 1});
  full.SetColor({1, 0, 0, 1});
  // This static call ties the bounds and a submesh count of 2 to the mesh name, which is why the
  // renderer called Parts gives two entries. It has one slot only, so its second entry falls back
  // to grey.
  MeshRenderer::RegisterMeshBounds("TwoParts", {{}, {1, 1, 1}}, 2);
  Renderer("Plain", "Cube", {0, 0, 5}, {&half});
  Renderer("Cylinder", "Cylinder", {1, 0, 5}, {&full});
  Renderer("NoSlots", "Sphere", {-1, 0, 5}, {});               // grey
  Renderer("EmptySlot", "Capsule", {0, 1, 5}, {nullptr});      // grey
  Renderer("ExtraSlots", "Quad", {0, -1, 5}, {&full, &half});  // one submesh
  Renderer("Parts", "TwoParts", {2, 0, 9}, {&half});           // the second part is grey
  Renderer("Behind", "Cube", {0, 0, -5}, {&full});             // culled
  Renderer("FarAway", "Plane", {0, 0, 2000}, {&full});         // beyond the far plane
  Renderer("Unknown", "Teapot", {0, 0, 5}, {&full});           // nothing to draw
  // This one and the next stand in plain view at z 6, so only the component's enabled flag here,
  // and the entity's active flag there, can keep them out.
  Renderer("Disabled", "Cube", {0, 0, 6}, {&full})->SetEnabled(false);
  Renderer("Inactive", "Cube", {0, 0, 6}, {&full})->entity().SetActive(false);
  // Entries come in the order the renderers were created, with the submeshes of one renderer side
  // by side. Red shows the source of the colour: r5 is the half material, r10 the full one and r8
  // the grey used without a material.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"Plain:0 r5", "Cylinder:0 r10", "NoSlots:0 r8",
                                               "EmptySlot:0 r8", "ExtraSlots:0 r10", "Parts:0 r5",
                                               "Parts:1 r8"}));
  const MeshDraw& plain = list.meshes()[0];
  ExpectNear(plain.model.TransformPoint({0, 0, 0}), {0, 0, 5}, "the model matrix");
  // The point lies on the camera's axis, so its x and y must come out as 0. Its depth is replaced
  // by 0 in the comparison, as only the centring matters here.
  const Vec3 ndc = list.viewProjection().TransformPoint({0, 0, 5});
  ExpectNear({ndc.x, ndc.y, 0}, {0, 0, 0}, "the view projection centres what is ahead");

  // A half turn about the up axis makes the camera look along -z. Behind, at z -5, comes into
  // view, and the renderers at positive z drop out.
  camera->transform().SetRotation(Quat::AngleAxis(180, Vec3::Up()));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"Behind:0 r10"})) << "turned round";
}

TEST_F(SceneDrawListTest, TheFirstEnabledLightAndTheRenderSettingsLightTheScene) {
  // The scene has neither a light nor render settings yet, so all three values must be the
  // defaults. LightingOf works from the scene alone and needs no camera or built list.
  SceneLighting lighting = SceneDrawList::LightingOf(scene);
  // toLight points from the scene towards the light, hence the minus sign before the direction in
  // which the light shines.
  ExpectNear(lighting.toLight, -Light::DefaultDirection(), "the default light");
  EXPECT_EQ(lighting.light, Light::kDefaultColor);
  EXPECT_EQ(lighting.ambient, RenderSettings::kDefaultAmbient);

  // Turns the entity so that it faces along the given direction, which is the way its light
  // shines: (0, -1, 0) gives a toLight of (0, 1, 0).
  auto light = [&](const char* name, Vec3 direction, ColorRGBA color, float intensity) {
    Entity* e = scene.CreateEntity(name);
    e->transform().SetRotation(Quat::LookRotation(direction));
    auto* l = e->AddComponent<Light>();
    l->color = color;
    l->intensity = intensity;
    return l;
  };
  Light* sun = light("Sun", {0, -1, 0}, {1, 0.5f, 0.25f, 1}, 2);
  // Made second, so it has no effect while the sun is enabled and takes over once the sun is
  // switched off below.
  light("Lamp", {1, 0, 0}, {1, 1, 1, 1}, 1);
  scene.CreateEntity("Settings")->AddComponent<RenderSettings>()->ambientLight = {0.1f, 0.2f, 0.3f,
                                                                                  1};
  lighting = SceneDrawList::LightingOf(scene);
  ExpectNear(lighting.toLight, {0, 1, 0}, "towards the sun");
  // Intensity 2 doubles red, green and blue, (1, 0.5, 0.25) to (2, 1, 0.5). Alpha stays 1, and red
  // is not clamped to 1.
  EXPECT_EQ(lighting.light, (ColorRGBA{2, 1, 0.5f, 1})) << "colour times intensity";
  EXPECT_EQ(lighting.ambient, (ColorRGBA{0.1f, 0.2f, 0.3f, 1}));
  sun->SetEnabled(false);
  ExpectNear(SceneDrawList::LightingOf(scene).toLight, {-1, 0, 0}, "the next enabled light");
}

TEST_F(SceneDrawListTest, ParticlesInFrontOfTheCameraComeFarToNear) {
  ParticleSimulation simulation(scene, 3);
  auto effect = [&](const char* name, Vec3 position) {
    Entity* e = scene.CreateEntity(name);
    // The entity stays inactive while its system is set up, so the system starts with its burst,
    // speeds and position already in place.
    e->SetActive(false);
    auto* ps = e->AddComponent<ParticleSystem>();
    ps->emissionRate = 0;
    // With the emission rate at 0, the burst is the only source, so each system makes 40
    // particles.
    ps->bursts = {{0, 40}};
    ps->startSpeed = {0, 20};
    ps->coneAngle = 180;
    e->transform().SetPosition(position);
    e->SetActive(true);
    return ps;
  };
  effect("Ahead", {0, 0, 10});
  effect("Around", {0, 0, 0});
  ParticleSystem* hidden = effect("Hidden", {0, 0, 20});
  // Thirty steps of 1/60 make half a second. At start speeds of up to 20 that is up to 10 units of
  // travel, enough to spread the particles of Around to both sides of the camera.
  for (int i = 0; i < 30; ++i) simulation.Update(1.0f / 60);
  // Disabled only after the updates, when its burst is already out. If its particles were still
  // drawn, they would push the count past the limit of 80.
  hidden->SetEnabled(false);
  list.Build(scene, *camera);
  const auto& drawn = list.particles();
  // More than 40 means that Ahead alone does not explain the count. Fewer than 80 means that some
  // of the 80 from Ahead and Around were dropped.
  ASSERT_GT(drawn.size(), 40u);
  EXPECT_LT(drawn.size(), 80u) << "particles behind the camera are left out";
  // The camera sits at the origin looking along +z, so z is the depth. Equal depths are allowed in
  // either order.
  for (size_t i = 1; i < drawn.size(); ++i)
    EXPECT_GE(drawn[i - 1].center.z, drawn[i].center.z) << "far to near at " << i;
  // The far edge decides, not the centre: a particle whose centre is behind the near plane still
  // counts if half its size reaches past it.
  for (const ParticleDraw& p : drawn) EXPECT_GT(p.center.z + p.size * 0.5f, camera->nearClipPlane);
  ExpectNear(list.cameraRight(), {1, 0, 0}, "squares face the camera");
  ExpectNear(list.cameraUp(), {0, 1, 0}, "squares face the camera");
}

// Uses its own scene instead of the fixture's, because the first frame has to be rendered without
// a camera.
TEST(NullRenderBackend, DoesTheWorkOfAFrameButTheGlCallsAndCountsWhatItWouldDraw) {
  ui::RegisterUiTypes(TypeRegistry::Global());
  RegisterRenderTypes(TypeRegistry::Global());
  Scene scene;
  NullRenderBackend backend;
  ParticleSimulation simulation(scene, 1);
  scene.CreateEntity("Cube")->AddComponent<MeshRenderer>()->transform().SetPosition({0, 0, 3});
  Entity* effect = scene.CreateEntity("Effect");
  effect->SetActive(false);
  auto* ps = effect->AddComponent<ParticleSystem>();
  ps->emissionRate = 0;
  // Without speed the particles stay at z 4, where the camera made later sees all seven.
  ps->startSpeed = {0, 0};
  ps->bursts = {{0, 7}};
  effect->transform().SetPosition({0, 0, 4});
  effect->SetActive(true);
  simulation.Update(0.1f);
  Entity* canvas =
      scene.CreateEntity("Canvas", nullptr, TypeRegistry::Global().Find<ui::RectTransform>());
  canvas->AddComponent<ui::Canvas>();
  scene
      .CreateEntity("Image", &canvas->transform(), TypeRegistry::Global().Find<ui::RectTransform>())
      ->AddComponent<ui::Image>();

  backend.RenderFrame(scene, nullptr);
  EXPECT_EQ(backend.meshesDrawn(), 0u) << "no camera: no 3D world";
  EXPECT_EQ(backend.uiItemsDrawn(), 1u) << "the UI all the same";
  // At the origin, looking along +z, it has the cube at z 3 and the effect at z 4 in front of it.
  // It carries no tag, so the backend must accept an untagged camera.
  scene.CreateEntity("Camera")->AddComponent<Camera>();
  backend.RenderFrame(scene, nullptr);
  // The frame count adds up over both calls, while the item counts describe the last frame only:
  // the UI item was drawn twice and still counts as 1.
  EXPECT_EQ(backend.framesRendered(), 2u);
  EXPECT_EQ(backend.meshesDrawn(), 1u);
  EXPECT_EQ(backend.particlesDrawn(), 7u);
  EXPECT_EQ(backend.uiItemsDrawn(), 1u);
  EXPECT_STREQ(backend.name(), "null");
  PixelImage none;
  EXPECT_FALSE(backend.ReadLastFrame(none)) << "it keeps no pixels";
}

}  // namespace
}  // namespace engine
