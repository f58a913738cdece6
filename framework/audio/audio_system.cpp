/*
 * Turns a play request into a copied audio source and tracks that source by its clip.
 * PlayAudioData checks the set's index and starts PlayRoutine, which picks a clip and then reuses,
 * drops or creates a source according to the AudioData's flags and the audioSources map. That map
 * is the state the methods share: plays fill it, while stops and the end of a one-shot take
 * entries out. An entry can outlast its source, so plays look sources up through RegisteredSource.
 */
#include "framework/audio/audio_system.h"

#include "framework/audio/audio_data.h"
#include "framework/audio/audio_source_extensions.h"
#include "framework/core/events.h"
#include "framework/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/time/scheduler.h"

namespace MIRN::Systems::Audio {

using engine::AudioClip;
using engine::AudioSource;
using Utility::Log;
using Utility::CallbackExtensions::Fire;

void AudioSystem::Describe(engine::TypeBuilder<AudioSystem>& t) {
  t.Field("audioSourcePrefab", &AudioSystem::audioSourcePrefab,
          "Audio source copied for each sound played", engine::ReferenceRole::Copies);
  t.Field("audioMixer", &AudioSystem::audioMixer, "Mixer whose groups sounds are routed to");
  t.Method("StopAll", &AudioSystem::StopAll, "Stops every sound");
}

void AudioSystem::Initialize() {
  MirnSystem::Initialize();
  audioSources.clear();
  if (engine::Transform* previous = _audioSourcesParent.get())
    previous->entity().scene().Destroy(&previous->entity());
  _audioSourcesParent = &engine().scene().CreateEntity("AudioSourcesParent")->transform();
  // Fired last, so listeners find the map empty and the new parent in place.
  Fire(onSystemInitialized);
}

void AudioSystem::Validate(engine::ContentReport& report) const {
  if (!audioSourcePrefab) {
    report.Error(name(), "audioSourcePrefab is required (an entity template with an AudioSource)");
  } else if (!audioSourcePrefab->entity().activeSelf()) {
    report.Error(name(), "the audioSourcePrefab \"" + audioSourcePrefab->entity().name() +
                             "\" is inactive, so its copies could not play");
  }
}

engine::Transform& AudioSystem::SourcesParent() {
  engine::Transform* parent = _audioSourcesParent.get();
  // A parent that is already being destroyed counts as missing, because a source placed under it
  // would go down with it.
  if (!parent || parent->entity().IsDestroying()) {
    parent = &engine().scene().CreateEntity("AudioSourcesParent")->transform();
    _audioSourcesParent = parent;
  }
  return *parent;
}

AudioSource* AudioSystem::RegisteredSource(const AudioClip* clip) {
  auto it = audioSources.find(clip);
  if (it == audioSources.end()) return nullptr;
  AudioSource* source = it->second.get();
  if (source && !source->IsDestroying() && !source->entity().IsDestroying()) return source;
  // Dropping the stale entry matters to plays without useDifferentAudioSource: they are refused
  // while their clip has a registered source.
  audioSources.erase(it);
  return nullptr;
}

void AudioSystem::DestroySource(AudioSource* source) {
  // The whole entity goes, since each source sits on its own copy of the template. Null is
  // accepted because callers pass references whose source may be gone.
  if (source) source->scene().Destroy(&source->entity());
}

AudioSource* AudioSystem::InstantiateAudioSource(AudioClip* audioClip) {
  AudioSource* prefab = audioSourcePrefab.get();
  if (!prefab) {
    if (!warnedNoPrefab_)
      Log::Warning("AudioSystem " + name() + " has no audioSourcePrefab; nothing plays");
    warnedNoPrefab_ = true;
    return nullptr;
  }
  // The template field refers to the component, but its entity is what gets copied, so the copy's
  // own AudioSource has to be fetched afterwards.
  engine::Entity* copy = engine().scene().Instantiate(prefab->entity(), &SourcesParent());
  AudioSource* source = copy->GetComponent<AudioSource>();
  source->SetClip(audioClip);
  return source;
}

void AudioSystem::SetMixer(AudioSource& audioSource, const std::string& mixerChannel) {
  if (mixerChannel.empty()) return;
  engine::AudioMixer* mixer = audioMixer.get();
  if (mixer) {
    auto groups = mixer->FindMatchingGroups(mixerChannel);
    if (!groups.empty()) {
      audioSource.SetOutput(groups.front());
      return;
    }
  }
  // insert reports whether the name was new, so each channel name warns once per system, whether
  // the mixer or the group is missing.
  if (warnedChannels_.insert(mixerChannel).second)
    Log::Warning("AudioSystem " + name() + ": " +
                 (mixer ? "the mixer " + mixer->name() + " has no group \"" + mixerChannel + "\""
                        : "there is no audioMixer to find the group \"" + mixerChannel + "\" in") +
                 "; sources keep their template's output");
}

void AudioSystem::PlayAudioData(AudioData& audioData, int element) {
  // The negative test comes first, so the cast only sees values from 0 up. With two sets, 0 and 1
  // pass while -1 and 2 are refused. StopAudioData shares the warning flag, so an asset warns once
  // across both calls.
  if (element < 0 || static_cast<size_t>(element) >= audioData.sounds.size()) {
    if (!audioData.warnedNoSet_)
      Log::Warning("AudioData " + audioData.name() + " has no sound set " +
                   std::to_string(element) + "; nothing plays");
    audioData.warnedNoSet_ = true;
    return;
  }
  // On the interface's scheduler, whose time is the unscaled time sounds
  // play in: a one-shot played while the game's time stands still (a pause
  // screen's click) still ends after its length and can be played again.
  engine().uiScheduler().Run(PlayRoutine(this, &audioData, element), engine::Segment::Update);
}

engine::Routine AudioSystem::PlayRoutine(AudioSystem* system, AudioData* audioData, int element) {
  Sounds& sounds = audioData->sounds[static_cast<size_t>(element)];
  const ClipData* clipData = sounds.GetRandomClip();
  AudioClip* clip = clipData ? clipData->clip.get() : nullptr;
  if (!clip) {
    if (!audioData->warnedNoClips_)
      Log::Warning("AudioData " + audioData->name() + ": the sound set \"" + sounds.langKey +
                   "\" has " + (clipData ? "an empty clip" : "no clips") + "; nothing plays");
    audioData->warnedNoClips_ = true;
    co_return;
  }

  if (audioData->useDifferentAudioSource) {
    // A reused source keeps the loop setting and mixer group of its first play; only volume and
    // pitch are set again. Changes to isLoop or mixerChannel therefore reach it only after a stop.
    AudioSource* source = system->RegisteredSource(clip);
    if (!source) {
      source = system->InstantiateAudioSource(clip);
      if (!source) co_return;
      Extensions::SetLoop(*source, audioData->isLoop);
      system->SetMixer(*source, audioData->mixerChannel);
      system->audioSources[clip] = source;
    }
    // Drawn in this order: volume, then pitch.
    const float volume = clipData->Volume();
    const float pitch = clipData->Pitch();
    Extensions::PlayAudioSource(
        Extensions::SetPitch(Extensions::SetVolume(*source, volume), pitch));
    co_return;
  }

  // A two-second one-shot started at 0 s blocks a second play at 1.5 s, and the clip can be played
  // again once its routine has ended at about 2 s. A looping source blocks further plays until it
  // is stopped.
  if (system->RegisteredSource(clip)) {
    if (engine::Trace::enabled()) engine::Trace::Write("sound " + clip->name() + " dropped");
    co_return;
  }
  AudioSource* source = system->InstantiateAudioSource(clip);
  if (!source) co_return;
  // Both values are drawn into locals because C++ leaves the evaluation order of function
  // arguments open; this fixes volume before pitch.
  const float volume = clipData->Volume();
  const float pitch = clipData->Pitch();
  Extensions::SetLoop(Extensions::SetPitch(Extensions::SetVolume(*source, volume), pitch),
                      audioData->isLoop);
  system->audioSources[clip] = source;
  system->SetMixer(*source, audioData->mixerChannel);
  Extensions::PlayAudioSource(*source);
  if (audioData->isLoop) co_return;

  // The clip's own length, whatever pitch was drawn. Meanwhile the entry may
  // have been stopped and taken by a newer source: only this one's goes. The
  // system itself may be gone by then (its content was loaded again).
  const engine::Ref<AudioSource> own = source;
  const engine::Ref<AudioSystem> owner = system;
  // Past this wait the raw pointers are no longer followed: clip serves only as a map key, and the
  // source and system are reached through own and owner.
  co_await engine::WaitForSeconds::FromTicks(clip->lengthNanoseconds());
  if (AudioSystem* alive = owner.get())
    if (auto it = alive->audioSources.find(clip);
        it != alive->audioSources.end() && it->second == own)
      alive->audioSources.erase(it);
  // Runs even when the system is gone, since the source may still exist. If a stop has already
  // destroyed it, the reference gives null and nothing happens.
  DestroySource(own.get());
}

void AudioSystem::StopAudioData(AudioData& audioData, int element) {
  if (element < 0 || static_cast<size_t>(element) >= audioData.sounds.size()) {
    if (!audioData.warnedNoSet_)
      Log::Warning("AudioData " + audioData.name() + " has no sound set " +
                   std::to_string(element) + "; nothing to stop");
    audioData.warnedNoSet_ = true;
    return;
  }
  for (const ClipData& clipData : audioData.sounds[static_cast<size_t>(element)].clips) {
    // A clip listed twice in the set is found once; the second pass finds no entry and moves on.
    auto it = audioSources.find(clipData.clip.get());
    if (it == audioSources.end()) continue;
    DestroySource(it->second.get());
    audioSources.erase(it);
  }
}

void AudioSystem::StopAll() {
  // Waiting one-shot routines are not cancelled. Each wakes later, finds its entry missing or held
  // by another source, and leaves the map alone.
  for (auto& [clip, source] : audioSources) DestroySource(source.get());
  audioSources = {};
}

}  // namespace MIRN::Systems::Audio
