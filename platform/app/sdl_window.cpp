#include "platform/app/sdl_window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

bool IsSet(const char* value) {
  return value && *value;
}

bool IsInvisibleDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

#ifndef __EMSCRIPTEN__
// The asked size, shrunk (keeping its aspect) to nine tenths of the usable
// area of the first display when it does not fit there.
void FitToDisplay(int& width, int& height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  double fit = std::min({1.0, usable.w * 0.9 / width, usable.h * 0.9 / height});
  width = std::max(1, static_cast<int>(std::lround(width * fit)));
  height = std::max(1, static_cast<int>(std::lround(height * fit)));
}
#endif

#ifdef __EMSCRIPTEN__
// The page's safe-area insets in CSS pixels (the window's coordinates), as
// its script measures them; none when the page does not say.
SafeAreaInsets PageSafeArea() {
  double insets[4] = {0, 0, 0, 0};
  // clang-format off
  EM_ASM({
    var f = typeof runnerSafeArea === "function" ? runnerSafeArea() : null;
    if (!f) return;
    for (var i = 0; i < 4; ++i) {
      var v = Number(f[i]);
      HEAPF64[($0 >> 3) + i] = isFinite(v) && v > 0 ? v : 0;
    }
  }, insets);
  // clang-format on
  return {static_cast<float>(insets[0]), static_cast<float>(insets[1]),
          static_cast<float>(insets[2]), static_cast<float>(insets[3])};
}
#endif

void RequestContext(bool es) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

using ui::ControlKey;

// Where each control's sources live among the held keys' source numbers:
// keyboard scancodes are below 1 << 32; a pad's are 1 << 32, its instance id
// in the next 16 bits up from bit 16, then a button or a stick direction.
constexpr int64_t kPadSource = int64_t{1} << 32;
constexpr int64_t kPadBits = kPadSource | (int64_t{0xffff} << 16);
constexpr int64_t kAxisSource = 0x100;

int64_t PadSource(SDL_JoystickID pad, int64_t control) {
  return kPadSource | (static_cast<int64_t>(static_cast<uint16_t>(pad)) << 16) | control;
}

// A stick direction goes down past half its travel and up again below a
// third, so that a thumb resting near the middle does not flicker it.
constexpr int kStickDown = 16384;
constexpr int kStickUp = 10923;

std::optional<ControlKey> KeyboardControl(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W:
      return ControlKey::Up;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S:
      return ControlKey::Down;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A:
      return ControlKey::Left;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D:
      return ControlKey::Right;
    case SDL_SCANCODE_SPACE:
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return ControlKey::Action;
    default:
      return std::nullopt;
  }
}

std::optional<ControlKey> PadButtonControl(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return ControlKey::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return ControlKey::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return ControlKey::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return ControlKey::Right;
    case SDL_CONTROLLER_BUTTON_A:
      return ControlKey::Action;
    default:
      return std::nullopt;
  }
}

bool IsPadBack(Uint8 button) {
  return button == SDL_CONTROLLER_BUTTON_B || button == SDL_CONTROLLER_BUTTON_START;
}

