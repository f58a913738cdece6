// FontMetrics: how far the pen moves for one code point at a font size, which
// is what line wrapping measures. FixedAdvanceMetrics (half the font size per
// code point) stands in until the renderer supplies metrics read from the font
// file. Implementations are called on the main thread and keep no state that
// a call changes.
#pragma once

namespace engine::ui {

class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  virtual float Advance(char32_t codepoint, float fontSize) const = 0;
};

class FixedAdvanceMetrics final : public FontMetrics {
 public:
  float Advance(char32_t, float fontSize) const override { return fontSize * 0.5f; }
};

}  // namespace engine::ui
