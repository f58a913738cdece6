// runner in a web page: the page (web/page) passes its address's query as
// the one argument; the session runs at the browser's animation frames, 60
// game frames per second of the page's time whatever the display's rate (or,
// with "unpaced", one frame after the other as fast as the page may run).
// The page is told of the first drawn frame and of the end of the run
// (Module.runnerFirstFrame, Module.runnerEnded), tells the run when the page
// is hidden or shown (runner_page_visible), and is asked to copy the save
// folder to IndexedDB (Module.runnerPersist) every half second of frames and
// at the end: IDBFS writes it in one transaction, so a copy that cannot
// finish leaves the previous one.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/session/options.h"
#include "apps/session/session.h"
#include "apps/tools/exit_status.h"
#include "apps/web/query_options.h"
#include "game/registration/game_types.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kMostFramesPerCall = 4;  // a slow display catches up this far, then drops time
constexpr uint64_t kPersistEvery = 30;
// The save folder, an IndexedDB file system the page mounts before main.
constexpr const char* kSaveFolder = "/save";

struct WebRun {
  std::unique_ptr<runner::Session> session;
  runner::web::WebSwitches switches;
  double lastMs = 0;
  double owedFrames = 0;
  uint64_t frames = 0;
  bool ended = false;
};

WebRun* g_run = nullptr;

void Persist() {
  EM_ASM({
    if (Module.runnerPersist) Module.runnerPersist();
  });
}

void End(int status) {
  g_run->ended = true;
  emscripten_cancel_main_loop();
  std::fflush(stdout);
  std::fflush(stderr);
  Persist();
  EM_ASM(
      {
        if (Module.runnerEnded) Module.runnerEnded($0, $1);
      },
      status, static_cast<double>(g_run->frames));
}

// One step of the session; false once it has ended.
bool StepOnce() {
  if (!g_run->session->Step()) {
    End(g_run->session->Finish());
    return false;
  }
  if (++g_run->frames == 1)
    EM_ASM({
      if (Module.runnerFirstFrame) Module.runnerFirstFrame();
    });
  if (g_run->frames % kPersistEvery == 0) Persist();
  return true;
}

void Frame() {
  if (g_run->ended) return;
  if (g_run->switches.unpaced) {
    StepOnce();
    return;
  }
  const double now = emscripten_get_now();
  if (g_run->frames == 0) {
    g_run->lastMs = now - kFrameMs;
  }
  g_run->owedFrames += (now - g_run->lastMs) / kFrameMs;
  g_run->lastMs = now;
  const int steps = std::min(static_cast<int>(g_run->owedFrames), kMostFramesPerCall);
  g_run->owedFrames = std::min(g_run->owedFrames - steps, 1.0);
  for (int i = 0; i < steps; ++i)
    if (!StepOnce()) return;
}

}  // namespace

// The page's visibility, from its visibilitychange event: a hidden page gets
// no animation frames, so the pause (and the save it brings) is applied at
// once rather than at the next frame, which would come only on return.
extern "C" EMSCRIPTEN_KEEPALIVE void runner_page_visible(int visible) {
  if (!g_run || g_run->ended) return;
  g_run->session->app().SetPaused(!visible);
  // The frame after the return does not make up for the hidden time.
  if (visible) g_run->lastMs = emscripten_get_now();
}

int main(int argc, char** argv) {
  std::string error;
  auto query = runner::web::ArgumentsFromQuery(argc > 1 ? argv[1] : "", error);
  if (!query) {
    std::fprintf(stderr, "runner: %s\n", error.c_str());
    EM_ASM(
        {
          if (Module.runnerEnded) Module.runnerEnded($0);
        },
        runner::kBadContent);
    return runner::kBadContent;
  }
  std::vector<std::string> arguments = {"runner", "--data-dir", kSaveFolder};
  arguments.insert(arguments.end(), query->arguments.begin(), query->arguments.end());
  std::vector<char*> pointers;
  for (auto& a : arguments) pointers.push_back(a.data());
  auto options = runner::ParseOptions(static_cast<int>(pointers.size()), pointers.data(), error);
  if (!options) {
    std::fprintf(stderr, "runner: %s\n", error.c_str());
    EM_ASM(
        {
          if (Module.runnerEnded) Module.runnerEnded($0);
        },
        runner::kBadContent);
    return runner::kBadContent;
  }
  runner::RegisterGameTypes();
  int status = 0;
  static WebRun run;
  run.switches = query->switches;
  run.session = runner::Session::Open(std::move(*options), status);
  if (!run.session) {
    std::fflush(stderr);
    EM_ASM(
        {
          if (Module.runnerEnded) Module.runnerEnded($0);
        },
        status ? status : 1);
    return status;
  }
  g_run = &run;
  // The browser calls Frame at its animation frames; main returns now, and
  // the run lives on in `run`.
  emscripten_set_main_loop(Frame, 0, false);
  // Unpaced: one frame after the other, as soon as the browser lets the page run.
  if (run.switches.unpaced) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
  return 0;
}
