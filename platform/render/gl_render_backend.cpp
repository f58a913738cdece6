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
#include <vector>

#include "platform/core/console.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive_meshes.h"
#include "platform/render/scene_draw_list.h"
#include "platform/render/text_layout.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/scene.h"
#include "platform/ui/basic_text.h"
#include "platform/ui/text.h"

namespace engine {
namespace {

// Positions in target pixels (origin bottom left), atlas coordinates, colour.
struct Vertex {
  float x, y, u, v, r, g, b, a;
};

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

// The atlas holds coverage in its red channel; quads sample a white texel.
constexpr const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 outColor;
void main() {
  outColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Meshes: one directional light plus ambient light, per pixel.
constexpr const char* kMeshVertexShader = R"(
in vec3 aPos;
in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
  vNormal = mat3(uModel) * aNormal;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

constexpr const char* kMeshFragmentShader = R"(
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLight;
uniform vec3 uAmbient;
out vec4 outColor;
void main() {
  float diffuse = max(dot(normalize(vNormal), uToLight), 0.0);
  outColor = vec4(uColor.rgb * (uAmbient + uLight * diffuse), uColor.a);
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
  float x, y, z, r, g, b, a;
};

constexpr int kAtlasSize = 1024;
constexpr int kWhiteTexels = 4;       // a white block at the atlas origin
constexpr int kMaxGlyphPixels = 256;  // larger texts scale this raster up

struct AtlasGlyph {
  int width = 0, height = 0, left = 0, top = 0;  // see GlyphBitmap
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<SubMesh> subMeshes;  // none: not a mesh this backend can draw
};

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
  GLuint location = 0;
  for (const char* name : attributes) glBindAttribLocation(program, location++, name);
  glLinkProgram(program);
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
  std::shared_ptr<FontFace> font;
  GLuint program = 0, vao = 0, vbo = 0, atlas = 0, fbo = 0, colour = 0, depth = 0;
  GLint targetUniform = -1;
  GLuint meshProgram = 0;
  GLint mvpUniform = -1, modelUniform = -1, colorUniform = -1, toLightUniform = -1;
  GLint lightUniform = -1, ambientUniform = -1;
  GLuint particleProgram = 0, particleVao = 0, particleVbo = 0;
  GLint particleViewProjectionUniform = -1;
  std::unordered_map<std::string, GpuMesh> meshes;
  SceneDrawList drawList;
  std::vector<ParticleVertex> particleVertices;
  int width = 0, height = 0;
  bool frameDrawn = false;
  bool errorLogged = false;
  std::vector<Vertex> vertices;

  // Shelf packing of glyphs in the atlas; when it is full it starts again.
  std::unordered_map<uint64_t, AtlasGlyph> glyphs;
  int shelfX = 0, shelfY = 0, shelfHeight = 0;

  ~Impl() {
    for (auto& [name, mesh] : meshes) {
      glDeleteBuffers(1, &mesh.vbo);
      glDeleteBuffers(1, &mesh.ibo);
      glDeleteVertexArrays(1, &mesh.vao);
    }
    glDeleteProgram(meshProgram);
    glDeleteBuffers(1, &particleVbo);
    glDeleteVertexArrays(1, &particleVao);
    glDeleteProgram(particleProgram);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &depth);
    glDeleteRenderbuffers(1, &colour);
    glDeleteTextures(1, &atlas);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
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
    const std::string header =
        desktop ? "#version 330 core\n" : "#version 300 es\nprecision mediump float;\n";
    program = Link(header, kVertexShader, kFragmentShader, {"aPos", "aUv", "aColor"}, error);
    if (!program) return false;
    meshProgram = Link(header, kMeshVertexShader, kMeshFragmentShader, {"aPos", "aNormal"}, error);
    if (!meshProgram) return false;
    mvpUniform = glGetUniformLocation(meshProgram, "uMvp");
    modelUniform = glGetUniformLocation(meshProgram, "uModel");
    colorUniform = glGetUniformLocation(meshProgram, "uColor");
    toLightUniform = glGetUniformLocation(meshProgram, "uToLight");
    lightUniform = glGetUniformLocation(meshProgram, "uLight");
    ambientUniform = glGetUniformLocation(meshProgram, "uAmbient");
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
    targetUniform = glGetUniformLocation(program, "uTarget");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uAtlas"), 0);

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
    if (glGetError() != GL_NO_ERROR) {
      error = "the GL objects cannot be made";
      return false;
    }

    std::string fontError;
    std::string fontPath = settings.fontPath.empty()
                               ? FontFace::FindFile(FontFace::kDefaultFamily, fontError)
                               : settings.fontPath;
    if (!fontPath.empty()) font = FontFace::Load(fontPath, fontError);
    if (!font) Console::Error("GlRenderBackend: no font: " + fontError + "; texts are not drawn");
    return true;
  }

