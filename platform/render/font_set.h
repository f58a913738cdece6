// FontSet: the fonts one text draws with. A primary face serves every code
// point it has; for one it lacks (Chinese in a Latin font, say), fontconfig
// is asked once for an installed font that has it, and that face serves it
// from then on. A code point that no installed font has stays with the
// primary face (its missing-glyph box). `language` (such as "zh" or "ja")
// is handed to fontconfig so that shared Han characters get that language's
// forms. Faces are loaded on first use and kept for the set's life.
// Advance measures a code point with the face that serves it, so line
// wrapping and drawing agree. Main thread only: the look-ups are cached.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/font_face.h"
#include "platform/ui/font_metrics.h"

namespace engine {

class FontSet final : public ui::FontMetrics {
 public:
  // `configFile` as in FontFace::FindFile; with `fallback` false only the
  // primary face is used.
  explicit FontSet(std::shared_ptr<FontFace> primary, bool fallback = true,
                   std::string configFile = "");
  ~FontSet() override;
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  const std::shared_ptr<FontFace>& primary() const { return primary_; }
  // The face that draws `codepoint`: the primary one when it has it.
  const FontFace& FaceFor(char32_t codepoint) const;
  // The faces loaded so far, the primary first.
  size_t faceCount() const { return faces_.size(); }

  void SetLanguage(std::string language);
  const std::string& language() const { return language_; }

  float Advance(char32_t codepoint, float fontSize) const override;

 private:
  // Index into faces_ of a font fontconfig finds for `codepoint`, or 0.
  size_t FindFallback(char32_t codepoint) const;

  std::shared_ptr<FontFace> primary_;
  bool fallback_;
  std::string configFile_;
  std::string language_;
  mutable std::vector<std::shared_ptr<FontFace>> faces_;
  mutable std::unordered_map<std::string, size_t> faceByFile_;  // "file#index" -> faces_
  mutable std::unordered_map<char32_t, size_t> faceByCodePoint_;
  mutable void* config_ = nullptr;  // FcConfig*, made on the first fallback
  mutable bool configFailed_ = false;
};

}  // namespace engine
