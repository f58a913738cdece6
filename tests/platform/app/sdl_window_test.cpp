// The SDL window with the GL renderer, under SDL_VIDEODRIVER=offscreen (the
// tests' environment): what a frame shows, read back from the renderer, and
// SDL's events as window events. Skipped where no GL context can be made.
#include "platform/app/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/group_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

namespace engine {
namespace {

using Kind = WindowEvent::Kind;

// One 200 x 200 window over a black clear colour for the whole process, never
// closed: tearing Mesa's GL down leaks inside Mesa, which LeakSanitizer
// reports. The canvas has one pixel per unit; placements are canvas points
// (origin at the window's centre).
class SdlWindowTest : public ::testing::Test {
 protected:
  // The window is opened on the first call and the same pointer, or null, comes back on each later
  // one. A failed open is not tried again: the static reason keeps its text, so every test of the
  // fixture skips with the same message.
  static SdlWindow* Shared(std::string& whyNot) {
    // Declared before the window because the lambda below writes to it while the window is being
    // initialised. Both are static, so the lambda needs no capture.
    static std::string reason;
    static SdlWindow* shared = [] {
      WindowSettings settings;
      settings.width = settings.height = 200;
      settings.resizable = true;
      settings.renderer.clearColor = {0, 0, 0, 1};
      // release() gives up ownership so that no destructor closes the window at exit.
      return SdlWindow::Open(settings, reason).release();
    }();
    whyNot = reason;
    return shared;
  }

  // A skip or a failed assertion here keeps the test body from running, so tests may use window
  // and canvas without null checks. The scene is new for each test while the window carries over,
  // together with any size or queued events an earlier test left in it.
  void SetUp() override {
    ui::RegisterUiTypes(TypeRegistry::Global());
    std::string whyNot;
    window = Shared(whyNot);
    if (!window) GTEST_SKIP() << "no GL window here: " << whyNot;
    // Catches a test that resized the shared window and did not put it back; the pixel positions
    // below are all worked out for 200 x 200.
    ASSERT_EQ(window->drawableSize(), (Vec2{200, 200}));
    canvas = Ui("Canvas", nullptr);
    canvas->AddComponent<ui::Canvas>()->SetScreenSize({200, 200});
  }

  // A null parent makes a root. The type passed last gives the entity a RectTransform as its
  // transform, which Box needs when it asks for it to set the layout.
  Entity* Ui(const std::string& name, Entity* parent) {
    return scene.CreateEntity(name, parent ? &parent->transform() : nullptr,
                              TypeRegistry::Global().Find<ui::RectTransform>());
  }
  Entity* Box(const std::string& name, Entity* parent, Vec2 centre, Vec2 size) {
    Entity* e = Ui(name, parent);
    // Anchors and pivot are all in the middle, so centre is counted from the parent's centre, not
    // the canvas's. A box at (25, 0) inside one at (-50, 0) has its centre at canvas point (-25,
    // 0).
    ui::GetRectTransform(*e)->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, centre, size);
    return e;
  }
  Entity* ImageBox(const std::string& name, Entity* parent, Vec2 centre, Vec2 size,
                   ColorRGBA color) {
    Entity* e = Box(name, parent, centre, size);
    e->AddComponent<ui::Image>()->SetColor(color);
    return e;
  }

  // Renders, presents and then reads the frame back, in that order. The read is checked with
  // EXPECT because ASSERT cannot be used in a function that returns a value; if it fails, the test
  // goes on with whatever the image holds.
  PixelImage Draw() {
    window->renderer().RenderFrame(scene, nullptr);
    window->Present();
    PixelImage frame;
    EXPECT_TRUE(window->renderer().ReadLastFrame(frame));
    return frame;
  }
  // The pixel at canvas point p.
  static Rgba8 At(const PixelImage& frame, Vec2 p) {
    // Canvas y goes up and image rows go down, so y is subtracted. Canvas y = 0 is the edge
    // between rows 99 and 100, and 99 picks the row just above it: (0, 0) reads pixel (100, 99)
    // and (-80, 80) reads (20, 19). It holds for a 200 x 200 frame only.
    return frame.At(static_cast<int>(100 + p.x), static_cast<int>(99 - p.y));
  }
  // Pixels brighter than the clear colour in the columns [x0, x1) of the canvas.
  static int InkBetween(const PixelImage& frame, float x0, float x1) {
    // Only red is looked at, which is enough for yellow text on black, and the threshold leaves
    // out faint glyph edges. The range is half open, so neighbouring ranges share no column and x0
    // == x1 counts nothing.
    int ink = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = static_cast<int>(100 + x0); x < static_cast<int>(100 + x1); ++x)
        if (frame.At(x, y).r > 64) ++ink;
    return ink;
  }

