#include "platform/render/gl_render_backend.h"

#ifdef __EMSCRIPTEN__
// WebGL 2 is OpenGL ES 3.0; its functions come straight from Emscripten.
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/console.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive_meshes.h"
#include "platform/render/render_quality.h"
#include "platform/render/render_style.h"
#include "platform/render/scene_draw_list.h"
#include "platform/render/text_layout.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/scene.h"
#include "platform/ui/basic_text.h"
#include "platform/ui/strings.h"
#include "platform/ui/text.h"

namespace engine {
namespace {

// Positions in target pixels (origin bottom left), atlas coordinates, colour.
struct Vertex {
  // Init's attribute pointers follow this order: 2, 2 and 4 floats at locations 0, 1 and 2. Change
  // both together.
  float x, y, u, v, r, g, b, a;
};

// Maps target pixels to clip space: with a target 800 wide, x = 0 gives -1, 400 gives 0 and 800
// gives 1. The sources carry no #version line because Link puts the header in front.
constexpr const char* kVertexShader = R"(
in vec2 aPos;
in vec2 aUv;
in vec4 aColor;
uniform vec2 uTarget;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uTarget * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Glyphs (GLYPHS) take their coverage from the atlas's red channel; other
// quads are their colour, with no texture lookup (on a software rasteriser
// a filtered lookup costs more than the rest of a UI pixel).
constexpr const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
#ifdef GLYPHS
uniform sampler2D uAtlas;
#endif
out vec4 outColor;
void main() {
#ifdef GLYPHS
  outColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
#else
  outColor = vColor;
#endif
}
)";

// Meshes, instanced: each instance brings its model matrix, colour and
// material knobs (x: track tiles on, y: tile cells per unit, z: rim light,
// w: toon ramp) and pattern. Lit by one directional light (its shadow map
// when on) plus ambient light, with a rim light, then faded into the sky's
// horizon colour with distance.
//
// The program is compiled in variants, one per combination of the features
// a part needs (see MeshFeature): a software rasteriser runs both sides of
// every branch for every pixel, so a feature that is off costs nothing only
// when its code is not there. What is the same for every pixel of an
// instance is passed flat, and the way to the eye is interpolated (it is
// affine in the position, so that is exact) rather than worked out per pixel.
constexpr const char* kMeshVertexShader = R"(
in vec3 aPos;
in vec3 aNormal;
in vec4 aModel0;
in vec4 aModel1;
in vec4 aModel2;
in vec4 aModel3;
in vec4 aColor;
in vec4 aParams;
in float aPattern;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uCameraPos;
out vec3 vNormal;
out vec3 vToEye;
flat out vec4 vColor;
flat out vec3 vKnobs;
#ifdef TILES
out vec2 vSurface;
#endif
#if defined(STRIPES) || defined(CHECKS)
out vec3 vWorld;
#endif
#ifdef SHADOWS
out vec4 vLightSpace;
#endif
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPos, 1.0);
  vNormal = mat3(model) * aNormal;
  vToEye = uCameraPos - world.xyz;
  vColor = aColor;
  vKnobs = aParams.yzw;
#ifdef TILES
  // The tiles follow the surface (they move with the course), in world units.
  vSurface = vec2(aPos.x * length(aModel0.xyz), aPos.z * length(aModel2.xyz));
#endif
#if defined(STRIPES) || defined(CHECKS)
  vWorld = world.xyz;
#endif
#ifdef SHADOWS
  vLightSpace = uLightViewProjection * world;
#endif
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragmentShader = R"(
in vec3 vNormal;
in vec3 vToEye;
flat in vec4 vColor;
flat in vec3 vKnobs;  // tile cells per unit, rim light, toon ramp
#ifdef TILES
in vec2 vSurface;
#endif
#if defined(STRIPES) || defined(CHECKS)
in vec3 vWorld;
#endif
#ifdef SHADOWS
in vec4 vLightSpace;
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;
#endif
uniform vec3 uToLight;
uniform vec3 uLight;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 outColor;
#ifdef SHADOWS
float Shadow(float facing) {
  vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0008 + 0.002 * (1.0 - facing);
  // Four lookups half a texel apart, each filtered over its 2 x 2 texels.
  float sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 offset = vec2(float(i / 2) - 0.5, float(i - 2 * (i / 2)) - 0.5) * uShadowTexel;
    sum += texture(uShadowMap, vec3(p.xy + offset, p.z - bias));
  }
  return sum * 0.25;
}
#endif
void main() {
  vec3 n = normalize(vNormal);
  float facing = max(dot(n, uToLight), 0.0);
#ifdef SHADOWS
  float lit = facing * Shadow(facing);
#else
  float lit = facing;
#endif
#ifdef TOON
  float ramp = smoothstep(0.03, 0.1, lit) * 0.5 + smoothstep(0.5, 0.6, lit) * 0.28;
  lit = mix(lit, ramp, vKnobs.z);
#endif
  vec3 base = vColor.rgb;
#ifdef TILES
  vec2 cell = floor(vSurface * vKnobs.x);
  base *= mix(0.9, 1.05, mod(cell.x + cell.y, 2.0));
#endif
  // A pattern fixed to the world, so that a surface is told apart by more
  // than its hue.
#if defined(STRIPES)
  base *= mod(floor(dot(vWorld, vec3(4.0))), 2.0) < 1.0 ? 0.6 : 1.0;
#elif defined(CHECKS)
  vec3 cube = floor(vWorld * 4.0);
  base *= mod(cube.x + cube.y + cube.z, 2.0) < 1.0 ? 0.6 : 1.0;
#endif
  vec3 color = base * (uAmbient + uLight * lit);
#if defined(RIM) || defined(FOG)
  // One inverse square root gives both the way to the eye and its length.
  float eyeSquared = dot(vToEye, vToEye);
  float toEyeScale = inversesqrt(eyeSquared);
#endif
#ifdef RIM
  float edge = 1.0 - max(dot(n, vToEye * toEyeScale), 0.0);
  color += vec3(edge * edge * edge * vKnobs.y);
#endif
#ifdef FOG
  float fog = smoothstep(uFogRange.x, uFogRange.y, eyeSquared * toEyeScale) * 0.85;
  color = mix(color, uFogColor, fog);
#endif
  outColor = vec4(color, vColor.a);
}
)";

// The shadow map: depth from the light's view, instanced as above.
constexpr const char* kDepthVertexShader = R"(
in vec3 aPos;
in vec4 aModel0;
in vec4 aModel1;
in vec4 aModel2;
in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uLightViewProjection * (model * vec4(aPos, 1.0));
}
)";

constexpr const char* kDepthFragmentShader = R"(
out vec4 outColor;
void main() {
  outColor = vec4(1.0);
}
)";

