/*
 * Chooses the face that draws each code point and loads further faces as text first needs them.
 * FaceFor answers from the primary face or the per-character cache, and on a miss calls
 * FindFallback, which finds a file, loads it with FontFace and appends it to faces_. Both maps
 * store positions in faces_, which only grows, so they stay valid. Position 0 is the primary face
 * and also stands for "nothing found".
 */
#include "platform/render/font_set.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "platform/core/console.h"

namespace engine {
namespace {

// Fontconfig's form of a language code: lower case, "-" before a region;
// Chinese without a region is taken as simplified Chinese.
[[maybe_unused]] std::string FontconfigLanguage(std::string_view code) {
  // "zh_TW" becomes "zh-tw". An empty code stays empty, and FindFallback then states no language.
  std::string lang;
  for (char c : code)
    lang += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lang == "zh" ? "zh-cn" : lang;
}

}  // namespace

FontSet::FontSet(std::shared_ptr<FontFace> primary, bool fallback, std::string configFile)
    : primary_(std::move(primary)), fallback_(fallback), configFile_(std::move(configFile)) {
  // The primary must take slot 0, which the caches use as their fallback answer. The member is
  // pushed because the parameter has already been moved from.
  faces_.push_back(primary_);
}

FontSet::~FontSet() {
#ifndef __EMSCRIPTEN__
  if (config_) FcConfigDestroy(static_cast<FcConfig*>(config_));
#endif
}

void FontSet::SetLanguage(std::string language) {
  // An unchanged language must keep the cache, since a caller may set it before every text it
  // draws.
  if (language == language_) return;
  language_ = std::move(language);
  // Han characters look different per language: find their fonts again.
  faceByCodePoint_.clear();
}

const FontFace& FontSet::FaceFor(char32_t codepoint) const {
  // ASCII skips the glyph check and stays with the primary face even if that lacks the character.
  if (codepoint < 0x80 || primary_->HasGlyph(codepoint) || !fallback_) return *primary_;
  auto it = faceByCodePoint_.find(codepoint);
  // A result of 0 is cached too, so a character no font has is searched for once per language, not
  // at every use.
  if (it == faceByCodePoint_.end())
    it = faceByCodePoint_.emplace(codepoint, FindFallback(codepoint)).first;
  // The reference survives later growth of faces_: the vector moves its shared pointers, not the
  // faces.
  return *faces_[it->second];
}

float FontSet::Advance(char32_t codepoint, float fontSize) const {
  return FaceFor(codepoint).Advance(codepoint, fontSize);
}

size_t FontSet::FindFallback(char32_t codepoint) const {
#ifdef __EMSCRIPTEN__
  // The page packs its fallback fonts into /fonts/fallback (web/src): the
  // first of them, by name, that has the character serves it.
  if (codepoint < 0x20 || (codepoint >= 0x200B && codepoint <= 0x200F)) return 0;
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code, a missing directory gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/fonts/fallback", ec))
    files.push_back(entry.path().string());
  // Directory order is unspecified; sorting makes the choice repeatable.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    auto it = faceByFile_.find(file);
    if (it == faceByFile_.end()) {
      std::string error;
      size_t at = 0;
      if (std::shared_ptr<FontFace> face = FontFace::Load(file, error)) {
        at = faces_.size();
        faces_.push_back(std::move(face));
      } else {
        Console::Warning("FontSet: " + error);
      }
      // A file that failed to load is stored as 0, so it is skipped from then on without another
      // attempt or warning.
      it = faceByFile_.emplace(file, at).first;
    }
    if (it->second != 0 && faces_[it->second]->HasGlyph(codepoint)) return it->second;
  }
  return 0;
#else
  // Controls, marks that join a letter and format characters are drawn by the
  // letter's font or not at all: no look-up for them.
  if (codepoint < 0x20 || (codepoint >= 0x200B && codepoint <= 0x200F)) return 0;
  // The configuration is built once and kept for later look-ups; configFailed_ stops a failure
  // from being retried and reported for each new character.
  if (!config_ && !configFailed_) {
    FcConfig* config = nullptr;
    if (configFile_.empty()) {
      config = FcInitLoadConfigAndFonts();
    } else if ((config = FcConfigCreate())) {
      if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(configFile_.c_str()),
                                FcTrue) ||
          !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        config = nullptr;
      }
    }
    config_ = config;
    configFailed_ = !config;
    if (configFailed_) Console::Warning("FontSet: fontconfig cannot read its configuration");
  }
  auto* config = static_cast<FcConfig*>(config_);
  if (!config) return 0;

  std::string file;
  int index = 0;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(FontFace::kDefaultFamily));
  if (!pattern) return 0;
  FcCharSet* charset = FcCharSetCreate();
  FcCharSetAddChar(charset, codepoint);
  // The pattern holds its own reference to the set, so `charset` is still released separately
  // below.
  FcPatternAddCharSet(pattern, FC_CHARSET, charset);
  if (const std::string lang = FontconfigLanguage(language_); !lang.empty())
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcCharSet* has = nullptr;
    FcChar8* path = nullptr;
    // The best match may still lack the character: then nothing has it.
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
        FcCharSetHasChar(has, codepoint) &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
      // `path` and `has` point into `match`, so the name is copied before that is destroyed.
      file = reinterpret_cast<const char*>(path);
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
    }
    FcPatternDestroy(match);
  }
  FcCharSetDestroy(charset);
  FcPatternDestroy(pattern);
  if (file.empty()) return 0;

  // The index is part of the key because one collection file can supply several faces: "a.ttc#0"
  // and "a.ttc#2" are loaded separately.
  const std::string key = file + "#" + std::to_string(index);
  if (auto it = faceByFile_.find(key); it != faceByFile_.end()) return it->second;
  std::string error;
  std::shared_ptr<FontFace> face = FontFace::Load(file, error, index);
  size_t at = 0;
  // The loaded face is asked again, because fontconfig's character set and stb_truetype's reading
  // of the file may differ.
  if (face && face->HasGlyph(codepoint)) {
    at = faces_.size();
    faces_.push_back(std::move(face));
  } else {
    Console::Warning("FontSet: " + (face ? file + " lacks the character it was found for" : error));
  }
  // Failures are recorded as 0 as well: later characters matched to this key go to the primary
  // face without another load.
  faceByFile_.emplace(key, at);
  return at;
#endif
}

}  // namespace engine
