// AudioData: an authored sound. It holds one or more sound sets (Sounds),
// chosen by a language key, each a list of clips (ClipData) with a volume and
// a pitch range, and hands every play or stop request to its AudioSystem.
// With no key given, the set whose key is the player's language (the scene's
// Strings service, see platform/ui/strings.h) is used, else set 0; a key that no set has logs
// "The sound with lang key KEY does not exist" and set 0 is used. Each play
// of a set takes its next clip in turn (A, B, C, A, ...) and draws a fresh
// volume and pitch. How the sound plays (one source per clip, or a new
// source per play) is the AudioSystem's part. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "framework/audio/audio_system.h"
#include "platform/assets/asset_object.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/math.h"
#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::Audio {

// One clip of a sound set and the ranges its volume and pitch are drawn from.
struct ClipData {
  static void Describe(engine::TypeBuilder<ClipData>& t);

  // Each read is a new uniform draw between x and y of its range (either
  // order), from the app's shared random numbers.
  float Volume() const;
  float Pitch() const;
  // An empty clip is an error; a silent volume range or one outside 0..1,
  // and a pitch range outside what a voice plays, are warnings.
  void Validate(engine::ContentReport& report, const std::string& where) const;

  engine::Ref<engine::AudioClip> clip;

 private:
  engine::Vec2 volumeRange;
  engine::Vec2 pitchRange;
};

// A sound set: the clips played in turn for one language key.
struct Sounds {
  static void Describe(engine::TypeBuilder<Sounds>& t);

  // The next clip in turn: lastPlayed modulo the number of clips, then one
  // turn on. Null, without a turn, for a set that has no clips.
  const ClipData* GetRandomClip();

  std::string langKey = "default";
  std::vector<ClipData> clips;

 private:
  int lastPlayed = 0;  // run time only: every run starts at the first clip
};

class AudioData : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<AudioData>& t);

  // The set of the player's language, else set 0.
  void Play();
  void Play(const std::string& langKey);
  // The set Play() picks, whatever useDifferentAudioSource says.
  void Stop();
  // Logs an error first when useDifferentAudioSource is false (such sources
  // end by themselves), then stops the set all the same.
  void Stop(const std::string& langKey);
  // The first set whose key equals `langKey` exactly; else logs the missing
  // key and returns 0.
  int GetSoundsIndex(const std::string& langKey) const;
  // The set whose key is the player's language; 0 when none is (or no language is known).
  int LanguageSetIndex() const;

  // A missing system, no sound set, a set without clips or with an empty
  // clip are errors; so is a mixerChannel that the system's mixer lacks.
  void Validate(engine::ContentReport& report) const override;

  std::vector<Sounds> sounds;
  // The mixer group new sources are routed to; empty keeps the template's.
  std::string mixerChannel;
  bool useDifferentAudioSource = false;
  bool isLoop = false;

 private:
  friend class AudioSystem;
  // The system, or null after warning once that there is none.
  AudioSystem* SystemOrWarn();
  void PlayKey(std::string langKey) { Play(langKey); }
  void StopKey(std::string langKey) { Stop(langKey); }

  engine::Ref<AudioSystem> audioSystem;
  bool warnedNoSystem_ = false;
  bool warnedNoSet_ = false;
  bool warnedNoClips_ = false;
};

}  // namespace MIRN::Systems::Audio