  // Declared before the scene so that it is destroyed after it: one test hands the scene a pointer
  // to this display as a service.
  ui::Display display;
  Scene scene;
  // Borrowed from Shared; the fixture must not delete it.
  SdlWindow* window = nullptr;
  Entity* canvas = nullptr;
};

// On the canvas Red covers x from -100 to 0, Green from -50 to 0, Blue from -20 to 20 and the
// faded box from 40 to 80. The sample at -80 therefore meets Red alone, and the one at -40 meets
// Green on top of Red but is clear of Blue.
TEST_F(SdlWindowTest, ImagesAreDrawnInHierarchyOrderWithTheGroupAlpha) {
  Entity* red = ImageBox("Red", canvas, {-50, 0}, {100, 100}, {1, 0, 0, 1});
  ImageBox("Green", red, {25, 0}, {50, 50}, {0, 1, 0, 1});   // child: over its parent
  ImageBox("Blue", canvas, {0, 0}, {40, 40}, {0, 0, 1, 1});  // later sibling: over both
  Entity* faded = Box("Faded", canvas, {60, 0}, {40, 40});
  faded->AddComponent<ui::GroupFader>()->SetAlpha(0.5f);
  ImageBox("White", faded, {0, 0}, {40, 40}, {1, 1, 1, 1});
  ImageBox("Hidden", canvas, {60, -60}, {40, 40}, {1, 1, 1, 1})->SetActive(false);

  PixelImage frame = Draw();
  ASSERT_EQ(frame.width, 200);
  ASSERT_EQ(frame.height, 200);
  EXPECT_EQ(At(frame, {-80, 0}), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(At(frame, {-40, 0}), (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(At(frame, {0, 0}), (Rgba8{0, 0, 255, 255}));
  // White at alpha 0.5 over black gives 127.5, so either rounding must pass. The alpha sits on the
  // parent, and the image's own colour is opaque, so a grey here shows that the group's alpha
  // reached the child.
  Rgba8 half = At(frame, {60, 0});
  EXPECT_NEAR(half.r, 128, 2);
  EXPECT_EQ(half.r, half.g);
  // The hidden box would be white here. The next sample lies above Red, whose top edge is at y =
  // 50, and so shows the background.
  EXPECT_EQ(At(frame, {60, -60}), (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(At(frame, {-80, 80}), (Rgba8{0, 0, 0, 255}));
}

TEST_F(SdlWindowTest, TextIsDrawnInItsColourWhereItsAlignmentPutsIt) {
  if (!window->renderer().font()) GTEST_SKIP() << "no font file";
  Entity* label = Box("Label", canvas, {0, 0}, {200, 60});
  auto* text = label->AddComponent<ui::Text>();
  text->SetText("Hello");
  text->SetFontSize(40);
  text->SetColor({1, 1, 0, 1});
  // The label is as wide as the canvas, so each alignment moves the ink to another stretch of 120
  // columns. For MiddleLeft the ink must lie in [-100, 20), which leaves [-100, -100), an empty
  // range, and [20, 100) to be checked for none.
  struct Case {
    ui::TextAlignment alignment;
    float inkFrom, inkTo;  // the columns with ink; none elsewhere
  } cases[] = {{ui::TextAlignment::MiddleLeft, -100, 20},
               {ui::TextAlignment::MiddleCenter, -60, 60},
               {ui::TextAlignment::MiddleRight, -20, 100}};
  for (const Case& c : cases) {
    text->SetAlignment(c.alignment);
    PixelImage frame = Draw();
    EXPECT_GT(InkBetween(frame, c.inkFrom, c.inkTo), 200);
    EXPECT_EQ(InkBetween(frame, -100, c.inkFrom) + InkBetween(frame, c.inkTo, 100), 0);
    // Yellow, and nothing above or below the rect.
    int yellow = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        Rgba8 p = frame.At(x, y);
        // Any red at all counts as ink here, so even the faint edges that InkBetween leaves out
        // must stay within the rect and free of blue.
        if (p.r == 0) continue;
        // The label is 60 high around the canvas centre, so it covers rows 100 - 30 = 70 up to,
        // but not including, 130.
        EXPECT_TRUE(y >= 70 && y < 130) << "ink at row " << y;
        EXPECT_EQ(p.b, 0);
        // Only pixels the glyphs cover fully reach pure yellow. The count is a low bound because
        // the glyph shapes depend on the font file.
        if (p.r == 255 && p.g == 255) ++yellow;
      }
    EXPECT_GT(yellow, 50);
  }
}

TEST_F(SdlWindowTest, MeshesAreLitThroughTheMainCameraUnderTheUi) {
  // The display is sized and put in the scene before the camera exists, so that the camera's view
  // is that of a square 200 x 200 screen.
  display.SetSize({200, 200});
  scene.SetService(&display);
  Entity* eye = scene.CreateEntity("Camera");
  eye->AddComponent<Camera>();
  eye->transform().SetPosition({0, 0, -5});
  Material red;
  red.SetColor({1, 0, 0, 1});
  auto* cube = scene.CreateEntity("Cube")->AddComponent<MeshRenderer>();
  cube->SetSharedMaterial(&red);
  ImageBox("Badge", canvas, {0, 0}, {10, 10}, {0, 0, 1, 1});

  PixelImage frame = Draw();
  // The front face is 1 across at 4.5 from the eye: about 19 pixels each way.
  Rgba8 face = At(frame, {15, 0});
  // Column 15 is inside the face's 19 pixels and outside the badge, which ends at 5; the samples
  // at 40 are beyond both. An unlit face would show the material's red as exactly 255, and one
  // without light would be near 0.
  EXPECT_GT(face.r, 100);
  EXPECT_LT(face.r, 255) << "lit, not flat";
  EXPECT_EQ(face.g, 0);
  EXPECT_EQ(face.b, 0);
  EXPECT_EQ(At(frame, {0, 0}), (Rgba8{0, 0, 255, 255})) << "the UI is drawn over the scene";
  EXPECT_EQ(At(frame, {40, 0}), (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(At(frame, {0, 40}), (Rgba8{0, 0, 0, 255}));
}

TEST_F(SdlWindowTest, AResizeIsReportedAndFramesTakeTheNewSize) {
  // The size is changed through SDL itself, so the change has to come back through PollEvents as
  // it would when a user drags the border.
  SDL_Window* sdl = SDL_GetWindowFromID(window->windowId());
  ASSERT_NE(sdl, nullptr);
  // Empties the queue first, so that a resize seen below comes from this test.
  window->PollEvents();
  SDL_SetWindowSize(sdl, 120, 80);
  bool resized = false;
  for (const WindowEvent& e : window->PollEvents())
    if (e.kind == Kind::Resized) {
      resized = true;
      EXPECT_EQ(e.windowSize, (Vec2{120, 80}));
      EXPECT_EQ(e.drawableSize, (Vec2{120, 80}));
    }
  // The size checks above run only if a resize event came, so without this a missing event would
  // pass unnoticed.
  ASSERT_TRUE(resized);
  EXPECT_EQ(window->drawableSize(), (Vec2{120, 80}));
  PixelImage frame = Draw();
  EXPECT_EQ(frame.width, 120);
  EXPECT_EQ(frame.height, 80);
  SDL_SetWindowSize(sdl, 200, 200);  // for the next test
  // The window takes the size over while polling. Its last frame was drawn at 120 x 80, so reading
  // must fail until another is drawn.
  window->PollEvents();
  PixelImage stale;
  EXPECT_FALSE(window->renderer().ReadLastFrame(stale)) << "no frame at the new size yet";
}

TEST_F(SdlWindowTest, SdlEventsBecomeWindowEvents) {
  window->PollEvents();  // whatever opening the window queued
  const Uint32 id = window->windowId();
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  auto button = [&](Uint32 type, Uint8 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = id;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    push(e);
  };
  auto windowEvent = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = what;
    push(e);
  };
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = id;
  motion.motion.x = 35;
  motion.motion.y = 45;
  push(motion);
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1);  // not the finger
  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 36, 46);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // still minimised: still inactive
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  auto key = [&](SDL_Keycode sym, Uint8 repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    push(e);
  };
  key(SDLK_ESCAPE, 0);
  key(SDLK_ESCAPE, 1);  // held: not repeated
  key(SDLK_q, 0);       // not a key the game hears
  key(SDLK_AC_BACK, 0);
  windowEvent(SDL_WINDOWEVENT_CLOSE);

  std::vector<std::string> seen;
  for (const WindowEvent& e : window->PollEvents()) {
    switch (e.kind) {
      case Kind::PointerDown:
      case Kind::PointerMove:
      case Kind::PointerUp:
        seen.push_back(std::string(e.kind == Kind::PointerDown   ? "down "
                                   : e.kind == Kind::PointerMove ? "move "
                                                                 : "up ") +
                       std::to_string(static_cast<int>(e.position.x)) + "," +
                       std::to_string(static_cast<int>(e.position.y)));
        break;
      case Kind::ActiveChanged:
        seen.push_back(e.active ? "active" : "inactive");
        break;
      case Kind::CloseRequested:
        seen.push_back("close");
        break;
      case Kind::Back:
        seen.push_back("back");
        break;
      case Kind::Resized:
      case Kind::KeyDown:
      case Kind::KeyUp:
        break;
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"down 30,40", "move 35,45", "up 36,46", "inactive",
                                            "active", "back", "back", "close"}));
}

// What the keyboard and a game pad say, as the control keys and back presses
// the window reports: a key stays down while anything that means it is held,
// a stick direction has a dead zone that it leaves at half its travel and
// re-enters below a third, and the window losing the focus lets go of all.
TEST_F(SdlWindowTest, KeysAndPadControlsBecomeControlKeys) {
  window->PollEvents();
  const Uint32 id = window->windowId();
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  auto key = [&](Uint32 type, SDL_Scancode code, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = id;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    push(e);
  };
  constexpr SDL_JoystickID kPad = 7;
  auto padButton = [&](Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = kPad;
    e.cbutton.button = button;
    push(e);
  };
  auto axis = [&](Uint8 which, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kPad;
    e.caxis.axis = which;
    e.caxis.value = value;
    push(e);
  };
  auto seen = [&] {
    std::vector<std::string> out;
    for (const WindowEvent& e : window->PollEvents()) {
      if (e.isKey())
        out.push_back(std::string(e.kind == Kind::KeyDown ? "down " : "up ") +
                      ui::ControlKeyName(e.key));
      else if (e.kind == Kind::Back)
        out.push_back("back");
      else if (e.kind == Kind::ActiveChanged)
        out.push_back(e.active ? "active" : "inactive");
    }
    return out;
  };

  key(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  key(SDL_KEYDOWN, SDL_SCANCODE_A);  // left as well: already down
  key(SDL_KEYUP, SDL_SCANCODE_LEFT);
  key(SDL_KEYUP, SDL_SCANCODE_A);
  key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  key(SDL_KEYDOWN, SDL_SCANCODE_W);
  key(SDL_KEYUP, SDL_SCANCODE_SPACE);
  key(SDL_KEYUP, SDL_SCANCODE_Z);  // never down
  key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  key(SDL_KEYUP, SDL_SCANCODE_W);
  EXPECT_EQ(seen(), (std::vector<std::string>{"down left", "up left", "down action", "down up",
                                              "up action", "back", "up up"}));

  padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
  padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A);
  padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B);
  padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, -12000);  // still past a third: still held
  axis(SDL_CONTROLLER_AXIS_LEFTX, -5000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 12000);  // not yet half way
  axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);
  EXPECT_EQ(seen(), (std::vector<std::string>{"down action", "up action", "back", "down down",
                                              "up down", "down left", "up left", "down right",
                                              "down action", "down up"}));

  // The pad goes: its controls let go. Then the window loses the focus with
  // a key held: let go as well, before it says it is inactive.
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = kPad;
  push(removed);
  key(SDL_KEYDOWN, SDL_SCANCODE_D);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = id;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(focus);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  push(focus);
  EXPECT_EQ(seen(), (std::vector<std::string>{"up right", "up action", "up up", "down right",
                                              "up right", "inactive", "active"}));
}