// The sky: a gradient from the horizon colour up to the zenith colour along
// each pixel's view direction. It is drawn at the far plane after the opaque
// meshes, so that only the pixels they leave uncovered are shaded. The way
// from the eye to the far plane is affine across the screen, so the
// corners' ways interpolate to each pixel's exactly.
constexpr const char* kSkyVertexShader = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPos;
out vec3 vWay;
void main() {
  vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInverseViewProjection * vec4(corner, 1.0, 1.0);
  vWay = far.xyz / far.w - uCameraPos;
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragmentShader = R"(
in vec3 vWay;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec2 uGradient;  // the rise of the view where it leaves the horizon, where it is the zenith
out vec4 outColor;
void main() {
  float up = smoothstep(uGradient.x, uGradient.y, vWay.y * inversesqrt(dot(vWay, vWay)));
  outColor = vec4(mix(uHorizon, uZenith, up), 1.0);
}
)";

// Particles: squares in world space, already facing the camera, in their colour.
constexpr const char* kParticleVertexShader = R"(
in vec3 aPos;
in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPos, 1.0);
}
)";

constexpr const char* kParticleFragmentShader = R"(
in vec4 vColor;
out vec4 outColor;
void main() {
  outColor = vColor;
}
)";

struct ParticleVertex {
  // Position at location 0, colour at location 1, as Init's particle attribute pointers expect.
  float x, y, z, r, g, b, a;
};

// One mesh instance: model matrix (column major), colour, material knobs.
struct Instance {
  float model[16];
  float color[4];
  float params[4];
  float pattern;  // the material's pattern: 0 none, 1 stripes, 2 checks
};

// Attribute locations shared by the mesh and the depth programs.
enum : GLuint {
  kPosAttribute = 0,
  kNormalAttribute = 1,
  kModelAttribute = 2,  // 2 to 5, a column each
  kColorAttribute = 6,
  kParamsAttribute = 7,
  kPatternAttribute = 8,
};

constexpr std::initializer_list<const char*> kMeshAttributes = {
    "aPos", "aNormal", "aModel0", "aModel1", "aModel2", "aModel3", "aColor", "aParams", "aPattern"};

constexpr int kShadowMapSize = 1024;
// The sky's gradient: the sine of the view's rise where it leaves the
// horizon's colour and where it reaches the zenith's.
constexpr float kSkyGradientFrom = -0.05f, kSkyGradientTo = 0.55f;
constexpr float kSeeThroughAlpha = 0.35f;  // what stands between camera and runner
constexpr float kShadowHalfWidth = 24;     // world units around the focus
constexpr float kShadowDepth = 140;

// The shader header: the version line and default precisions of the GL at
// hand. Shader bodies are written in the subset GLSL 3.30 core and GLSL ES
// 3.00 share; this is the one place that differs.
std::string ShaderHeader(bool desktop) {
  return desktop ? "#version 330 core\n"
                 : "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                   "precision highp sampler2DShadow;\n";
}

// An orthographic projection of the box [l, r] x [b, t] x [-n, -f] in eye space.
Mat4 Orthographic(float l, float r, float b, float t, float n, float f) {
  Mat4 m;
  m.m[0] = 2 / (r - l);
  m.m[5] = 2 / (t - b);
  m.m[10] = -2 / (f - n);
  m.m[12] = -(r + l) / (r - l);
  m.m[13] = -(t + b) / (t - b);
  m.m[14] = -(f + n) / (f - n);
  return m;
}

// Whether the segment from `a` to `b` passes through the box (slab test).
bool SegmentMeetsBox(const Vec3& a, const Vec3& b, const Bounds& box) {
  const Vec3 lo = box.min(), hi = box.max(), d = b - a;
  float t0 = 0, t1 = 1;
  const float from[3] = {a.x, a.y, a.z}, way[3] = {d.x, d.y, d.z};
  const float mins[3] = {lo.x, lo.y, lo.z}, maxs[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(way[i]) < 1e-6f) {
      if (from[i] < mins[i] || from[i] > maxs[i]) return false;
      continue;
    }
    float n = (mins[i] - from[i]) / way[i], f = (maxs[i] - from[i]) / way[i];
    if (n > f) std::swap(n, f);
    t0 = std::max(t0, n);
    t1 = std::min(t1, f);
    if (t0 > t1) return false;
  }
  return true;
}

// The material knobs of a mesh part: the track's tiles ("_Tiles" 1, cells
// of 1 / "_TileScale" units; the colour-blind "_Pattern" is another knob), and the rim light and
// toon ramp of the scene's style unless the material names its own ("_Rim", "_Toon").
void MaterialParams(const Material* material, const RenderStyle::Choice& style, float (&out)[4]) {
  out[0] = 0;
  out[1] = 0.5f;
  out[2] = style.rimLight;
  out[3] = style.toonRamp ? 1.0f : 0.0f;
  if (!material) return;
  if (material->HasProperty("_Tiles")) out[0] = material->GetFloat("_Tiles");
  if (material->HasProperty("_TileScale")) out[1] = material->GetFloat("_TileScale");
  if (material->HasProperty("_Rim")) out[2] = material->GetFloat("_Rim");
  if (material->HasProperty("_Toon")) out[3] = material->GetFloat("_Toon");
}

// The features of a mesh program variant, one bit each, with the define
// that turns each on in the shaders. Shadows and fog are the frame's; the
// others come from an instance's knobs and pattern (InstanceFeatures).
enum MeshFeature : uint32_t {
  kShadowsFeature = 1u << 0,
  kFogFeature = 1u << 1,
  kToonFeature = 1u << 2,
  kRimFeature = 1u << 3,
  kTilesFeature = 1u << 4,
  kStripesFeature = 1u << 5,
  kChecksFeature = 1u << 6,
};
constexpr uint32_t kMeshVariants = 1u << 7;
constexpr std::pair<uint32_t, const char*> kFeatureDefines[] = {
    {kShadowsFeature, "SHADOWS"}, {kFogFeature, "FOG"},     {kToonFeature, "TOON"},
    {kRimFeature, "RIM"},         {kTilesFeature, "TILES"}, {kStripesFeature, "STRIPES"},
    {kChecksFeature, "CHECKS"},
};

std::string FeatureDefines(uint32_t features) {
  std::string defines;
  for (const auto& [bit, name] : kFeatureDefines)
    if (features & bit) defines += std::string("#define ") + name + " 1\n";
  return defines;
}

// What an instance's knobs (see MaterialParams) and pattern ask of its program.
uint32_t InstanceFeatures(const float (&params)[4], float pattern) {
  uint32_t features = 0;
  if (params[0] > 0.5f) features |= kTilesFeature;
  if (params[2] != 0) features |= kRimFeature;
  if (params[3] != 0) features |= kToonFeature;
  if (pattern > 0.5f) features |= pattern < 1.5f ? kStripesFeature : kChecksFeature;
  return features;
}

constexpr int kAtlasSize = 1024;
constexpr int kWhiteTexels = 4;       // a white block at the atlas origin
constexpr int kMaxGlyphPixels = 256;  // larger texts scale this raster up

// (u0, v0) is the glyph's top-left corner. Bitmap rows run from the top and are uploaded in that
// order, so v0 is less than v1.
struct AtlasGlyph {
  int width = 0, height = 0, left = 0, top = 0;  // see GlyphBitmap
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// Holds plain GL names: a copy refers to the same objects, and destroying one frees nothing.
// Impl's destructor deletes those kept in its map.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<SubMesh> subMeshes;  // none: not a mesh this backend can draw
};