bool OnThisWindow(const SDL_TouchFingerEvent& t, Uint32 window) {
  return t.touchId != SDL_MOUSE_TOUCHID && (t.windowID == window || t.windowID == 0);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowSettings& settings, std::string& whyNot) {
  // SDL would otherwise settle for its invisible driver, and probing Wayland
  // without a session prints to standard error.
  const bool driverNamed = IsSet(std::getenv("SDL_VIDEODRIVER"));
#ifdef __EMSCRIPTEN__
  constexpr bool kHasDisplay = true;  // the page's canvas
#else
  const bool kHasDisplay = IsSet(std::getenv("DISPLAY")) || IsSet(std::getenv("WAYLAND_DISPLAY"));
#endif
  if (!driverNamed && !kHasDisplay) {
    whyNot = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the app handles SIGINT and SIGTERM
  // Fingers and the mouse are read each from their own events.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // A high-density screen gives a drawable of its real pixels (with
  // SDL_WINDOW_ALLOW_HIGHDPI below), on Windows too, where the system would
  // otherwise stretch a smaller one.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    whyNot = std::string("SDL video cannot start: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driverNamed && IsInvisibleDriver(driver)) {
    whyNot = std::string("no display: SDL found only its \"") + driver + "\" video driver";
    return nullptr;
  }

  // Pads are a bonus: without SDL's game-controller layer the keys still play.
  w->padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

  int width = std::max(1, settings.width), height = std::max(1, settings.height);
#ifndef __EMSCRIPTEN__  // in a page, the canvas takes the size its style gives it
  if (!IsInvisibleDriver(driver) && settings.fitToDisplay) FitToDisplay(width, height);
#endif
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  std::string contextError;
#ifdef __EMSCRIPTEN__
  for (bool es : {true}) {  // WebGL 2 is OpenGL ES 3.0
#else
  for (bool es : {false, true}) {
#endif
    RequestContext(es);
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) {
      whyNot = std::string("SDL cannot make a window: ") + SDL_GetError();
      return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) break;
    if (contextError.empty()) contextError = SDL_GetError();
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    whyNot = "no OpenGL 3.3 or OpenGL ES 3.0 context: " + contextError;
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
#ifndef __EMSCRIPTEN__  // in a page, the browser paces the frames (requestAnimationFrame)
  SDL_GL_SetSwapInterval(0);
#endif

  std::string rendererError;
  w->renderer_ = GlRenderBackend::Create(settings.renderer, rendererError);
  if (!w->renderer_) {
    whyNot = "the GL renderer cannot start: " + rendererError;
    return nullptr;
  }
  w->safeAreaOverride_ = settings.safeArea;
  w->ReadSizes();
  w->windowedSize_ = w->windowSize_;
  if (settings.fullscreen) w->SetFullscreen(true);
  return w;
}

SdlWindow::~SdlWindow() {
  if (context_) SDL_GL_MakeCurrent(window_, context_);
  renderer_.reset();  // its GL objects go with the context
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  for (void* pad : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::ReadSizes() {
  const Vec2 window = windowSize_, drawable = drawableSize_;
  const SafeAreaInsets safe = safeArea_;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  windowSize_ = {static_cast<float>(w), static_cast<float>(h)};
  SDL_GL_GetDrawableSize(window_, &w, &h);
  drawableSize_ = {static_cast<float>(w), static_cast<float>(h)};
  renderer_->SetTargetSize(w, h);
#ifdef __EMSCRIPTEN__
  safeArea_ = safeAreaOverride_.value_or(PageSafeArea());
#else
  safeArea_ = safeAreaOverride_.value_or(SafeAreaInsets{});
#endif
  return window != windowSize_ || drawable != drawableSize_ || safe != safeArea_;
}

int SdlWindow::FingerPointer(int64_t finger) const {
  for (const Finger& f : fingers_)
    if (f.sdlId == finger) return f.pointerId;
  return 0;
}

int SdlWindow::PressFinger(int64_t finger) {
  if (FingerPointer(finger) != 0) return 0;  // already down: a repeated press
  int id = 1;
  while (std::any_of(fingers_.begin(), fingers_.end(),
                     [id](const Finger& f) { return f.pointerId == id; }))
    ++id;
  fingers_.push_back({finger, id});
  return id;
}

int SdlWindow::ReleaseFinger(int64_t finger) {
  for (auto it = fingers_.begin(); it != fingers_.end(); ++it)
    if (it->sdlId == finger) {
      int id = it->pointerId;
      fingers_.erase(it);
      return id;
    }
  return 0;
}

void SdlWindow::HoldKey(int64_t source, ControlKey key, std::vector<WindowEvent>& out) {
  bool held = false;
  for (const HeldKey& h : heldKeys_) {
    if (h.source == source) return;  // already held by it
    held = held || h.key == key;
  }
  heldKeys_.push_back({source, key});
  if (!held) out.push_back(WindowEvent::Key(true, key));
}

void SdlWindow::LetGoKey(int64_t source, std::vector<WindowEvent>& out) {
  LetGoKeys(~int64_t{0}, source, out);
}

void SdlWindow::LetGoKeys(int64_t mask, int64_t match, std::vector<WindowEvent>& out) {
  for (size_t i = 0; i < heldKeys_.size();) {
    if ((heldKeys_[i].source & mask) != match) {
      ++i;
      continue;
    }
    const ControlKey key = heldKeys_[i].key;
    heldKeys_.erase(heldKeys_.begin() + static_cast<std::ptrdiff_t>(i));
    if (std::none_of(heldKeys_.begin(), heldKeys_.end(),
                     [key](const HeldKey& h) { return h.key == key; }))
      out.push_back(WindowEvent::Key(false, key));
  }
}

void SdlWindow::KeyEvent(const void* sdlEvent, std::vector<WindowEvent>& out) {
  const SDL_KeyboardEvent& k = static_cast<const SDL_Event*>(sdlEvent)->key;
  if (k.windowID != windowId()) return;
  const SDL_Scancode code = k.keysym.scancode;
  if (k.type == SDL_KEYUP) {
    LetGoKey(code, out);
    return;
  }
  if (k.repeat) return;
  const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
  if (code == SDL_SCANCODE_F11 || (enter && (k.keysym.mod & KMOD_ALT))) {
    SetFullscreen(!fullscreen_);
    return;
  }
  if (k.keysym.sym == SDLK_ESCAPE || k.keysym.sym == SDLK_AC_BACK) {
    out.push_back(WindowEvent::BackPressed());
    return;
  }
  if (auto key = KeyboardControl(code)) HoldKey(code, *key, out);
}

void SdlWindow::PadEvent(const void* sdlEvent, std::vector<WindowEvent>& out) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        if (std::find(pads_.begin(), pads_.end(), pad) == pads_.end())
          pads_.push_back(pad);
        else
          SDL_GameControllerClose(pad);  // opened already: one reference is enough
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // e.cdevice.which is the instance id here.
      LetGoKeys(kPadBits, PadSource(e.cdevice.which, 0), out);
      SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which);
      if (auto it = std::find(pads_.begin(), pads_.end(), pad); pad && it != pads_.end()) {
        SDL_GameControllerClose(pad);
        pads_.erase(it);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      if (IsPadBack(e.cbutton.button))
        out.push_back(WindowEvent::BackPressed());
      else if (auto key = PadButtonControl(e.cbutton.button))
        HoldKey(PadSource(e.cbutton.which, e.cbutton.button), *key, out);
      break;
    case SDL_CONTROLLERBUTTONUP:
      LetGoKey(PadSource(e.cbutton.which, e.cbutton.button), out);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      const int value = e.caxis.value;
      // Each axis is two directions (sticks) or one (triggers), each a source.
      auto direction = [&](int64_t which, bool negative, ControlKey key) {
        const int64_t source =
            PadSource(e.caxis.which, kAxisSource + which * 2 + (negative ? 1 : 0));
        const int travel = negative ? -value : value;
        if (travel >= kStickDown)
          HoldKey(source, key, out);
        else if (travel < kStickUp)
          LetGoKey(source, out);
      };
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          direction(e.caxis.axis, true, ControlKey::Left);
          direction(e.caxis.axis, false, ControlKey::Right);
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:  // down is positive
          direction(e.caxis.axis, true, ControlKey::Up);
          direction(e.caxis.axis, false, ControlKey::Down);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          direction(e.caxis.axis, false, ControlKey::Action);
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
}

void SdlWindow::SetFullscreen(bool fullscreen) {
  if (!window_ || fullscreen == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    return;  // the platform refused: stay as it is
  fullscreen_ = fullscreen;
}

std::vector<WindowEvent> SdlWindow::PollEvents() {
  using Kind = WindowEvent::Kind;
  std::vector<WindowEvent> out;
  auto pointer = [&](Kind kind, int x, int y) {
    out.push_back(WindowEvent::Pointer(kind, {static_cast<float>(x), static_cast<float>(y)}));
  };
  // SDL gives a finger's place as fractions of the window.
  auto finger = [&](Kind kind, const SDL_TouchFingerEvent& t, int pointerId) {
    if (pointerId == 0) return;
    Vec2 p{std::clamp(t.x, 0.0f, 1.0f) * windowSize_.x,
           std::clamp(t.y, 0.0f, 1.0f) * windowSize_.y};
    out.push_back(WindowEvent::Pointer(kind, p, pointerId));
  };
  const Uint32 id = windowId();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out.push_back(WindowEvent::Close());
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != id) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            out.push_back(WindowEvent::Close());
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const bool changed = ReadSizes();
            fullscreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
            if (!fullscreen_) windowedSize_ = windowSize_;
            if (!changed) break;
            out.push_back(WindowEvent::Resize(windowSize_, drawableSize_));
            break;
          }
          case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
#ifdef __EMSCRIPTEN__
          // A page's hidden tab is a minimised window: the game pauses.
          case SDL_WINDOWEVENT_HIDDEN:
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            break;
#endif
          default:
            break;
        }
        if (bool active = focused_ && !minimised_; active != reportedActive_) {
          reportedActive_ = active;
          // Fingers lifted while it is inactive are not heard: the receiver
          // ends the presses, and the ids are free again.
          // Keys held are let go: their releases may go to another window.
          if (!active) {
            fingers_.clear();
            LetGoKeys(0, 0, out);
          }
          out.push_back(WindowEvent::Active(active));
        }
        break;
      // Mouse events SDL made of a touch carry SDL_TOUCH_MOUSEID: the finger
      // events have already told it.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID == id && e.button.which != SDL_TOUCH_MOUSEID &&
            e.button.button == SDL_BUTTON_LEFT)
          pointer(Kind::PointerDown, e.button.x, e.button.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID == id && e.button.which != SDL_TOUCH_MOUSEID &&
            e.button.button == SDL_BUTTON_LEFT)
          pointer(Kind::PointerUp, e.button.x, e.button.y);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.windowID == id && e.motion.which != SDL_TOUCH_MOUSEID)
          pointer(Kind::PointerMove, e.motion.x, e.motion.y);
        break;
      // Touches SDL made of the mouse carry SDL_MOUSE_TOUCHID: the mouse
      // events tell it. A finger on no window of ours (the platform may not
      // say which: 0) is taken as on this one, the only one.
      case SDL_FINGERDOWN:
        if (OnThisWindow(e.tfinger, id))
          finger(Kind::PointerDown, e.tfinger, PressFinger(e.tfinger.fingerId));
        break;
      case SDL_FINGERMOTION:
        if (OnThisWindow(e.tfinger, id))
          finger(Kind::PointerMove, e.tfinger, FingerPointer(e.tfinger.fingerId));
        break;
      case SDL_FINGERUP:
        if (OnThisWindow(e.tfinger, id))
          finger(Kind::PointerUp, e.tfinger, ReleaseFinger(e.tfinger.fingerId));
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        KeyEvent(&e, out);
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION:
        PadEvent(&e, out);
        break;
      default:
        break;
    }
  }
  return out;
}

void SdlWindow::Present() {
  SDL_GL_SwapWindow(window_);
}

void SdlWindow::KeepScreenAwake(bool awake) {
  if (screenAwake_ == static_cast<int>(awake)) return;
  screenAwake_ = awake;
  if (awake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

const char* SdlWindow::videoDriver() const {
  return SDL_GetCurrentVideoDriver();
}

uint32_t SdlWindow::windowId() const {
  return window_ ? SDL_GetWindowID(window_) : 0;
}

}  // namespace engine
