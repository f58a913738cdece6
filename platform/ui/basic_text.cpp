#include "platform/ui/basic_text.h"
#include "platform/core/reflection.h"

#include <algorithm>

#include "platform/scene/scene.h"
#include "platform/ui/display.h"
#include "platform/ui/rect_transform.h"

namespace engine::ui {
namespace {

struct CodePoint {
  char32_t value;
  size_t end;  // offset just past it
};

// One code point at `i`; a malformed sequence counts as one U+FFFD per byte.
CodePoint Decode(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, i + 1};
  size_t length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || i + length > s.size()) return {0xFFFD, i + 1};
  char32_t value = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {0xFFFD, i + 1};
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return {0xFFFD, i + 1};
  return {value, i + length};
}

}  // namespace

std::vector<size_t> WrapLines(std::string_view text, float maxWidth, float fontSize,
                              const FontMetrics& metrics) {
  std::vector<size_t> starts{0};
  const bool wrapping = maxWidth > 0;
  // A little slack so that a line that fits exactly is not broken by rounding.
  const float limit = maxWidth + std::max(1e-4f, maxWidth * 1e-6f);
  size_t lineStart = 0;
  float x = 0;  // width of the current line so far, blanks included
  auto breakAt = [&](size_t offset) {
    starts.push_back(offset);
    lineStart = offset;
    x = 0;
  };
  struct Glyph {
    size_t begin;
    float advance;
  };
  std::vector<Glyph> word;
  size_t i = 0;
  while (i < text.size()) {
    CodePoint cp = Decode(text, i);
    if (cp.value == U'\n') {
      breakAt(cp.end);
      i = cp.end;
      continue;
    }
    if (cp.value == U' ') {
      x += metrics.Advance(U' ', fontSize);
      i = cp.end;
      continue;
    }
    // A word: everything up to the next blank, line break or the end.
    size_t wordStart = i;
    float wordWidth = 0;
    word.clear();
    while (i < text.size()) {
      CodePoint c = Decode(text, i);
      if (c.value == U' ' || c.value == U'\n') break;
      float advance = metrics.Advance(c.value, fontSize);
      word.push_back({i, advance});
      wordWidth += advance;
      i = c.end;
    }
    if (!wrapping) {
      x += wordWidth;
      continue;
    }
    if (wordStart > lineStart && x + wordWidth > limit) breakAt(wordStart);
    if (x + wordWidth <= limit) {
      x += wordWidth;
      continue;
    }
    // Wider than a whole line: break it, keeping at least one code point per line.
    for (const Glyph& g : word) {
      if (g.begin > lineStart && x + g.advance > limit) breakAt(g.begin);
      x += g.advance;
    }
  }
  return starts;
}

void BasicText::Describe(TypeBuilder<BasicText>& t) {
  t.Field("wrap", &BasicText::wrap_, "Whether long lines wrap at the rectangle's width");
}

const FontMetrics& BasicText::fontMetrics() const {
  if (metrics_) return *metrics_;
  return Display::Of(scene()).fontMetrics();
}

float BasicText::wrapWidth() const {
  if (!wrap_) return 0;
  RectTransform* rt = rectTransform();
  return rt ? std::max(0.0f, rt->rect().width) : 0.0f;
}

const std::vector<size_t>& BasicText::lineStartIndices() const {
  const FontMetrics* metrics = &fontMetrics();
  float width = wrapWidth();
  const float size = shownFontSize();
  if (!layout_.valid || layout_.text != text() || layout_.fontSize != size ||
      layout_.width != width || layout_.metrics != metrics) {
    layout_.text = text();
    layout_.fontSize = size;
    layout_.width = width;
    layout_.metrics = metrics;
    // Held so that no other metrics object can take this address while cached.
    layout_.metricsOwner = metrics_ ? metrics_ : Display::Of(scene()).sharedFontMetrics();
    layout_.lineStarts = WrapLines(text(), width, size, *metrics);
    layout_.valid = true;
  }
  return layout_.lineStarts;
}

}  // namespace engine::ui
