/*
 * Checks the render components as data, without drawing anything: world bounds, material
 * ownership, loading from content and validation. The fixture registers the render types first,
 * since content loading and field writing look types up in the global registry. Bounds are
 * compared with extents worked out by hand or with a box built from transformed corners. The
 * content tests take JSON through a loader into an asset database and a live scene, then read the
 * components back. The last test runs a table of bad settings through the components' own
 * validation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/assets/content_loader.h"
#include "platform/core/json_writer.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_types.h"
#include "platform/render/virtual_camera.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

// The tolerance is absolute, suited to the small coordinates used here. The label tells which case
// failed when this is called from a loop.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The box around the eight transformed corners, computed the slow way.
Bounds CornerBounds(const Mat4& m, const Bounds& local) {
  // Starts inside out, so the first corner sets both ends.
  Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) {
    // The three low bits of the counter choose the signs of x, y and z. For example, 5 is binary
    // 101 and gives the corner at +x, -y, +z.
    Vec3 corner = local.center + Vec3{(i & 1 ? 1.f : -1.f) * local.extents.x,
                                      (i & 2 ? 1.f : -1.f) * local.extents.y,
                                      (i & 4 ? 1.f : -1.f) * local.extents.z};
    Vec3 w = m.TransformPoint(corner);
    mn = Vec3::Min(mn, w);
    mx = Vec3::Max(mx, w);
  }
  return Bounds::FromMinMax(mn, mx);
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterRenderTypes(TypeRegistry::Global()); }
  // The mesh name doubles as the entity's name. The name need not be a known mesh; the bounds test
  // below passes one that is not.
  MeshRenderer* Renderer(const std::string& mesh, Transform* parent = nullptr) {
    auto* r = scene.CreateEntity(mesh, parent)->AddComponent<MeshRenderer>();
    r->SetMesh(mesh);
    return r;
  }
  Scene scene;
};

TEST_F(RendererTest, PrimitiveBoundsFollowPositionRotationAndScale) {
  MeshRenderer* cube = Renderer("Cube");
  Transform& t = cube->transform();
  t.SetPosition({1, 2, 3});
  t.SetLocalScale({2, 1, 1});
  // The turn is about y, so the half height stays 0.5 while x (half size 1) and z (half size 0.5)
  // mix. At 45 degrees both reach 1.5 * 0.7071, about 1.06.
  t.SetRotation(Quat::AngleAxis(45, Vec3::Up()));
  const float diagonal = 1.5f * std::sqrt(0.5f);  // (1 + 0.5) along each rotated axis
  ExpectNear(cube->bounds().center, {1, 2, 3}, "centre");
  ExpectNear(cube->bounds().extents, {diagonal, 0.5f, diagonal}, "extents");

  // With no rotation or scale, the world extents equal the local ones. An unknown mesh gives a box
  // of zero size that still sits at the entity's position.
  struct Case {
    const char* mesh;
    Vec3 extents;
  } cases[] = {{"Cube", {0.5f, 0.5f, 0.5f}}, {"Sphere", {0.5f, 0.5f, 0.5f}},
               {"Capsule", {0.5f, 1, 0.5f}}, {"Cylinder", {0.5f, 1, 0.5f}},
               {"Plane", {5, 0, 5}},         {"Quad", {0.5f, 0.5f, 0}},
               {"NoSuchMesh", {0, 0, 0}}};
  for (auto& c : cases) {
    MeshRenderer* r = Renderer(c.mesh);
    r->transform().SetPosition({0, 1, 0});
    ExpectNear(r->bounds().extents, c.extents, c.mesh);
    ExpectNear(r->bounds().center, {0, 1, 0}, c.mesh);
  }
}

TEST_F(RendererTest, BoundsUnderParentTransformsMatchTheTransformedCorners) {
  Entity* parent = scene.CreateEntity("Parent");
  parent->transform().SetPosition({-3, 0, 4});
  parent->transform().SetRotation(Quat::Euler({30, 0, 60}));
  // An uneven scale above a rotated child shears it, so the right box cannot be found from the
  // child's own rotation and scale alone. The whole matrix has to be used.
  parent->transform().SetLocalScale({1, 3, 0.5f});
  const Quat rotations[] = {Quat::Identity(), Quat::Euler({10, 20, 30}), Quat::Euler({90, 45, 0}),
                            Quat::Euler({-75, 200, 13})};
  for (const char* mesh : {"Capsule", "Plane", "Quad"})
    for (const Quat& q : rotations) {
      MeshRenderer* r = Renderer(mesh, &parent->transform());
      r->transform().SetLocalPosition({1, 2, 3});
      r->transform().SetLocalRotation(q);
      r->transform().SetLocalScale({0.5f, 2, 1.5f});
      // The reference result comes from the same world matrix, so this checks how the box is
      // fitted and not the matrix itself.
      Bounds expected =
          CornerBounds(r->transform().localToWorldMatrix(), *MeshRenderer::LocalMeshBounds(mesh));
      ExpectNear(r->bounds().center, expected.center, mesh);
      ExpectNear(r->bounds().extents, expected.extents, mesh);
    }
}

TEST_F(RendererTest, MaterialsAreOwnCopiesMadeOnFirstAccess) {
  Material shared, other;
  shared.SetName("Skin");
  shared.SetColor({1, 0, 0, 1});
  shared.SetFloat("_Fill", 0.25f);
  MeshRenderer* a = Renderer("Cube");
  MeshRenderer* b = Renderer("Cube");
  // Two slots, the second empty; the other renderer uses the same material, to show that copies
  // are made per renderer.
  a->SetSharedMaterials({&shared, nullptr});
  b->SetSharedMaterials({&shared});
  // Before materials() is called, the shared material itself is drawn and no copy exists.
  EXPECT_EQ(a->drawnMaterials(), (std::vector<Material*>{&shared, nullptr}));

  // This first access makes the copies and switches drawing over to them, while the shared slots
  // go on naming the authored material.
  std::vector<Material*> own = a->materials();
  ASSERT_EQ(own.size(), 2u);
  ASSERT_NE(own[0], &shared);
  EXPECT_EQ(own[1], nullptr) << "an empty slot stays empty";
  EXPECT_EQ(own[0]->name(), "Skin (Instance)");
  EXPECT_EQ(own[0]->GetFloat("_Fill"), 0.25f);
  EXPECT_EQ(own[0]->color(), shared.color());
  // Changing the copy must not reach the original, or one renderer's change would show on others
  // that use the same material.
  own[0]->SetFloat("_Fill", 0.75f);
  EXPECT_EQ(shared.GetFloat("_Fill"), 0.25f) << "the shared material is untouched";
  EXPECT_EQ(a->materials()[0], own[0]) << "made once";
  EXPECT_EQ(a->sharedMaterials()[0].get(), &shared) << "slots keep the authored material";
  EXPECT_EQ(a->drawnMaterials()[0], own[0]);
  EXPECT_EQ(b->drawnMaterials()[0], &shared) << "other renderers are not affected";

  // Assigning slots takes the earlier copies out of drawing, although the same shared material
  // returns in another slot. The old copy is still read below, so it must not be freed here.
  a->SetSharedMaterials({&other, &shared});
  EXPECT_EQ(a->drawnMaterials(), (std::vector<Material*>{&other, &shared}))
      << "new slots draw the new materials";
  EXPECT_EQ(own[0]->GetFloat("_Fill"), 0.75f) << "an earlier copy stays valid";
  std::vector<Material*> again = a->materials();
  // Asking again makes copies for the new slots: the first now comes from the other material, and
  // the second is again not the shared one itself.
  EXPECT_NE(again[0], own[0]);
  EXPECT_NE(again[1], &shared);
}

// A flash swaps one slot at a time and later puts the shared material back:
// the renderer's own copy of that material is drawn again.
TEST_F(RendererTest, OneSlotChangesInPlaceAndItsOwnCopyComesBackWithItsMaterial) {
  Material skin, flash;
  MeshRenderer* r = Renderer("Cube");
  r->SetSharedMaterials({&skin, &skin});
  std::vector<Material*> own = r->materials();
  // Slot 1 now draws the flash material itself, not a copy of it, and slot 0 keeps its own copy.
  r->SetSharedMaterialAt(1, &flash);
  // There are two slots, so 0 and 1 are valid. Index 2 neither fails nor adds a slot.
  r->SetSharedMaterialAt(2, &flash);  // past the last slot: ignored
  EXPECT_EQ(r->slotCount(), 2u);
  EXPECT_EQ(r->drawnMaterials(), (std::vector<Material*>{own[0], &flash}));
  r->SetSharedMaterialAt(1, &skin);
  // Compares pointers: the copies made at the start come back, so values set on them before the
  // flash are not lost.
  EXPECT_EQ(r->drawnMaterials(), own);
}

TEST_F(RendererTest, MaterialParametersAreNamedFloats) {
  Material m;
  EXPECT_FALSE(m.HasProperty("_Radius"));
  // A missing parameter reads as 0, so only HasProperty tells it apart from one that was set to 0.
  EXPECT_EQ(m.GetFloat("_Radius"), 0);
  m.SetFloat("_Radius", 2);
  // A second write replaces the value under that name, which is why a single entry is left at the
  // end.
  m.SetFloat("_Radius", 3);
  EXPECT_TRUE(m.HasProperty("_Radius"));
  EXPECT_EQ(m.GetFloat("_Radius"), 3);
  EXPECT_EQ(m.floats().size(), 1u);
}

TEST_F(RendererTest, AuthoredRenderTypesRoundTripThroughContent) {
  AssetDatabase db;
  ContentLoader loader(db);
  loader.Load({{"render.json", R"({
    "assets": [{"type": "Material", "name": "Red", "color": {"r": 1, "g": 0, "b": 0, "a": 0.5},
                "texture": "Dots", "floats": {"_Fill": 0.5}}],
    "scene": [{"name": "Box", "tag": "MainCamera", "components": [
      {"type": "MeshRenderer", "mesh": "Sphere", "sharedMaterials": ["Red", null]},
      {"type": "Camera", "fieldOfView": 40, "nearClipPlane": 1, "farClipPlane": 50}]}]})"}});
  Scene live;
  Entity* box = loader.InstantiateScene(live).front();
  auto* renderer = box->GetComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->mesh(), "Sphere");
  // The live renderer points at the material in the database; instantiating the scene does not
  // duplicate it.
  EXPECT_EQ(renderer->sharedMaterial(), db.Find<Material>("Red"));
  EXPECT_EQ(Camera::Main(), box->GetComponent<Camera>());

  auto written = [](const Object& o) {
    std::string out;
    JsonWriter w(out);
    // typeid on the reference gives the object's actual class, so one helper serves materials,
    // renderers and cameras alike.
    TypeRegistry::Global().Find(typeid(o))->WriteFields(&o, w);
    return out;
  };
  EXPECT_EQ(written(*db.Find<Material>("Red")),
            R"({"color":{"r":1,"g":0,"b":0,"a":0.5},"texture":"Dots",)"
            R"("floats":{"_Fill":0.5}})");
  // The material is written by name and the empty slot as null, so slot positions survive the
  // round trip.
  EXPECT_EQ(written(*renderer), R"({"sharedMaterials":["Red",null],"mesh":"Sphere"})");
  // Fields absent from the input are written too, with their defaults. The comparison is exact, so
  // adding or reordering a field changes the expected text.
  EXPECT_EQ(written(*box->GetComponent<Camera>()),
            R"({"fieldOfView":40,"nearClipPlane":1,"farClipPlane":50,"orthographic":false,)"
            R"("orthographicSize":5,"backgroundColor":{"r":0,"g":0,"b":0,"a":0}})");

  AssetDatabase otherDb;
  ContentLoader other(otherDb);
  try {
    other.Load({{"bad.json", R"({"assets": [{"type": "Material", "name": "M",
                                            "floats": {"_Fill": "half"}}]})"}});
    ADD_FAILURE() << "a parameter must be a number";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(),
                 "bad.json:2:65: /assets/0/floats/_Fill (asset M): expected a number, got a text");
  }

  ContentReport report;
  // The far plane at 0.5 now lies in front of the near plane at 1, which is an error. The unknown
  // mesh set next is reported too, but not as an error.
  box->GetComponent<Camera>()->farClipPlane = 0.5f;
  renderer->SetMesh("Teapot");
  box->GetComponent<Camera>()->Validate(report);
  renderer->Validate(report);
  ASSERT_EQ(report.entries().size(), 2u);
  EXPECT_TRUE(report.entries()[0].error);
  EXPECT_FALSE(report.entries()[1].error);
}

TEST_F(RendererTest, TheRigLightsAndParticlesAreAuthoredInContent) {
  AssetDatabase db;
  ContentLoader loader(db);
  loader.Load({{"course.json", R"({
    "scene": [
      {"name": "Runner", "transform": {"localPosition": {"x": 1, "y": 0, "z": 2}}},
      {"name": "Sun", "transform": {"localEulerAngles": {"x": 90, "y": 0, "z": 0}},
       "components": [{"type": "Light", "color": {"r": 1, "g": 0.5, "b": 0, "a": 1},
                       "intensity": 0.8},
                      {"type": "RenderSettings", "ambientLight": {"r": 0.1, "g": 0.1, "b": 0.2}}]},
      {"name": "Eye", "tag": "MainCamera",
       "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 3},
                      {"type": "CameraBrain", "blendTime": 0.25}]},
      {"name": "Follow", "components": [{"type": "VirtualCamera", "priority": 3,
        "follow": "Runner", "lookAt": "Runner", "followSpace": "World",
        "followOffset": {"x": 0, "y": 3, "z": -7}, "followDamping": {"x": 0.2, "y": 0, "z": 0.4},
        "lookAtDamping": 0.1, "fieldOfView": 50}]},
      {"name": "Sparks", "components": [{"type": "ParticleSystem", "duration": 2,
        "looping": false, "playOnAwake": false, "maxParticles": 64,
        "startLifetime": {"min": 0.5, "max": 1}, "startSpeed": {"min": 1, "max": 2},
        "startSize": {"min": 0.1, "max": 0.2},
        "startColor": {"min": {"r": 1, "g": 1, "b": 0, "a": 1}, "max": {"r": 1, "g": 0, "b": 0, "a": 1}},
        "colorOverLifetime": {"start": {"r": 1, "g": 1, "b": 1, "a": 1},
                              "end": {"r": 1, "g": 1, "b": 1, "a": 0}},
        "gravityModifier": 0.5, "emissionRate": 12, "bursts": [{"time": 0, "count": 8}],
        "coneAngle": 40, "randomSeed": 9}]}]})"}});
  // The database and loader stay in scope while the live scene is in use.
  Scene live;
  loader.InstantiateScene(live);
  auto* follow = live.FindEntity("Follow")->GetComponent<VirtualCamera>();
  ASSERT_NE(follow, nullptr);
  // The name in the content has to resolve to the Runner inside this scene, so the camera follows
  // an object that really moves here.
  EXPECT_EQ(follow->follow.get(), &live.FindEntity("Runner")->transform()) << "the live copy";
  EXPECT_EQ(follow->lookAt.get(), follow->follow.get());
  EXPECT_EQ(follow->followSpace, FollowSpace::World);
  EXPECT_EQ(follow->followDamping, (Vec3{0.2f, 0, 0.4f}));
  EXPECT_EQ(follow->priority, 3);
  EXPECT_EQ(live.FindEntity("Eye")->GetComponent<CameraBrain>()->blendTime, 0.25f);
  EXPECT_TRUE(Camera::Main(live)->orthographic);
  auto* sparks = live.FindEntity("Sparks")->GetComponent<ParticleSystem>();
  EXPECT_FALSE(sparks->isPlaying()) << "playOnAwake is off";
  ASSERT_EQ(sparks->bursts.size(), 1u);
  EXPECT_EQ(sparks->bursts[0].count, 8);
  EXPECT_EQ(sparks->startColor.max, (ColorRGBA{1, 0, 0, 1}));
  EXPECT_EQ(sparks->colorOverLifetime.end.a, 0);
  EXPECT_EQ(sparks->randomSeed, 9u);
  const Light* sun = Light::Find(live);
  ASSERT_NE(sun, nullptr);
  // Turning 90 degrees about x tips the forward direction straight down, which also shows that the
  // authored angles are in degrees.
  ExpectNear(sun->direction(), {0, -1, 0}, "pitched down 90 degrees");
  // The content leaves out alpha, and it comes back as 1.
  EXPECT_EQ(RenderSettings::AmbientOf(live), (ColorRGBA{0.1f, 0.1f, 0.2f, 1}));

  AssetDatabase otherDb;
  ContentLoader other(otherDb);
  try {
    // As in the earlier bad file, the column in the message depends on the indentation inside this
    // text; 59 is where "Screen" starts.
    other.Load({{"bad.json", R"({"scene": [{"name": "V", "components": [
                 {"type": "VirtualCamera", "followSpace": "Screen"}]}]})"}});
    ADD_FAILURE() << "an unknown follow space";
  } catch (const ContentError& e) {
    EXPECT_STREQ(
        e.what(),
        "bad.json:2:59: /scene/0/components/0/followSpace (V): expected one of Target, World, "
        "got \"Screen\"");
  }
}

TEST_F(RendererTest, ValidationNamesAuthoredValuesThatCannotWork) {
  struct Case {
    const char* what;
    std::function<void(Entity&)> make;
    std::string message;  // the start of the one entry expected
    bool error;
  } cases[] = {
      {"orthographic size",
       [](Entity& e) {
         auto* c = e.AddComponent<Camera>();
         c->orthographic = true;
         c->orthographicSize = 0;
       },
       "Camera: orthographicSize must be positive", true},
      {"slots beyond the submeshes",
       [](Entity& e) {
         // No mesh is set, yet the message names the Cube: that is the renderer's default, with
         // one submesh for the two slots.
         e.AddComponent<MeshRenderer>()->SetSharedMaterials({nullptr, nullptr});
       },
       "MeshRenderer: 2 material slots for the 1 submesh(es) of \"Cube\"", false},
      {"negative damping",
       [](Entity& e) {
         e.AddComponent<VirtualCamera>()->followDamping = {0, -1, 0};
       },
       "VirtualCamera: followDamping must not be negative", true},
      {"a camera following its own child",
       [](Entity& e) {
         auto* v = e.AddComponent<VirtualCamera>();
         // The target is a child of the camera's own entity, so moving the camera would move its
         // target as well.
         v->follow = &e.scene().CreateEntity("Child", &e.transform())->transform();
       },
       "VirtualCamera: it follows a target inside its own subtree", true},
      {"a brain without a camera", [](Entity& e) { e.AddComponent<CameraBrain>(); },
       "CameraBrain: no Camera on its entity", false},
      {"negative blend",
       [](Entity& e) {
         // The camera is added only so that the brain does not also report a missing one, which
         // would make two entries.
         e.AddComponent<Camera>();
         e.AddComponent<CameraBrain>()->blendTime = -1;
       },
       "CameraBrain: blendTime must not be negative", true},
      {"no duration", [](Entity& e) { e.AddComponent<ParticleSystem>()->duration = 0; },
       "ParticleSystem: duration must be positive", true},
      {"an empty range",
       [](Entity& e) {
         e.AddComponent<ParticleSystem>()->startSize = {2, 1};
       },
       "ParticleSystem: startSize: min must not exceed max", true},
      {"a burst after the end",
       [](Entity& e) {
         auto* p = e.AddComponent<ParticleSystem>();
         // Looping is off, so a burst at 9 s, after the single cycle has ended, could never fire.
         // This is reported without being an error.
         p->looping = false;
         p->bursts = {{9, 1}};
       },
       "ParticleSystem: a burst at 9", false},
      {"a negative light", [](Entity& e) { e.AddComponent<Light>()->intensity = -1; },
       "Light: intensity must not be negative", true},
  };
  for (const Case& c : cases) {
    Scene templates(false);  // validated as authored: nothing runs
    Entity* e = templates.CreateEntity("E");
    c.make(*e);
    ContentReport report;
    // Goes over all components on the entity, so helpers such as the added camera must validate
    // without entries of their own.
    for (auto& component : e->components()) component->Validate(report);
    ASSERT_EQ(report.entries().size(), 1u) << c.what;
    // Only the start of the message is compared, so details after it may change without breaking
    // the table.
    EXPECT_TRUE(report.entries()[0].message.starts_with(c.message))
        << c.what << ": " << report.entries()[0].message;
    EXPECT_EQ(report.entries()[0].error, c.error) << c.what;
  }
}

}  // namespace
}  // namespace engine
