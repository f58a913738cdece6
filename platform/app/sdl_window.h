// SdlWindow: the window backend on SDL2, with an OpenGL 3.3 core context (or
// OpenGL ES 3.0 where that is all there is) and the GL render backend.
//
// Open fails, with the reason, when there is no display: SDL's video cannot
// start, or it would only fall back on its invisible drivers ("offscreen",
// "dummy") that nobody asked for in SDL_VIDEODRIVER; or when no GL context
// can be made. SDL_VIDEODRIVER=offscreen asks for a window that is never
// shown (Mesa's EGL, no X server): everything is drawn and can be read back.
// The window starts at the size asked for, made smaller to fit the display,
// and keeps its aspect when it must shrink. Swapping does not wait for the
// display's refresh: the app paces its frames itself. Only SDL's video part
// is started and stopped here; SDL's signal handlers are not installed.
//
// Fingers are read from SDL's finger events, whose positions are fractions
// of the window, and the mouse from its mouse events; SDL is told not to
// make mouse events of touches nor touches of the mouse, and any it makes
// anyway are left out, so that one touch is never seen twice.
//
// Keys are read by their place on the keyboard (so WASD is where it is on
// any layout): the arrows and W, A, S, D are Up, Left, Down and Right, Space
// and Enter are Action, Escape is back. Game controllers are opened as they
// are plugged in (SDL's game-controller layer, which knows the common pads'
// layouts): the left stick and the d-pad are the arrows, A and either
// trigger are Action, B and Start are back. A control key stays down while
// any key or control that means it is held. F11 and Alt+Enter switch
// between fullscreen (on the whole desktop) and the window, which keeps
// the size it had.
//
// The safe area is the window unless the settings give insets (a notch to
// test with); in a page it is the browser's (CSS env(safe-area-inset-*),
// which the page measures for it, web/page), read again at each resize.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/window_backend.h"
#include "platform/render/gl_render_backend.h"

struct SDL_Window;

namespace engine {

struct WindowSettings {
  std::string title = "Runner";
  int width = 540;  // window coordinates
  int height = 960;
  bool resizable = true;
  bool fullscreen = false;
  // Whether the asked size is made smaller to fit the display (a remembered
  // or asked-for size may be kept as it is).
  bool fitToDisplay = true;
  // Insets that replace what the platform says of its safe area.
  std::optional<SafeAreaInsets> safeArea;
  GlRenderBackend::Settings renderer;
};

class SdlWindow final : public WindowBackend {
 public:
  static std::unique_ptr<SdlWindow> Open(const WindowSettings& settings, std::string& whyNot);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  const char* name() const override { return "sdl"; }
  bool hasWindow() const override { return true; }
  std::vector<WindowEvent> PollEvents() override;
  Vec2 windowSize() const override { return windowSize_; }
  Vec2 drawableSize() const override { return drawableSize_; }
  GlRenderBackend& renderer() override { return *renderer_; }
  void Present() override;
  void KeepScreenAwake(bool awake) override;
  void SetFullscreen(bool fullscreen) override;
  bool fullscreen() const override { return fullscreen_; }
  Vec2 windowedSize() const override { return windowedSize_; }
  SafeAreaInsets safeAreaInsets() const override { return safeArea_; }

  // SDL's name of the video driver in use ("x11", "wayland", "offscreen", ...).
  const char* videoDriver() const;
  uint32_t windowId() const;

 private:
  SdlWindow() = default;
  // Also reads the safe area; true when a size or the safe area changed.
  bool ReadSizes();
  // The pointer id of a finger down, made for it at its press; 0 for a
  // finger that is not down.
  int PressFinger(int64_t finger);
  int FingerPointer(int64_t finger) const;
  int ReleaseFinger(int64_t finger);
  // Control keys: `source` (a key, or a pad's button or stick direction)
  // holds `key`; the key goes down with its first source and up with its
  // last.
  void HoldKey(int64_t source, ui::ControlKey key, std::vector<WindowEvent>& out);
  void LetGoKey(int64_t source, std::vector<WindowEvent>& out);
  // Every source whose bits under `mask` equal `match` lets go.
  void LetGoKeys(int64_t mask, int64_t match, std::vector<WindowEvent>& out);
  void KeyEvent(const void* sdlEvent, std::vector<WindowEvent>& out);
  void PadEvent(const void* sdlEvent, std::vector<WindowEvent>& out);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  std::unique_ptr<GlRenderBackend> renderer_;
  Vec2 windowSize_;
  Vec2 drawableSize_;
  bool focused_ = true;
  bool minimised_ = false;
  bool reportedActive_ = true;
  int screenAwake_ = -1;  // unknown until first set
  struct Finger {
    int64_t sdlId;  // SDL_FingerId
    int pointerId;
  };
  std::vector<Finger> fingers_;  // the fingers down, oldest first
  struct HeldKey {
    int64_t source;
    ui::ControlKey key;
  };
  std::vector<HeldKey> heldKeys_;
  bool padsStarted_ = false;
  std::vector<void*> pads_;  // SDL_GameController*, the ones opened
  bool fullscreen_ = false;
  Vec2 windowedSize_;
  std::optional<SafeAreaInsets> safeAreaOverride_;
  SafeAreaInsets safeArea_;
};

}  // namespace engine
