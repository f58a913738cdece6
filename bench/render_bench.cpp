// The frame's drawing: the GL backend against a minimal instanced renderer
// drawing the same draw list, in SDL's offscreen window (Mesa, no GPU). The
// scene is the shipped game's first level, run for a second and a half with
// the course moving (the hub pressed), then held there: every iteration of
// every benchmark draws that same frame. (Played on, nobody steers, so the
// level soon fails and its result screen covers the view, and benchmarks
// whose repetitions are interleaved would each draw another stretch of it.)
// Ours is the whole frame (draw list, meshes, particles, sky, UI) at the
// quality the benchmark names; the minimal one builds the same draw list
// and draws its mesh parts, one instanced call per part, flat lit, into a
// framebuffer of the same size, and shows it in the window as ours does
// (the copy into the window's framebuffer is a good part of a frame on
// Mesa's software rasteriser). Both end with glFinish, and the time is the
// process's CPU time: Mesa draws on its own threads.
#include <stdlib.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "apps/tools/content_set.h"
#include "framework/input/custom_input.h"
#include "framework/storage/app_data_folder.h"
#include "game/registration/game_types.h"
#include "platform/app/sdl_window.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/io/data_folder.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive_meshes.h"
#include "platform/render/render_quality.h"
#include "platform/render/render_style.h"
#include "platform/render/scene_draw_list.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

// The shipped game running its first level in an offscreen window.
struct PlayedLevel {
  PlayedLevel() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    runner::RegisterGameTypes();
    engine::Console::SetSinks({});
    std::string pattern = (std::filesystem::temp_directory_path() / "render-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) data = pattern;
    MIRN::Systems::Storage::AppDataFolder::Set(engine::io::DataFolder(data));
    engine::WindowSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    window = engine::SdlWindow::Open(settings, error);
    if (!window) return;
    window->renderer().SetTargetSize(kWidth, kHeight);
    const runner::ContentSources sources{{RUNNER_CONTENT_DIR}, false};
    if (runner::LoadSourcesContent(*content, sources, false).errors) {
      error = "the shipped content did not load";
      return;
    }
    content->assets.SetEngine(engine.get());
    content->assets.EnableAll();
    content->loader.InstantiateScene(engine->scene());
    engine->Tick(30);
    if (auto* hub = content->assets.Find<MIRN::Systems::Input::CustomInput>("CustomInput")) {
      hub->touchCount = 1;
      hub->onPointerDown.Fire();
    }
    engine->Tick(60);
    ok = true;
  }
  ~PlayedLevel() {
    content->assets.DisableAll();
    engine.reset();
    window.reset();
    engine::Console::ResetSinks();
    std::error_code ec;
    if (!data.empty()) std::filesystem::remove_all(data, ec);
  }
  void SetQuality(bool high, bool styled = true) {
    for (auto* q : engine->scene().FindAll<engine::RenderQuality>()) q->SetHighQuality(high);
    for (auto* s : engine->scene().FindAll<engine::RenderStyle>(true)) s->SetEnabled(styled);
  }

  std::string data, error;
  std::unique_ptr<engine::SdlWindow> window;
  std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
  std::unique_ptr<runner::LoadedContent> content = std::make_unique<runner::LoadedContent>();
  bool ok = false;
};

PlayedLevel& Level() {
  static PlayedLevel level;
  return level;
}