// A run of instances of one mesh part with the same program features,
// drawn with one call.
struct Batch {
  const GpuMesh* mesh = nullptr;
  uint32_t firstIndex = 0, indexCount = 0;
  uint32_t features = 0;  // the instances' (InstanceFeatures)
  size_t firstInstance = 0, count = 0;
};

// Returns 0 with the compiler's log in error when compiling fails, and leaves no shader behind.
// The caller deletes a shader it gets.
GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = std::string("shader does not compile: ") + log;
  glDeleteShader(shader);
  return 0;
}

// Compiles and links a program with the attribute names bound in order.
GLuint Link(const std::string& header, const char* vertex, const char* fragment,
            std::initializer_list<const char*> attributes, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, header + vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Locations count up from 0 in list order and take effect at the next link, so they must be
  // bound before glLinkProgram. The vertex arrays use these same numbers.
  GLuint location = 0;
  for (const char* name : attributes) glBindAttribLocation(program, location++, name);
  glLinkProgram(program);
  // While attached, the shaders are merely marked for deletion; they go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked) return program;
  error = "a shader program does not link";
  glDeleteProgram(program);
  return 0;
}

}  // namespace

struct GlRenderBackend::Impl {
  Settings settings;
  std::string version;
  std::shared_ptr<FontSet> font;
  std::unique_ptr<TextShaper> shaper;
  GLuint vao = 0, vbo = 0, atlas = 0, fbo = 0, colour = 0, depth = 0;
  // The UI's programs: plain quads, and glyphs from the atlas.
  struct UiProgram {
    GLuint id = 0;
    GLint target = -1;
  };
  UiProgram uiPrograms[2];
  bool glyphQuads = false;  // what `vertices` holds
  // The mesh program's variants by their features, linked on first use.
  struct MeshProgram {
    GLuint id = 0;
    bool tried = false;        // linked, or failed to (id 0)
    uint64_t uniformsSet = 0;  // the frame its uniforms were last set for
    GLint viewProjection = -1, lightViewProjection = -1, toLight = -1, light = -1, ambient = -1;
    GLint cameraPos = -1, fogColor = -1, fogRange = -1, shadowTexel = -1;
  };
  std::string header;
  MeshProgram meshPrograms[kMeshVariants];
  // What every mesh program of a frame is given.
  struct MeshUniforms {
    Mat4 viewProjection, lightViewProjection;
    Vec3 toLight, light, ambient, cameraPos, fogColor;
    float fogStart = 0, fogEnd = 1;
  } meshUniforms;
  uint32_t frameFeatures = 0;  // shadows and fog, as this frame draws them
  uint64_t frameNumber = 0;
  GLuint depthProgram = 0;
  GLint depthLightViewProjectionUniform = -1;
  GLuint skyProgram = 0, skyVao = 0;
  GLint skyInverseUniform = -1, skyCameraUniform = -1, skyHorizonUniform = -1,
        skyZenithUniform = -1, skyGradientUniform = -1;
  GLuint instanceVbo = 0;
  std::vector<Instance> instances;     // per draw of the list
  std::vector<uint32_t> drawFeatures;  // per draw: InstanceFeatures
  std::vector<Instance> ordered;       // as the batches draw them
  struct SortKey {
    float distance = 0, size = 0, runSize = 0;
  };
  std::vector<SortKey> sortKeys;  // per draw, for OrderOpaque
  std::vector<Batch> batches;
  size_t opaqueBatches = 0;  // batches before the translucent ones
  std::vector<size_t> drawOrder;
  std::vector<bool> faded;  // per draw: between the camera and the runner
  GLuint shadowFbo = 0, shadowMap = 0;
  Mat4 lightViewProjection;
  bool shadowsDrawn = false;
  // Multisampled target the frame is drawn into, resolved into `fbo`.
  GLuint msFbo = 0, msColour = 0, msDepth = 0;
  int samples = 0, maxSamples = 0;
  bool antialiasing = true;
  GLuint particleProgram = 0, particleVao = 0, particleVbo = 0;
  GLint particleViewProjectionUniform = -1;
  // Built-in meshes by name, one map per MeshDetail (the lower ones hold
  // only round meshes).
  std::unordered_map<std::string, GpuMesh> meshes[3];
  SceneDrawList drawList;
  // A member so that its capacity is reused from frame to frame.
  std::vector<ParticleVertex> particleVertices;
  int width = 0, height = 0;
  // True once Render has filled the current storage. SetTargetSize clears it on a change of size,
  // and ReadLastFrame refuses to read without it.
  bool frameDrawn = false;
  bool errorLogged = false;
  // UI triangles waiting for Flush. Their atlas coordinates hold just as long as the atlas keeps
  // its present contents.
  std::vector<Vertex> vertices;

  // Shelf packing of glyphs in the atlas; when it is full it starts again.
  std::unordered_map<uint64_t, AtlasGlyph> glyphs;
  // The next glyph goes at (shelfX, shelfY); shelfHeight is the tallest glyph on the current shelf
  // so far and decides where the next shelf starts.
  int shelfX = 0, shelfY = 0, shelfHeight = 0;

