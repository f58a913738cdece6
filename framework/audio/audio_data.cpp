/*
 * Describes sound assets to the reflection registry, checks their content, and turns play and stop
 * requests into calls on the audio system. A request first obtains the system, then picks a sound
 * set by the current language or by a given key, and passes the asset on with that set's index.
 * Both ways of picking fall back to index 0. Volume and pitch are drawn from ranges at each call,
 * while clips are taken in turn through a counter kept in the set.
 */
#include "framework/audio/audio_data.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "framework/core/log.h"
#include "platform/core/random.h"
#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/ui/strings.h"

namespace MIRN::Systems::Audio {
namespace {

using Utility::Log;

// Sorts the two ends first, so a range written backwards works too: (1, 0.8) draws between 0.8 and
// 1.
float Draw(const engine::Vec2& range) {
  return engine::Random::Shared().Range(std::min(range.x, range.y), std::max(range.x, range.y));
}

std::string Number(float v) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

std::string RangeText(const engine::Vec2& range) {
  return Number(range.x) + ".." + Number(range.y);
}

}  // namespace

// ClipData ------------------------------------------------------------------

void ClipData::Describe(engine::TypeBuilder<ClipData>& t) {
  t.Field("clip", &ClipData::clip, "The clip");
  t.Field("volumeRange", &ClipData::volumeRange,
          "Lowest (x) and highest (y) volume, drawn anew each play");
  t.Field("pitchRange", &ClipData::pitchRange,
          "Lowest (x) and highest (y) pitch, drawn anew each play");
}

// Draws again on each call and does not clamp, so a caller that needs one value twice must keep
// it.
float ClipData::Volume() const {
  return Draw(volumeRange);
}

float ClipData::Pitch() const {
  return Draw(pitchRange);
}

void ClipData::Validate(engine::ContentReport& report, const std::string& where) const {
  if (!clip) report.Error(where, "names no clip");
  const float volumeMin = std::min(volumeRange.x, volumeRange.y);
  const float volumeMax = std::max(volumeRange.x, volumeRange.y);
  // A range with nothing above 0 gets this warning alone: -1..0 is reported as silent, not also as
  // outside 0..1.
  if (!(volumeMax > 0.0f))
    report.Warning(where, "the volumeRange " + RangeText(volumeRange) +
                              " is silent (volumes are drawn from it)");
  else if (volumeMin < 0.0f || volumeMax > 1.0f)
    report.Warning(where, "the volumeRange " + RangeText(volumeRange) +
                              " reaches outside 0..1; volumes are clamped");
  const float pitchMin = std::min(pitchRange.x, pitchRange.y);
  const float pitchMax = std::max(pitchRange.x, pitchRange.y);
  // Negating the whole test, rather than testing for outside values, also reports a pitch bound
  // that compares as NaN.
  if (!(pitchMin >= engine::AudioVoiceSettings::kMinPitch &&
        pitchMax <= engine::AudioVoiceSettings::kMaxPitch))
    report.Warning(where, "the pitchRange " + RangeText(pitchRange) + " reaches outside " +
                              Number(engine::AudioVoiceSettings::kMinPitch) + ".." +
                              Number(engine::AudioVoiceSettings::kMaxPitch) +
                              "; pitches are clamped");
}

// Sounds --------------------------------------------------------------------

void Sounds::Describe(engine::TypeBuilder<Sounds>& t) {
  t.Field("langKey", &Sounds::langKey,
          "Language key that picks this set; the first set serves when none is given");
  t.Field("clips", &Sounds::clips, "Clips played in turn");
}

// Goes through the clips in order, not at random: with three clips the calls give 0, 1, 2, 0.
// Returns null for an empty set. The pointer leads into clips, so it holds only until that vector
// changes.
const ClipData* Sounds::GetRandomClip() {
  if (clips.empty()) return nullptr;
  const int count = static_cast<int>(clips.size());
  // The remainder is taken at reading time, so the index stays in range even if clips has become
  // shorter since the last call.
  const int index = lastPlayed % count;
  // Past the largest int the count starts again at 0 rather than overflow.
  lastPlayed = lastPlayed == INT32_MAX ? 0 : lastPlayed + 1;
  return &clips[static_cast<size_t>(index)];
}

// AudioData -----------------------------------------------------------------

void AudioData::Describe(engine::TypeBuilder<AudioData>& t) {
  t.Field("audioSystem", &AudioData::audioSystem, "The system that plays the sound");
  t.Field("sounds", &AudioData::sounds, "Sound sets, picked by language key");
  t.Field("mixerChannel", &AudioData::mixerChannel,
          "Mixer group path the sound plays through (\"SFX\")");
  t.Field("useDifferentAudioSource", &AudioData::useDifferentAudioSource,
          "Gives each clip its own source, so plays overlap");
  t.Field("isLoop", &AudioData::isLoop, "Whether the sound repeats until stopped");
  // Play and Stop are overloaded, so the cast is needed to select the form without arguments.
  t.Method("Play", static_cast<void (AudioData::*)()>(&AudioData::Play),
           "Plays the next clip of the first set");
  t.Method("Stop", static_cast<void (AudioData::*)()>(&AudioData::Stop), "Stops the sound");
  t.Method("PlayLangKey", &AudioData::PlayKey,
           "Plays the next clip of the set with this language key");
  t.Method("StopLangKey", &AudioData::StopKey, "Stops the set with this language key");
}

// Returns null when no system is set, and callers then do nothing. The flag limits the warning to
// the first miss, so a sound asked for often does not fill the log.
AudioSystem* AudioData::SystemOrWarn() {
  AudioSystem* system = audioSystem.get();
  if (!system && !warnedNoSystem_)
    Log::Warning("AudioData " + name() + " has no audioSystem; nothing plays");
  if (!system) warnedNoSystem_ = true;
  return system;
}

// Finds the first set whose key equals the current language. With sets "en" and "de", the language
// "de" gives 1 and "fr" gives 0. No engine, no Strings service or no match also gives 0, without a
// log entry, and so does an empty sounds list, so 0 is no proof that a set exists.
int AudioData::LanguageSetIndex() const {
  engine::Engine* e = engineIfAny();
  const auto* strings = e ? e->scene().Service<engine::ui::Strings>() : nullptr;
  if (!strings) return 0;
  for (size_t i = 0; i < sounds.size(); ++i)
    if (sounds[i].langKey == strings->language()) return static_cast<int>(i);
  return 0;
}

void AudioData::Play() {
  if (AudioSystem* system = SystemOrWarn()) system->PlayAudioData(*this, LanguageSetIndex());
}

// The key is looked up only once there is a system, so without one an unknown key is not logged.
void AudioData::Play(const std::string& langKey) {
  if (AudioSystem* system = SystemOrWarn()) system->PlayAudioData(*this, GetSoundsIndex(langKey));
}

void AudioData::Stop() {
  if (AudioSystem* system = SystemOrWarn()) system->StopAudioData(*this, LanguageSetIndex());
}

void AudioData::Stop(const std::string& langKey) {
  // This only logs; the stop request below is still passed on.
  if (!useDifferentAudioSource)
    Log::Error(
        "You are trying to stop a sound that does not using a different audio source every time");
  if (AudioSystem* system = SystemOrWarn()) system->StopAudioData(*this, GetSoundsIndex(langKey));
}

// Unlike the lookup by language, a missing key is logged as an error. The result is still 0, so
// the request goes on with the first set.
int AudioData::GetSoundsIndex(const std::string& langKey) const {
  for (size_t i = 0; i < sounds.size(); ++i)
    if (sounds[i].langKey == langKey) return static_cast<int>(i);
  Log::Error("The sound with lang key " + langKey + " does not exist");
  return 0;
}

// Does not stop at the first problem, so one pass reports everything it finds.
void AudioData::Validate(engine::ContentReport& report) const {
  const AudioSystem* system = audioSystem.get();
  if (!system) report.Error(name(), "audioSystem is required");
  if (sounds.empty()) report.Error(name(), "sounds needs at least one sound set");
  for (size_t i = 0; i < sounds.size(); ++i) {
    const Sounds& set = sounds[i];
    const std::string where = name() + "/sounds/" + std::to_string(i);
    // Looks only at earlier sets, so each clashing pair is reported once, at the later set. Three
    // sets sharing a key give three warnings: 1 against 0, then 2 against 0 and 1.
    for (size_t j = 0; j < i; ++j)
      if (sounds[j].langKey == set.langKey)
        report.Warning(where, "the lang key \"" + set.langKey + "\" is also the key of set " +
                                  std::to_string(j) + ", which is always found first");
    if (set.clips.empty()) report.Error(where, "a sound set needs at least one clip");
    for (size_t c = 0; c < set.clips.size(); ++c) {
      set.clips[c].Validate(report, where + "/clips/" + std::to_string(c));
    }
  }
  // An empty channel is allowed, and a missing system was already reported above, so neither is
  // checked further here.
  if (!mixerChannel.empty() && system) {
    if (const engine::AudioMixer* mixer = system->audioMixer.get()) {
      if (mixer->FindMatchingGroups(mixerChannel).empty())
        report.Error(name(), "the mixerChannel \"" + mixerChannel + "\" names no group of " +
                                 mixer->name() + ", the mixer of " + system->name());
    } else {
      report.Warning(name(), "the mixerChannel \"" + mixerChannel + "\" is set but " +
                                 system->name() +
                                 " has no audioMixer; sources keep their template's output");
    }
  }
}

}  // namespace MIRN::Systems::Audio