  // Empties the atlas but for the white block; glyph rows start below it.
  void ClearAtlas() {
    std::vector<uint8_t> blank(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    for (int y = 0; y < kWhiteTexels; ++y)
      std::fill_n(blank.begin() + static_cast<ptrdiff_t>(y) * kAtlasSize, kWhiteTexels, 255);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 blank.data());
    glyphs.clear();
    shelfX = 0;
    shelfY = kWhiteTexels + 1;
    shelfHeight = 0;
  }

  void LogErrorOnce(const char* where) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR || errorLogged) return;
    errorLogged = true;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", e);
    Console::Warning(std::string("GlRenderBackend: GL error ") + code + " " + where +
                     " (reported once)");
  }

  void Flush() {
    if (vertices.empty()) return;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    vertices.clear();
  }

  // The glyph at a raster size, rasterised and packed on first use. Null when
  // it cannot be packed at all; a blank has zero size.
  const AtlasGlyph* Glyph(char32_t cp, int pixelSize) {
    uint64_t key = (static_cast<uint64_t>(cp) << 16) | static_cast<uint64_t>(pixelSize);
    if (auto it = glyphs.find(key); it != glyphs.end()) return &it->second;
    GlyphBitmap bitmap = font->Rasterize(cp, pixelSize);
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
  void Quad(const Vec2 (&c)[4], Vec2 uvTopLeft, Vec2 uvBottomRight, const ColorRGBA& color) {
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
    Quad(c, white, white, item.color);
  }

  void DrawText(const UiDrawItem& item, Vec2 toTarget) {
    const ui::TextGraphic& text = *item.text;
    const float fontSize = text.fontSize();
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

    auto lines = DisplayLineStarts(text, *font);
    auto placed = LayOutText(text.text(), lines, fontSize, item.rect, text.alignment(), *font,
                             font->Vertical(fontSize));
    for (const PlacedGlyph& g : placed) {
      const AtlasGlyph* a = Glyph(g.codePoint, raster);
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
      Quad(c, {a->u0, a->v0}, {a->u1, a->v1}, item.color);
    }
  }

  // The GPU copy of a built-in mesh, made on first use.
  const GpuMesh& Mesh(const std::string& name) {
    if (auto it = meshes.find(name); it != meshes.end()) return it->second;
    GpuMesh gpu;
    if (auto data = BuiltInMesh(name)) {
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
      gpu.subMeshes = data->subMeshes;
    } else {
      Console::Warning("GlRenderBackend: no mesh \"" + name + "\" to draw (reported once)");
    }
    return meshes.emplace(name, gpu).first->second;
  }

  // The draw list's meshes, lit and depth-tested.
  void DrawMeshes() {
    const Mat4& viewProjection = drawList.viewProjection();
    const SceneLighting& lighting = drawList.lighting();
    glUseProgram(meshProgram);
    glUniform3f(toLightUniform, lighting.toLight.x, lighting.toLight.y, lighting.toLight.z);
    glUniform3f(lightUniform, lighting.light.r, lighting.light.g, lighting.light.b);
    glUniform3f(ambientUniform, lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
    for (const MeshDraw& draw : drawList.meshes()) {
      const GpuMesh& mesh = Mesh(draw.renderer->mesh());
      if (draw.subMesh >= static_cast<int>(mesh.subMeshes.size())) continue;
      const SubMesh& part = mesh.subMeshes[static_cast<size_t>(draw.subMesh)];
      const Mat4 mvp = viewProjection * draw.model;
      glUniformMatrix4fv(mvpUniform, 1, GL_FALSE, mvp.m);
      glUniformMatrix4fv(modelUniform, 1, GL_FALSE, draw.model.m);
      glUniform4f(colorUniform, draw.color.r, draw.color.g, draw.color.b, draw.color.a);
      glBindVertexArray(mesh.vao);
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<uintptr_t>(part.firstIndex) * sizeof(uint32_t)));
    }
  }

  // The draw list's particles, far to near, blended over what is drawn and
  // hidden behind nearer meshes, without writing depth.
  void DrawParticles() {
    const auto& particles = drawList.particles();
    if (particles.empty()) return;
    const Vec3 right = drawList.cameraRight(), up = drawList.cameraUp();
    particleVertices.clear();
    for (const ParticleDraw& p : particles) {
      const Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
      const Vec3 corners[4] = {p.center - r - u, p.center - r + u, p.center + r + u,
                               p.center + r - u};
      for (int i : {0, 1, 2, 0, 2, 3}) {
        const Vec3& c = corners[i];
        particleVertices.push_back({c.x, c.y, c.z, p.color.r, p.color.g, p.color.b, p.color.a});
      }
    }
    glDepthMask(GL_FALSE);
    glUseProgram(particleProgram);
    glUniformMatrix4fv(particleViewProjectionUniform, 1, GL_FALSE, drawList.viewProjection().m);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(particleVertices.size() * sizeof(ParticleVertex)),
                 particleVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVertices.size()));
    glDepthMask(GL_TRUE);
  }

  void DrawWorld(const Scene& scene, const Camera& camera) {
    drawList.Build(scene, camera);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    DrawMeshes();
    DrawParticles();
    glDisable(GL_DEPTH_TEST);
  }

  void Render(const Scene& scene, const Camera* camera) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    // The camera's background (the sky), unless it leaves it to the backend.
    const ColorRGBA& clear =
        camera && camera->backgroundColor.a > 0 ? camera->backgroundColor : settings.clearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (camera)
      DrawWorld(scene, *camera);
    else
      drawList.Clear();

    // The UI: an overlay over the scene.
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program);
    glUniform2f(targetUniform, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    for (const UiDrawItem& item : CollectUiDrawItems(scene)) {
      if (!(item.screenSize.x > 0 && item.screenSize.y > 0)) continue;
      const Vec2 toTarget{width / item.screenSize.x, height / item.screenSize.y};
      if (item.text)
        DrawText(item, toTarget);
      else
        DrawRect(item, toTarget);
    }
    Flush();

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

std::shared_ptr<const ui::FontMetrics> GlRenderBackend::fontMetrics() const {
  return impl_->font;
}

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(const Settings& settings,
                                                         std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->settings = settings;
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
}

void GlRenderBackend::RenderFrame(const Scene& scene, const Camera* camera) {
  if (impl_->width <= 0 || impl_->height <= 0) return;
  impl_->Render(scene, camera ? camera : Camera::Main(scene));
}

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
  for (int y = 0; y < h; ++y)
    std::copy_n(bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row,
                out.rgba.data() + static_cast<size_t>(y) * row);
  return true;
}

std::shared_ptr<const FontFace> GlRenderBackend::font() const {
  return impl_->font;
}

const std::string& GlRenderBackend::version() const {
  return impl_->version;
}

}  // namespace engine