  ~Impl() {
    for (auto& cache : meshes)
      for (auto& [name, mesh] : cache) {
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ibo);
        glDeleteVertexArrays(1, &mesh.vao);
      }
    for (const MeshProgram& p : meshPrograms) glDeleteProgram(p.id);
    glDeleteProgram(depthProgram);
    glDeleteProgram(skyProgram);
    glDeleteVertexArrays(1, &skyVao);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowMap);
    glDeleteFramebuffers(1, &msFbo);
    glDeleteRenderbuffers(1, &msColour);
    glDeleteRenderbuffers(1, &msDepth);
    glDeleteBuffers(1, &particleVbo);
    glDeleteVertexArrays(1, &particleVao);
    glDeleteProgram(particleProgram);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &depth);
    glDeleteRenderbuffers(1, &colour);
    glDeleteTextures(1, &atlas);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    for (const UiProgram& p : uiPrograms) glDeleteProgram(p.id);
  }

  bool Init(std::string& error) {
#ifdef __EMSCRIPTEN__
    const bool desktop = false;
    const int glVersion = 30;  // the window backend asks for WebGL 2 alone
#else
    const bool desktop = epoxy_is_desktop_gl();
    const int glVersion = epoxy_gl_version();
#endif
    if (glVersion < (desktop ? 33 : 30)) {
      error = "OpenGL " + std::string(desktop ? "3.3" : "ES 3.0") + " is needed, the context has " +
              std::to_string(glVersion / 10) + "." + std::to_string(glVersion % 10);
      return false;
    }
    if (const GLubyte* v = glGetString(GL_VERSION)) version = reinterpret_cast<const char*>(v);
    header = ShaderHeader(desktop);
    for (int glyphProgram = 0; glyphProgram < 2; ++glyphProgram) {
      UiProgram& p = uiPrograms[glyphProgram];
      p.id = Link(header + (glyphProgram ? "#define GLYPHS 1\n" : ""), kVertexShader,
                  kFragmentShader, {"aPos", "aUv", "aColor"}, error);
      if (!p.id) return false;
      p.target = glGetUniformLocation(p.id, "uTarget");
      glUseProgram(p.id);
      if (glyphProgram) glUniform1i(glGetUniformLocation(p.id, "uAtlas"), 0);
    }
    // The plainest variant and the one with every feature, so that a shader
    // that does not build is found at once; the others are linked when a
    // frame first needs them.
    for (uint32_t features : {0u, kMeshVariants - 1})
      if (!MeshProgramFor(features, error)) return false;
    depthProgram = Link(header, kDepthVertexShader, kDepthFragmentShader, kMeshAttributes, error);
    if (!depthProgram) return false;
    depthLightViewProjectionUniform = glGetUniformLocation(depthProgram, "uLightViewProjection");
    skyProgram = Link(header, kSkyVertexShader, kSkyFragmentShader, {}, error);
    if (!skyProgram) return false;
    skyInverseUniform = glGetUniformLocation(skyProgram, "uInverseViewProjection");
    skyCameraUniform = glGetUniformLocation(skyProgram, "uCameraPos");
    skyHorizonUniform = glGetUniformLocation(skyProgram, "uHorizon");
    skyZenithUniform = glGetUniformLocation(skyProgram, "uZenith");
    skyGradientUniform = glGetUniformLocation(skyProgram, "uGradient");
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &instanceVbo);
    if (!MakeShadowMap(error)) return false;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    particleProgram =
        Link(header, kParticleVertexShader, kParticleFragmentShader, {"aPos", "aColor"}, error);
    if (!particleProgram) return false;
    particleViewProjectionUniform = glGetUniformLocation(particleProgram, "uViewProjection");
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    const auto particleStride = static_cast<GLsizei>(sizeof(ParticleVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, particleStride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, particleStride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, r)));

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, r)));

    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ClearAtlas();

    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glGenFramebuffers(1, &msFbo);
    glGenRenderbuffers(1, &msColour);
    glGenRenderbuffers(1, &msDepth);
    if (glGetError() != GL_NO_ERROR) {
      error = "the GL objects cannot be made";
      return false;
    }

    std::string fontError;
    std::string fontPath = settings.fontPath.empty()
                               ? FontFace::FindFile(FontFace::kDefaultFamily, fontError)
                               : settings.fontPath;
    std::shared_ptr<FontFace> face;
    if (!fontPath.empty()) face = FontFace::Load(fontPath, fontError);
    if (face) {
      font = std::make_shared<FontSet>(std::move(face));
      shaper = std::make_unique<TextShaper>(font);
    }
    if (!font) Console::Error("GlRenderBackend: no font: " + fontError + "; texts are not drawn");
    return true;
  }

  // The mesh program with these features, linked on first use; null (with
  // the reason) when it does not build.
  const MeshProgram* MeshProgramFor(uint32_t features, std::string& error) {
    MeshProgram& p = meshPrograms[features];
    if (p.tried) return p.id ? &p : nullptr;
    p.tried = true;
    const std::string defines = header + FeatureDefines(features);
    p.id = Link(defines, kMeshVertexShader, kMeshFragmentShader, kMeshAttributes, error);
    if (!p.id) return nullptr;
    p.viewProjection = glGetUniformLocation(p.id, "uViewProjection");
    p.lightViewProjection = glGetUniformLocation(p.id, "uLightViewProjection");
    p.toLight = glGetUniformLocation(p.id, "uToLight");
    p.light = glGetUniformLocation(p.id, "uLight");
    p.ambient = glGetUniformLocation(p.id, "uAmbient");
    p.cameraPos = glGetUniformLocation(p.id, "uCameraPos");
    p.fogColor = glGetUniformLocation(p.id, "uFogColor");
    p.fogRange = glGetUniformLocation(p.id, "uFogRange");
    p.shadowTexel = glGetUniformLocation(p.id, "uShadowTexel");
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uShadowMap"), 1);
    return &p;
  }

  // Makes the variant current with this frame's uniforms; false when it
  // cannot be built (said once).
  bool UseMeshProgram(uint32_t features) {
    std::string error;
    const MeshProgram* found = MeshProgramFor(features, error);
    if (!found) {
      if (!error.empty())  // only on the first try
        Console::Error("GlRenderBackend: the mesh shader with features " +
                       std::to_string(features) + " does not build (" + error +
                       "); the parts that need it are not drawn");
      return false;
    }
    MeshProgram& p = meshPrograms[features];
    glUseProgram(p.id);
    if (p.uniformsSet == frameNumber) return true;
    p.uniformsSet = frameNumber;
    const MeshUniforms& u = meshUniforms;
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, u.viewProjection.m);
    glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, u.lightViewProjection.m);
    glUniform3f(p.toLight, u.toLight.x, u.toLight.y, u.toLight.z);
    glUniform3f(p.light, u.light.x, u.light.y, u.light.z);
    glUniform3f(p.ambient, u.ambient.x, u.ambient.y, u.ambient.z);
    glUniform3f(p.cameraPos, u.cameraPos.x, u.cameraPos.y, u.cameraPos.z);
    glUniform3f(p.fogColor, u.fogColor.x, u.fogColor.y, u.fogColor.z);
    glUniform2f(p.fogRange, u.fogStart, u.fogEnd);
    glUniform2f(p.shadowTexel, 1.0f / kShadowMapSize, 1.0f / kShadowMapSize);
    return true;
  }

  // Empties the atlas but for the white block; glyph rows start below it.
  void ClearAtlas() {
    std::vector<uint8_t> blank(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    for (int y = 0; y < kWhiteTexels; ++y)
      std::fill_n(blank.begin() + static_cast<ptrdiff_t>(y) * kAtlasSize, kWhiteTexels, 255);
    // Rows are one byte per texel. The default alignment of 4 would misread glyph rows whose width
    // is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 blank.data());
    // The cached entries point at texels that have just been erased. Clearing the map also
    // invalidates pointers that Glyph returned earlier.
    glyphs.clear();
    shelfX = 0;
    // The first shelf starts at row 5, which leaves row 4 blank so that linear filtering does not
    // mix the white block into a glyph.
    shelfY = kWhiteTexels + 1;
    shelfHeight = 0;
  }

  // The GL error is fetched before errorLogged is tested, so an error is taken off GL even after
  // the single report. Drawing and reading back share that one report.
  void LogErrorOnce(const char* where) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR || errorLogged) return;
    errorLogged = true;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", e);
    Console::Warning(std::string("GlRenderBackend: GL error ") + code + " " + where +
                     " (reported once)");
  }

  // Draws the quads gathered so far with the program for their kind.
  void Flush() {
    if (vertices.empty()) return;
    const UiProgram& p = uiPrograms[glyphQuads ? 1 : 0];
    glUseProgram(p.id);
    glUniform2f(p.target, static_cast<float>(width), static_cast<float>(height));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    vertices.clear();
  }

  // A small number per face of the font set, for the glyph cache's key.
  std::unordered_map<const FontFace*, uint64_t> faceNumbers;
  uint64_t FaceNumber(const FontFace* face) {
    return faceNumbers.emplace(face, faceNumbers.size()).first->second;
  }

  // The glyph at a raster size, rasterised and packed on first use. Null when
  // it cannot be packed at all; a blank has zero size.
  const AtlasGlyph* Glyph(const PlacedGlyph& placed, int pixelSize) {
    // Glyph indices are 16 bits in a font; the face's place in the set goes above them.
    uint64_t key = (static_cast<uint64_t>(placed.glyph) << 16) | static_cast<uint64_t>(pixelSize) |
                   (static_cast<uint64_t>(FaceNumber(placed.face)) << 40);
    if (!placed.face) return nullptr;
    if (auto it = glyphs.find(key); it != glyphs.end()) return &it->second;
    GlyphBitmap bitmap = placed.face->RasterizeGlyph(placed.glyph, pixelSize);
    AtlasGlyph glyph{bitmap.width, bitmap.height, bitmap.left, bitmap.top};
    if (bitmap.width > 0) {
      if (bitmap.width + 1 > kAtlasSize || bitmap.height + kWhiteTexels + 2 > kAtlasSize)
        return nullptr;
      if (shelfX + bitmap.width + 1 > kAtlasSize) {
        shelfY += shelfHeight + 1;
        shelfX = 0;
        shelfHeight = 0;
      }
      if (shelfY + bitmap.height + 1 > kAtlasSize) {
        // Full: draw what uses the old contents, then start over.
        Flush();
        ClearAtlas();
      }
      glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX, shelfY, bitmap.width, bitmap.height, GL_RED,
                      GL_UNSIGNED_BYTE, bitmap.coverage.data());
      const float s = 1.0f / kAtlasSize;
      glyph.u0 = shelfX * s;
      glyph.v0 = shelfY * s;
      glyph.u1 = (shelfX + bitmap.width) * s;
      glyph.v1 = (shelfY + bitmap.height) * s;
      shelfX += bitmap.width + 1;
      shelfHeight = std::max(shelfHeight, bitmap.height);
    }
    return &glyphs.emplace(key, glyph).first->second;
  }

  // Two triangles: corners bottom-left, top-left, top-right, bottom-right;
  // uv of the top-left and bottom-right corners.
  // Quads of the other kind than those gathered are drawn in a call of
  // their own, after those, so the drawing order stays.
  void Quad(const Vec2 (&c)[4], Vec2 uvTopLeft, Vec2 uvBottomRight, const ColorRGBA& color,
            bool glyph) {
    if (glyph != glyphQuads) {
      Flush();
      glyphQuads = glyph;
    }
    const Vec2 uv[4] = {
        {uvTopLeft.x, uvBottomRight.y}, uvTopLeft, {uvBottomRight.x, uvTopLeft.y}, uvBottomRight};
    for (int i : {0, 1, 2, 0, 2, 3})
      vertices.push_back({c[i].x, c[i].y, uv[i].x, uv[i].y, color.r, color.g, color.b, color.a});
  }

  void DrawRect(const UiDrawItem& item, Vec2 toTarget) {
    const ui::Rect& r = item.rect;
    const Vec2 local[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    Vec2 c[4];
    for (int i = 0; i < 4; ++i) {
      Vec2 p = item.toScreen(local[i]);
      c[i] = {p.x * toTarget.x, p.y * toTarget.y};
    }
    const Vec2 white{0.5f * kWhiteTexels / kAtlasSize, 0.5f * kWhiteTexels / kAtlasSize};
    Quad(c, white, white, item.color, false);
  }

  void DrawText(const UiDrawItem& item, Vec2 toTarget) {
    const ui::TextGraphic& text = *item.text;
    const float fontSize = text.shownFontSize();
    if (!font || text.text().empty() || !(fontSize > 0)) return;
    // Target pixels per local unit, along the element's own axes.
    const ScreenMap& m = item.toScreen;
    const Vec2 xAxis{m.xAxis.x * toTarget.x, m.xAxis.y * toTarget.y};
    const Vec2 yAxis{m.yAxis.x * toTarget.x, m.yAxis.y * toTarget.y};
    const Vec2 origin{m.origin.x * toTarget.x, m.origin.y * toTarget.y};
    const float pixels = fontSize * yAxis.Length();
    if (!(pixels >= 1)) return;
    const int raster = std::clamp(static_cast<int>(std::lround(pixels)), 1, kMaxGlyphPixels);
    const float unitsPerTexel = fontSize / static_cast<float>(raster);
    // Upright text is placed on whole pixels so that glyphs stay sharp.
    const bool upright = xAxis.y == 0 && yAxis.x == 0 && xAxis.x > 0 && yAxis.y > 0;

    // Han characters take the forms of the player's language.
    if (auto* strings = text.scene().Service<ui::Strings>()) font->SetLanguage(strings->language());
    auto lines = DisplayLineStarts(text, *font);
    auto placed = LayOutText(text.text(), lines, fontSize, item.rect, text.alignment(), *shaper,
                             font->primary()->Vertical(fontSize));
    for (const PlacedGlyph& g : placed) {
      const AtlasGlyph* a = Glyph(g, raster);
      if (!a || a->width == 0) continue;
      float left = g.pen.x + a->left * unitsPerTexel;
      float top = g.pen.y - a->top * unitsPerTexel;
      float right = left + a->width * unitsPerTexel;
      float bottom = top - a->height * unitsPerTexel;
      Vec2 c[4];
      if (upright) {
        float x0 = std::round(origin.x + xAxis.x * left), y1 = std::round(origin.y + yAxis.y * top);
        float w = (right - left) * xAxis.x, h = (top - bottom) * yAxis.y;
        c[0] = {x0, y1 - h};
        c[1] = {x0, y1};
        c[2] = {x0 + w, y1};
        c[3] = {x0 + w, y1 - h};
      } else {
        const Vec2 local[4] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
        for (int i = 0; i < 4; ++i) c[i] = origin + xAxis * local[i].x + yAxis * local[i].y;
      }
      Quad(c, {a->u0, a->v0}, {a->u1, a->v1}, item.color, true);
    }
  }

  // The GPU copy of a built-in mesh at a detail, made on first use.
  const GpuMesh& Mesh(const std::string& name, MeshDetail detail) {
    const bool full = detail == MeshDetail::kFull;
    auto& cache = meshes[static_cast<size_t>(detail)];
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    GpuMesh gpu;
    if (auto data = BuiltInMesh(name, detail)) {
      std::vector<float> interleaved;
      for (size_t i = 0; i < data->positions.size(); ++i)
        for (const Vec3& v : {data->positions[i], data->normals[i]})
          interleaved.insert(interleaved.end(), {v.x, v.y, v.z});
      glGenVertexArrays(1, &gpu.vao);
      glBindVertexArray(gpu.vao);
      glGenBuffers(1, &gpu.vbo);
      glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                   interleaved.data(), GL_STATIC_DRAW);
      glGenBuffers(1, &gpu.ibo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(data->indices.size() * sizeof(uint32_t)),
                   data->indices.data(), GL_STATIC_DRAW);
      const auto stride = static_cast<GLsizei>(6 * sizeof(float));
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(3 * sizeof(float)));
      // Per instance: where PointInstances aims them before each batch.
      for (GLuint a = kModelAttribute; a <= kPatternAttribute; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
      gpu.subMeshes = data->subMeshes;
    } else if (full) {
      Console::Warning("GlRenderBackend: no mesh \"" + name + "\" to draw (reported once)");
    }
    return cache.emplace(name, gpu).first->second;
  }

  bool MakeShadowMap(std::string& error) {
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) error = "the shadow map's framebuffer is not complete";
    return complete;
  }

  // (Re)makes the multisampled target for the current size: 4 samples (or
  // what the GL allows) when anti-aliasing is wanted, none otherwise.
  void MakeMultisampleTarget() {
    samples = antialiasing ? std::min(4, maxSamples) : 0;
    if (samples <= 1 || width <= 0 || height <= 0) {
      samples = 0;
      return;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, msColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Console::Warning(
          "GlRenderBackend: no multisampled framebuffer; drawn without "
          "anti-aliasing");
      samples = 0;
      maxSamples = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Aims the mesh VAO bound now at the instances from `first` on.
  void PointInstances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const size_t base = first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(kParamsAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, params)));
    glVertexAttribPointer(kPatternAttribute, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, pattern)));
  }

  // The draw list as instance runs: opaque parts grouped by mesh part (their
  // order does not matter with depth testing), then the translucent ones in
  // list order, so they blend over what is behind them.
  // What the camera's rig follows (the runner), a little above its feet;
  // false without a live virtual camera that follows something.
  static bool FollowedPoint(const Camera& camera, Vec3& out) {
    const auto* brain = camera.GetComponent<CameraBrain>();
    const VirtualCamera* live = brain ? brain->liveCamera() : nullptr;
    const Transform* target = live ? live->follow.get() : nullptr;
    if (!target) return false;
    out = target->position() + Vec3{0, 1, 0};
    return true;
  }

  // Opaque draws in runs of one program variant and mesh part, so that each
  // run is one call, and in an order that hides pixels before they are
  // shaded (a depth test that fails skips the shading): the runs of small
  // things first and those holding the largest surfaces (the ground, the
  // track) last, each run near to far.
  template <typename Iterator, typename Parts>
  void OrderOpaque(Iterator first, Iterator last, const Parts& parts, const Vec3& eye) {
    const auto& draws = drawList.meshes();
    sortKeys.resize(draws.size());
    for (Iterator it = first; it != last; ++it) {
      const Bounds& b = draws[*it].renderer->bounds();
      sortKeys[*it] = {(b.center - eye).Length(), b.extents.Length()};
    }
    auto sameRun = [&](size_t a, size_t b) {
      return drawFeatures[a] == drawFeatures[b] && parts[a].mesh == parts[b].mesh &&
             parts[a].sub->firstIndex == parts[b].sub->firstIndex;
    };
    std::sort(first, last, [&](size_t a, size_t b) {
      if (drawFeatures[a] != drawFeatures[b]) return drawFeatures[a] < drawFeatures[b];
      if (parts[a].mesh != parts[b].mesh) return parts[a].mesh < parts[b].mesh;
      if (parts[a].sub->firstIndex != parts[b].sub->firstIndex)
        return parts[a].sub->firstIndex < parts[b].sub->firstIndex;
      if (sortKeys[a].distance != sortKeys[b].distance)
        return sortKeys[a].distance < sortKeys[b].distance;
      return a < b;
    });
    // Each run takes the size of its largest member; runs keep together.
    for (Iterator run = first; run != last;) {
      Iterator end = run;
      float largest = 0;
      while (end != last && sameRun(*run, *end)) largest = std::max(largest, sortKeys[*end++].size);
      for (Iterator it = run; it != end; ++it) sortKeys[*it].runSize = largest;
      run = end;
    }
    std::stable_sort(first, last,
                     [&](size_t a, size_t b) { return sortKeys[a].runSize < sortKeys[b].runSize; });
  }

  // The detail a draw's round mesh is drawn at: the lowest whose outline
  // strays from a true circle's by under half a pixel where the draw is on
  // screen (a 12-gon of radius r is at most 0.034 r inside the circle, a
  // 16-gon 0.019 r; the bounds' half diagonal overstates a sphere's radius
  // by sqrt 3, which leaves a margin).
  class DetailChooser {
   public:
    // The largest bounds' half diagonal, in pixels, drawn at each detail.
    static constexpr float kLowDetailPixels = 24, kMediumDetailPixels = 44;

    DetailChooser(const Camera& camera, int targetHeight)
        : eye_(camera.transform().position()),
          forward_(camera.transform().forward()),
          orthographic_(camera.orthographic),
          pixelsPerUnit_(camera.projectionMatrix().m[5] * 0.5f * static_cast<float>(targetHeight)) {
    }

    MeshDetail For(const std::string& mesh, const Bounds& bounds) const {
      if (mesh != "Sphere" && mesh != "Capsule" && mesh != "Cylinder") return MeshDetail::kFull;
      float pixels = bounds.extents.Length() * pixelsPerUnit_;
      if (!orthographic_) {
        const float ahead = Vec3::Dot(bounds.center - eye_, forward_);
        if (!(ahead > 0)) return MeshDetail::kFull;
        pixels /= ahead;
      }
      if (pixels < kLowDetailPixels) return MeshDetail::kLow;
      return pixels < kMediumDetailPixels ? MeshDetail::kMedium : MeshDetail::kFull;
    }

   private:
    Vec3 eye_, forward_;
    bool orthographic_;
    float pixelsPerUnit_;
  };

  void BuildBatches(const RenderStyle::Choice& style, const Camera& camera) {
    batches.clear();
    drawOrder.clear();
    opaqueBatches = 0;
    const auto& draws = drawList.meshes();
    struct Part {
      const GpuMesh* mesh;
      const SubMesh* sub;
    };
    std::vector<Part> parts(draws.size(), Part{nullptr, nullptr});
    const DetailChooser detail(camera, height);
    for (size_t i = 0; i < draws.size(); ++i) {
      const std::string& name = draws[i].renderer->mesh();
      const GpuMesh& mesh = Mesh(name, detail.For(name, draws[i].renderer->bounds()));
      if (draws[i].subMesh >= static_cast<int>(mesh.subMeshes.size())) continue;
      parts[i] = {&mesh, &mesh.subMeshes[static_cast<size_t>(draws[i].subMesh)]};
      drawOrder.push_back(i);
    }
    // What stands between the camera and the runner is drawn see-through,
    // so a wall just passed never hides it. The segment stops short of the
    // runner, whose own parts stay solid.
    faded.assign(draws.size(), false);
    Vec3 followed;
    if (FollowedPoint(camera, followed)) {
      const Vec3 eye = camera.transform().position();
      const Vec3 way = followed - eye;
      const float length = way.Length();
      if (length > 2) {
        const Vec3 end = eye + way * ((length - 1.2f) / length);
        for (size_t i : drawOrder)
          faded[i] = SegmentMeetsBox(eye, end, draws[i].renderer->bounds());
      }
    }
    auto translucent = [&](size_t i) { return faded[i] || draws[i].color.a < 0.999f; };
    instances.resize(draws.size());
    drawFeatures.resize(draws.size());
    for (size_t i : drawOrder) {
      const MeshDraw& draw = draws[i];
      Instance& instance = instances[i];
      std::copy_n(draw.model.m, 16, instance.model);
      instance.color[0] = draw.color.r;
      instance.color[1] = draw.color.g;
      instance.color[2] = draw.color.b;
      instance.color[3] = faded[i] ? draw.color.a * kSeeThroughAlpha : draw.color.a;
      MaterialParams(draw.renderer->drawnMaterial(static_cast<size_t>(draw.subMesh)), style,
                     instance.params);
      instance.pattern = draw.pattern;
      drawFeatures[i] = InstanceFeatures(instance.params, instance.pattern);
    }
    auto middle = std::stable_partition(drawOrder.begin(), drawOrder.end(),
                                        [&](size_t i) { return !translucent(i); });
    OrderOpaque(drawOrder.begin(), middle, parts, camera.transform().position());
    ordered.clear();
    ordered.reserve(drawOrder.size());
    for (size_t n = 0; n < drawOrder.size(); ++n) {
      const size_t i = drawOrder[n];
      ordered.push_back(instances[i]);
      const bool opaque = !translucent(i);
      Batch* last = batches.empty() ? nullptr : &batches.back();
      const bool lastOpaque = batches.size() == opaqueBatches;
      if (last && last->mesh == parts[i].mesh && last->firstIndex == parts[i].sub->firstIndex &&
          last->features == drawFeatures[i] && lastOpaque == opaque) {
        ++last->count;
      } else {
        batches.push_back({parts[i].mesh, parts[i].sub->firstIndex, parts[i].sub->indexCount,
                           drawFeatures[i], n, 1});
        if (opaque) opaqueBatches = batches.size();
      }
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered.size() * sizeof(Instance)),
                 ordered.data(), GL_STREAM_DRAW);
  }

  // Draws the batches [from, to); `shaded` with each batch's mesh program
  // (skipping those whose variant does not build), else with the program
  // current now (the shadow map's).
  void DrawBatches(size_t from, size_t to, bool shaded) {
    uint32_t current = kMeshVariants;
    bool usable = true;
    for (size_t b = from; b < to; ++b) {
      const Batch& batch = batches[b];
      if (shaded && (batch.features | frameFeatures) != current) {
        current = batch.features | frameFeatures;
        usable = UseMeshProgram(current);
      }
      if (!usable) continue;
      glBindVertexArray(batch.mesh->vao);
      PointInstances(batch.firstInstance);
      glDrawElementsInstanced(
          GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)),
          static_cast<GLsizei>(batch.count));
    }
  }

  // The light's view of the opaque parts around where the camera looks,
  // into the shadow map.
  void DrawShadowMap(const Camera& camera) {
    const Vec3 toLight = drawList.lighting().toLight;
    Vec3 focus = camera.transform().position() + camera.transform().forward() * 14.0f;
    focus.y = 0;
    const Vec3 eye = focus + toLight * (kShadowDepth * 0.5f);
    const Vec3 up = std::fabs(toLight.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    lightViewProjection = Orthographic(-kShadowHalfWidth, kShadowHalfWidth, -kShadowHalfWidth,
                                       kShadowHalfWidth, 1, kShadowDepth) *
                          Mat4::LookAt(eye, focus, up);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(depthProgram);
    glUniformMatrix4fv(depthLightViewProjectionUniform, 1, GL_FALSE, lightViewProjection.m);
    DrawBatches(0, opaqueBatches, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    shadowsDrawn = true;
  }

  struct Sky {
    Vec3 horizon, zenith;
    bool gradient = false;
    bool fog = false;
    float fogStart = 0, fogEnd = 1;
  };
  // The sky's colours from the camera's background: with the style's
  // gradient a paler horizon (the fog's colour too) under a deeper zenith.
  static Sky SkyOf(const ColorRGBA& background, const RenderStyle::Choice& style) {
    const Vec3 bg{background.r, background.g, background.b};
    if (!style.skyGradient) return {bg, bg, false, style.fog, style.fogStart, style.fogEnd};
    return {bg + (Vec3{1, 1, 1} - bg) * 0.45f,
            Vec3{bg.x * 0.55f, bg.y * 0.7f, bg.z * 0.95f},
            true,
            style.fog,
            style.fogStart,
            style.fogEnd};
  }

  // The lowest row of the target from which the sky's gradient shows: where
  // a view direction first rises above the gradient's start, sampled on a
  // grid over the screen with a grid row to spare (the gradient is flat
  // there). Below it the sky is the horizon's colour. False when no view
  // direction rises that far (a camera looking down).
  bool FirstSkyRow(const Mat4& inverse, const Vec3& eye, int& row) const {
    constexpr int kColumns = 32, kRows = 64;
    for (int r = 0; r <= kRows; ++r) {
      const float y = -1 + 2.0f * static_cast<float>(r) / kRows;
      for (int c = 0; c <= kColumns; ++c) {
        const float x = -1 + 2.0f * static_cast<float>(c) / kColumns;
        float far[4];
        for (int i = 0; i < 4; ++i)
          far[i] =
              inverse.at(i, 0) * x + inverse.at(i, 1) * y + inverse.at(i, 2) + inverse.at(i, 3);
        const Vec3 way = Vec3{far[0] / far[3], far[1] / far[3], far[2] / far[3]} - eye;
        if (way.y > kSkyGradientFrom * way.Length()) {
          row = std::max(0, (r - 1) * height / kRows);
          return true;
        }
      }
    }
    return false;
  }

  // The sky over what the opaque meshes left uncovered: at the far plane,
  // depth-tested, writing no depth, over the rows where it is more than the
  // horizon's colour the target was cleared to.
  void DrawSky(const Camera& camera, const Sky& sky) {
    const Mat4 inverse = drawList.viewProjection().Inverse();
    const Vec3 eye = camera.transform().position();
    int firstRow = 0;
    if (!FirstSkyRow(inverse, eye, firstRow)) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, firstRow, width, height - firstRow);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(skyProgram);
    glUniformMatrix4fv(skyInverseUniform, 1, GL_FALSE, inverse.m);
    glUniform3f(skyCameraUniform, eye.x, eye.y, eye.z);
    glUniform3f(skyHorizonUniform, sky.horizon.x, sky.horizon.y, sky.horizon.z);
    glUniform3f(skyZenithUniform, sky.zenith.x, sky.zenith.y, sky.zenith.z);
    glUniform2f(skyGradientUniform, kSkyGradientFrom, kSkyGradientTo);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
  }

  // What every mesh program is given this frame: the camera, the light,
  // the shadow map's view and the fog.
  void SetMeshUniforms(const Camera& camera, const Sky& sky) {
    const SceneLighting& lighting = drawList.lighting();
    MeshUniforms& u = meshUniforms;
    u.viewProjection = drawList.viewProjection();
    u.lightViewProjection = lightViewProjection;
    u.toLight = lighting.toLight;
    u.light = {lighting.light.r, lighting.light.g, lighting.light.b};
    u.ambient = {lighting.ambient.r, lighting.ambient.g, lighting.ambient.b};
    u.cameraPos = camera.transform().position();
    u.fogColor = sky.horizon;
    u.fogStart = sky.fogStart;
    u.fogEnd = std::max(sky.fogEnd, sky.fogStart + 0.01f);
    frameFeatures =
        (shadowsDrawn ? uint32_t{kShadowsFeature} : 0u) | (sky.fog ? uint32_t{kFogFeature} : 0u);
    ++frameNumber;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE0);
  }

  // The draw list's particles, far to near, blended over what is drawn and
  // hidden behind nearer meshes, without writing depth.
  void DrawParticles() {
    const auto& particles = drawList.particles();
    if (particles.empty()) return;
    const Vec3 right = drawList.cameraRight(), up = drawList.cameraUp();
    particleVertices.clear();
    for (const ParticleDraw& p : particles) {
      // Half the size each way from the centre along the camera's axes, so a particle of size 2
      // reaches 1 unit left, right, up and down.
      const Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
      const Vec3 corners[4] = {p.center - r - u, p.center - r + u, p.center + r + u,
                               p.center + r - u};
      for (int i : {0, 1, 2, 0, 2, 3}) {
        const Vec3& c = corners[i];
        particleVertices.push_back({c.x, c.y, c.z, p.color.r, p.color.g, p.color.b, p.color.a});
      }
    }
    // Writing depth would let a particle hide others that are drawn after it where they overlap.
    glDepthMask(GL_FALSE);
    glUseProgram(particleProgram);
    glUniformMatrix4fv(particleViewProjectionUniform, 1, GL_FALSE, drawList.viewProjection().m);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(particleVertices.size() * sizeof(ParticleVertex)),
                 particleVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVertices.size()));
    // Must be turned on again: glClear obeys the depth mask too, so the next frame's depth buffer
    // would not be cleared and its meshes would write no depth.
    glDepthMask(GL_TRUE);
  }

  void Render(const Scene& scene, const Camera* camera) {
    const RenderQuality::Choice quality = RenderQuality::Of(scene);
    const RenderStyle::Choice style = RenderStyle::Of(scene);
    if (quality.antialiasing != antialiasing) {
      antialiasing = quality.antialiasing;
      MakeMultisampleTarget();
    }
    shadowsDrawn = false;
    if (camera) {
      drawList.Build(scene, *camera);
      BuildBatches(style, *camera);
      if (quality.shadows && opaqueBatches > 0) DrawShadowMap(*camera);
    } else {
      drawList.Clear();
    }
    const GLuint target = samples > 0 ? msFbo : fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    // The camera's background (the sky), unless it leaves it to the backend.
    const ColorRGBA& clear =
        camera && camera->backgroundColor.a > 0 ? camera->backgroundColor : settings.clearColor;
    const Sky sky = SkyOf(clear, style);
    // Under a gradient, the horizon's colour: what the gradient is where
    // the view does not rise.
    glClearColor(sky.horizon.x, sky.horizon.y, sky.horizon.z, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (camera) {
      // Opaque surfaces first and unblended (blending reads every pixel
      // back), then the sky where they left the background, then what is
      // blended over both.
      glDisable(GL_BLEND);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      SetMeshUniforms(*camera, sky);
      DrawBatches(0, opaqueBatches, true);
      if (sky.gradient) DrawSky(*camera, sky);
      glEnable(GL_BLEND);
      DrawBatches(opaqueBatches, batches.size(), true);
      DrawParticles();
      glDisable(GL_DEPTH_TEST);
    }

    // The UI: an overlay over the scene.
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    for (const UiDrawItem& item : CollectUiDrawItems(scene)) {
      if (!(item.screenSize.x > 0 && item.screenSize.y > 0)) continue;
      // Wholly transparent (an input area, a faded-out screen): nothing to
      // see, and a full-screen quad of it costs a whole fill.
      if (!(item.color.a > 0)) continue;
      const Vec2 toTarget{width / item.screenSize.x, height / item.screenSize.y};
      if (item.text)
        DrawText(item, toTarget);
      else
        DrawRect(item, toTarget);
    }
    Flush();

    if (samples > 0) {  // resolve the samples into the frame kept for reading back
      glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
      glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Show it: a copy into the window's framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    LogErrorOnce("while drawing a frame");
    frameDrawn = true;
  }
};

GlRenderBackend::GlRenderBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlRenderBackend::~GlRenderBackend() = default;

// Null when no font was loaded. The caller shares ownership, so the font can outlive the backend.
std::shared_ptr<const ui::FontMetrics> GlRenderBackend::fontMetrics() const {
  return impl_->font;
}

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(const Settings& settings,
                                                         std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->settings = settings;
  // On failure the half-made Impl is destroyed here, which deletes its GL objects, so the context
  // must still be current.
  if (!impl->Init(error)) return nullptr;
  return std::unique_ptr<GlRenderBackend>(new GlRenderBackend(std::move(impl)));
}

void GlRenderBackend::SetTargetSize(int width, int height) {
  if (width == impl_->width && height == impl_->height) return;
  impl_->width = std::max(0, width);
  impl_->height = std::max(0, height);
  impl_->frameDrawn = false;
  if (impl_->width == 0 || impl_->height == 0) return;
  glBindRenderbuffer(GL_RENDERBUFFER, impl_->colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, impl_->width, impl_->height);
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, impl_->colour);
  glBindRenderbuffer(GL_RENDERBUFFER, impl_->depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, impl_->width, impl_->height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, impl_->depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Console::Warning("GlRenderBackend: no framebuffer of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels; nothing is drawn");
    impl_->width = impl_->height = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  impl_->MakeMultisampleTarget();
}

void GlRenderBackend::RenderFrame(const Scene& scene, const Camera* camera) {
  if (impl_->width <= 0 || impl_->height <= 0) return;
  // Camera::Main can give null as well; Render accepts that.
  impl_->Render(scene, camera ? camera : Camera::Main(scene));
}

// Copies the offscreen colour, not the window's, as RGBA bytes with the top row first. Returns
// false and leaves out untouched when no frame has been drawn at the current size.
bool GlRenderBackend::ReadLastFrame(PixelImage& out) const {
  if (!impl_->frameDrawn) return false;
  const int w = impl_->width, h = impl_->height;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  impl_->LogErrorOnce("while reading a frame back");
  out.width = w;
  out.height = h;
  out.rgba.resize(bottomUp.size());
  const size_t row = static_cast<size_t>(w) * 4;
  // GL hands rows over from the bottom up, so they are reversed: with h = 3, output rows 0, 1, 2
  // come from rows 2, 1, 0.
  for (int y = 0; y < h; ++y)
    std::copy_n(bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row,
                out.rgba.data() + static_cast<size_t>(y) * row);
  return true;
}

std::shared_ptr<const FontFace> GlRenderBackend::font() const {
  return impl_->font ? impl_->font->primary() : nullptr;
}

const std::string& GlRenderBackend::version() const {
  return impl_->version;
}

}  // namespace engine