// F11 and Alt+Enter switch fullscreen on and off, and say nothing else; the
// window keeps the size it had for when it is a window again.
TEST_F(SdlWindowTest, F11AndAltEnterToggleFullscreen) {
  window->PollEvents();
  const Uint32 id = window->windowId();
  auto key = [&](SDL_Scancode code, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  SDL_Window* sdl = SDL_GetWindowFromID(id);
  key(SDL_SCANCODE_F11, 0);
  for (const WindowEvent& e : window->PollEvents()) EXPECT_FALSE(e.isKey());
  EXPECT_TRUE(window->fullscreen());
  EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(window->windowedSize(), (Vec2{200, 200}));
  key(SDL_SCANCODE_RETURN, KMOD_LALT);
  for (const WindowEvent& e : window->PollEvents()) EXPECT_FALSE(e.isKey()) << "not an Action";
  EXPECT_FALSE(window->fullscreen());
  EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN, 0u);
  SDL_SetWindowSize(sdl, 200, 200);
  window->PollEvents();
  EXPECT_EQ(window->windowSize(), (Vec2{200, 200}));
}

// A finger event as SDL delivers it: its place in fractions of the window.
void PushFinger(Uint32 type, Uint32 window, SDL_FingerID finger, float x, float y,
                SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.windowID = window;
  e.tfinger.x = x;
  e.tfinger.y = y;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// "down 1 50,100": the pointer events, with their ids, in window coordinates.
std::vector<std::string> PointerLines(const std::vector<WindowEvent>& events) {
  std::vector<std::string> lines;
  for (const WindowEvent& e : events) {
    if (!e.isPointer()) {
      if (e.kind == Kind::ActiveChanged) lines.push_back(e.active ? "active" : "inactive");
      continue;
    }
    lines.push_back(std::string(e.kind == Kind::PointerDown   ? "down "
                                : e.kind == Kind::PointerMove ? "move "
                                                              : "up ") +
                    std::to_string(e.pointerId) + " " +
                    std::to_string(static_cast<int>(e.position.x)) + "," +
                    std::to_string(static_cast<int>(e.position.y)));
  }
  return lines;
}

TEST_F(SdlWindowTest, FingersBecomePointersWithIdsOfTheirOwnAndATouchIsSeenOnce) {
  window->PollEvents();
  const Uint32 id = window->windowId();
  PushFinger(SDL_FINGERDOWN, id, 501, 0.25f, 0.5f);
  PushFinger(SDL_FINGERDOWN, id, 502, 0.75f, 0.5f);
  // The mouse events SDL would make of the first touch, and a touch it would
  // make of the mouse: both already told.
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  mouse.button.windowID = id;
  mouse.button.which = SDL_TOUCH_MOUSEID;
  mouse.button.button = SDL_BUTTON_LEFT;
  ASSERT_EQ(SDL_PushEvent(&mouse), 1);
  mouse.type = SDL_MOUSEMOTION;
  mouse.motion.windowID = id;
  mouse.motion.which = SDL_TOUCH_MOUSEID;
  ASSERT_EQ(SDL_PushEvent(&mouse), 1);
  PushFinger(SDL_FINGERDOWN, id, 503, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
  PushFinger(SDL_FINGERDOWN, id + 1, 504, 0.5f, 0.5f);  // on another window
  PushFinger(SDL_FINGERMOTION, id, 501, 0.3f, 0.6f);
  PushFinger(SDL_FINGERMOTION, id, 509, 0.3f, 0.6f);  // never pressed
  PushFinger(SDL_FINGERUP, id, 501, 0.3f, 0.6f);
  PushFinger(SDL_FINGERDOWN, id, 505, 1.5f, -0.5f);  // the smallest free id; kept on the window
  PushFinger(SDL_FINGERUP, id, 501, 0.3f, 0.6f);     // lifted already
  PushFinger(SDL_FINGERDOWN, 0, 506, 0.1f, 0.1f);    // the platform names no window
  EXPECT_EQ(PointerLines(window->PollEvents()),
            (std::vector<std::string>{"down 1 50,100", "down 2 150,100", "move 1 60,120",
                                      "up 1 60,120", "down 1 200,0", "down 3 20,20"}));

  // The window going inactive forgets its fingers: their ids are free again.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = id;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&focus), 1);
  PushFinger(SDL_FINGERUP, id, 502, 0.75f, 0.5f);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  ASSERT_EQ(SDL_PushEvent(&focus), 1);
  PushFinger(SDL_FINGERDOWN, id, 507, 0.5f, 0.25f);
  PushFinger(SDL_FINGERUP, id, 507, 0.5f, 0.25f);
  EXPECT_EQ(PointerLines(window->PollEvents()),
            (std::vector<std::string>{"inactive", "active", "down 1 100,50", "up 1 100,50"}));
}

}  // namespace
}  // namespace engine
