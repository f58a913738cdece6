// GlRenderBackend: draws a scene with OpenGL 3.3 core or OpenGL ES 3.0
// (functions through libepoxy), for the window backend.
//
// Each frame is drawn into the backend's own framebuffer object of the target
// size, then copied to the current context's window framebuffer;
// ReadLastFrame reads the object back (screenshots), so it works where the
// window is not shown (SDL's offscreen driver). Over the clear colour comes
// first the 3D world through the camera (the main camera when none is given;
// none, no world) as SceneDrawList works it out: the built-in primitives of
// the mesh renderers in their slots' colours, lit per pixel by the scene's
// light and ambient light, depth-tested; then the particles as camera-facing
// squares of their colour, alpha-blended far to near, hidden behind nearer
// meshes, writing no depth. Then every canvas, in its drawing order (see
// ui_draw_list.h): images as quads of their effective colour (sprites and UI
// materials are drawn as that colour), texts with a TrueType font (FontFace)
// through a glyph atlas, at their size, colour, alignment and the canvas's
// scale. Material textures are not drawn. fontMetrics() is its font, for the
// app to give the display. A current GL context is needed for the backend's
// whole life, on the thread that uses it. What it cannot do (no font, an
// unknown mesh) is logged once.
#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/font_face.h"
#include "platform/render/render_backend.h"

namespace engine {

class GlRenderBackend final : public RenderBackend {
 public:
  struct Settings {
    ColorRGBA clearColor{0.10f, 0.12f, 0.16f, 1};
    // The font file for texts; empty: the one fontconfig finds for sans-serif.
    std::string fontPath;
  };

  // Needs a current context of a supported version; null with the reason otherwise.
  static std::unique_ptr<GlRenderBackend> Create(const Settings& settings, std::string& error);
  ~GlRenderBackend() override;

  const char* name() const override { return "gl"; }
  void SetTargetSize(int width, int height) override;
  void RenderFrame(const Scene& scene, const Camera* camera) override;
  std::shared_ptr<const ui::FontMetrics> fontMetrics() const override;
  bool ReadLastFrame(PixelImage& out) const override;

  // The text font, or null when it could not be read.
  std::shared_ptr<const FontFace> font() const;
  // "OpenGL 4.5 (Core Profile) Mesa ..." as the driver reports it.
  const std::string& version() const;

 private:
  struct Impl;
  explicit GlRenderBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