// The minimal renderer: the draw list's parts as instanced calls.
class MinimalRenderer {
 public:
  MinimalRenderer() {
    const char* vs = R"(#version 330 core
in vec3 aPos; in vec3 aNormal; in vec4 aM0; in vec4 aM1; in vec4 aM2; in vec4 aM3; in vec4 aColor;
uniform mat4 uViewProjection; out vec3 vNormal; out vec4 vColor;
void main() { mat4 m = mat4(aM0, aM1, aM2, aM3); vNormal = mat3(m) * aNormal; vColor = aColor;
  gl_Position = uViewProjection * m * vec4(aPos, 1.0); })";
    const char* fs = R"(#version 330 core
in vec3 vNormal; in vec4 vColor; uniform vec3 uToLight; out vec4 outColor;
void main() { float d = max(dot(normalize(vNormal), uToLight), 0.0);
  outColor = vec4(vColor.rgb * (0.4 + 0.6 * d), vColor.a); })";
    auto compile = [](GLenum kind, const char* text) {
      GLuint s = glCreateShader(kind);
      glShaderSource(s, 1, &text, nullptr);
      glCompileShader(s);
      return s;
    };
    program_ = glCreateProgram();
    glAttachShader(program_, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(program_, compile(GL_FRAGMENT_SHADER, fs));
    GLuint at = 0;
    for (const char* a : {"aPos", "aNormal", "aM0", "aM1", "aM2", "aM3", "aColor"})
      glBindAttribLocation(program_, at++, a);
    glLinkProgram(program_);
    viewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    toLight_ = glGetUniformLocation(program_, "uToLight");
    glGenBuffers(1, &instances_);
    glGenFramebuffers(1, &fbo_);
    GLuint colour, depth;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void Draw(const engine::Scene& scene, const engine::Camera& camera) {
    list_.Build(scene, camera);
    // Instances grouped by mesh part, as an instanced renderer keeps them.
    std::unordered_map<const Mesh*, std::vector<float>> groups;
    for (const engine::MeshDraw& d : list_.meshes()) {
      const Mesh* mesh = Find(d.renderer->mesh(), d.subMesh);
      if (!mesh) continue;
      auto& g = groups[mesh];
      g.insert(g.end(), d.model.m, d.model.m + 16);
      g.insert(g.end(), {d.color.r, d.color.g, d.color.b, d.color.a});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.5f, 0.7f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(program_);
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, list_.viewProjection().m);
    const engine::Vec3 l = list_.lighting().toLight;
    glUniform3f(toLight_, l.x, l.y, l.z);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (auto& [mesh, data] : groups) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                   data.data(), GL_STREAM_DRAW);
      glBindVertexArray(mesh->vao);
      glBindBuffer(GL_ARRAY_BUFFER, instances_);
      for (GLuint c = 0; c < 5; ++c)
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                              reinterpret_cast<void*>(c * 4 * sizeof(float)));
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh->count), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(mesh->first * sizeof(uint32_t)),
                              static_cast<GLsizei>(data.size() / 20));
    }
    glDisable(GL_DEPTH_TEST);
    // Shown: copied into the window's framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

 private:
  struct Mesh {
    GLuint vao = 0;
    uint32_t first = 0, count = 0;
  };
  const Mesh* Find(const std::string& name, int subMesh) {
    const std::string key = name + "#" + std::to_string(subMesh);
    if (auto it = meshes_.find(key); it != meshes_.end())
      return it->second.vao ? &it->second : nullptr;
    Mesh& m = meshes_[key];
    auto data = engine::BuiltInMesh(name);
    if (!data || subMesh >= static_cast<int>(data->subMeshes.size())) return nullptr;
    std::vector<float> v;
    for (size_t i = 0; i < data->positions.size(); ++i)
      for (const engine::Vec3& p : {data->positions[i], data->normals[i]})
        v.insert(v.end(), {p.x, p.y, p.z});
    GLuint vbo, ibo;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data->indices.size() * sizeof(uint32_t)),
                 data->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    for (GLuint a = 2; a < 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    const engine::SubMesh& part = data->subMeshes[static_cast<size_t>(subMesh)];
    m.first = part.firstIndex;
    m.count = part.indexCount;
    return &m;
  }

  GLuint program_ = 0, instances_ = 0, fbo_ = 0;
  GLint viewProjection_ = -1, toLight_ = -1;
  engine::SceneDrawList list_;
  std::unordered_map<std::string, Mesh> meshes_;
};

void RenderOurs(benchmark::State& state, bool high, bool styled = true) {
  PlayedLevel& level = Level();
  if (!level.ok) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  level.SetQuality(high, styled);
  engine::RenderBackend& renderer = level.window->renderer();
  for (auto _ : state) {
    renderer.RenderFrame(level.engine->scene(), nullptr);
    glFinish();
  }
}

// The goal's frame: shadows and anti-aliasing off, which the minimal
// renderer has not either.
void BM_RenderFrame_Ours(benchmark::State& state) {
  RenderOurs(state, false);
}
BENCHMARK(BM_RenderFrame_Ours)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Without the style's sky, fog, toon ramp and rim light either: the flat
// lit surfaces the minimal renderer draws, plus the UI.
void BM_RenderFrame_OursPlain(benchmark::State& state) {
  RenderOurs(state, false, false);
}
BENCHMARK(BM_RenderFrame_OursPlain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same with shadows and 4x multisampling, as the game starts.
void BM_RenderFrame_OursHighQuality(benchmark::State& state) {
  RenderOurs(state, true);
}
BENCHMARK(BM_RenderFrame_OursHighQuality)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_RenderFrame_MinimalInstanced(benchmark::State& state) {
  PlayedLevel& level = Level();
  if (!level.ok) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  MinimalRenderer minimal;
  for (auto _ : state) {
    if (const engine::Camera* camera = engine::Camera::Main(level.engine->scene()))
      minimal.Draw(level.engine->scene(), *camera);
    glFinish();
  }
}
BENCHMARK(BM_RenderFrame_MinimalInstanced)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
