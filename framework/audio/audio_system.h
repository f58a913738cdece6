// AudioSystem: the framework system that plays AudioData. It copies an audio
// source template for the sounds it plays, under one parent entity
// ("AudioSourcesParent", made afresh by Initialize), routes new sources to a
// mixer group found by the mixer's path search, and keeps at most one
// registered source per clip (the map is keyed by clip alone, so AudioData
// assets that share a clip share its entry).
//
// A play runs a routine in the per-frame segment of the interface's scheduler
// (unscaled time, as sounds play in) whose first step runs inside
// PlayAudioData. With useDifferentAudioSource, a clip's source is made on its
// first play and restarted, with a new volume and pitch, by every later one,
// until it is stopped. Without it, each play makes a new source that is
// destroyed once the clip's length has passed (a looping one stays until
// stopped), and a play of a clip that still has a registered source is
// dropped. A registered source that was destroyed by something else counts
// as no source, and a one-shot routine only unregisters its own source.
// Problems at run time (no template, a set without clips, a channel that
// names no group) warn once and play nothing or leave the routing as it is.
// Main thread only.
#pragma once

#include <set>
#include <string>
#include <unordered_map>

#include "framework/core/mirn_system.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/time/routine.h"

namespace MIRN::Systems::Audio {

class AudioData;

class AudioSystem : public Core::MirnSystem {
 public:
  static void Describe(engine::TypeBuilder<AudioSystem>& t);

  // Empties the map, destroys the previous parent with every source under it
  // and makes a new "AudioSourcesParent" at the scene's top level.
  void Initialize() override;
  void Validate(engine::ContentReport& report) const override;

  void PlayAudioData(AudioData& audioData, int element);
  // Destroys and unregisters the source of every clip of the set that has one.
  void StopAudioData(AudioData& audioData, int element);
  // Destroys every registered source and empties the map.
  void StopAll();
  // A copy of the template under the parent, holding `audioClip`; neither
  // played nor registered. Null, after one warning, without a template.
  engine::AudioSource* InstantiateAudioSource(engine::AudioClip* audioClip);
  // Routes the source to the first group the mixer's path search returns for
  // `mixerChannel`; an empty channel leaves the template's output.
  void SetMixer(engine::AudioSource& audioSource, const std::string& mixerChannel);

  // The live source registered for `clip`, or null (an entry whose source
  // is gone is dropped).
  engine::AudioSource* RegisteredSource(const engine::AudioClip* clip);
  // The parent of the sources; null before the first Initialize or play.
  engine::Transform* audioSourcesParent() const { return _audioSourcesParent.get(); }

  engine::Ref<engine::AudioSource> audioSourcePrefab;
  engine::Ref<engine::AudioMixer> audioMixer;
  std::unordered_map<const engine::AudioClip*, engine::Ref<engine::AudioSource>> audioSources;

 private:
  static engine::Routine PlayRoutine(AudioSystem* system, AudioData* audioData, int element);
  // The parent, made when there is none (a play before Initialize).
  engine::Transform& SourcesParent();
  static void DestroySource(engine::AudioSource* source);

  engine::Ref<engine::Transform> _audioSourcesParent;
  bool warnedNoPrefab_ = false;
  std::set<std::string> warnedChannels_;
};

}  // namespace MIRN::Systems::Audio
