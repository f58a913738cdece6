// Playing a pooled one-shot sound in steady state: an AudioData whose set has
// one clip and useDifferentAudioSource on, so the clip has one shared source
// that every play restarts with a fresh volume and pitch. The first plays
// (made before the timed loop) create that source and warm the routine frame
// pool; after them a play is the routine's only step (it ends inside
// AudioData::Play) and a restart of the source's voice on a silent device.
// Tracing is off, as in a release game.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "framework/audio/audio_data.h"
#include "framework/audio/audio_framework_types.h"
#include "framework/audio/audio_system.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"

namespace {

using MIRN::Systems::Audio::AudioData;
using MIRN::Systems::Audio::AudioSystem;

// A source template, a system that copies it and one shared-source sound.
constexpr const char* kContent = R"({
  "templates": [{"name": "Source", "components": [{"type": "AudioSource"}]}],
  "assets": [
    {"type": "AudioSystem", "name": "Audio", "audioSourcePrefab": "Source"},
    {"type": "AudioData", "name": "Click", "audioSystem": "Audio",
     "sounds": [{"clips": [{"clip": "ClickClip", "volumeRange": {"x": 0.8, "y": 1},
                            "pitchRange": {"x": 0.9, "y": 1.1}}]}],
     "useDifferentAudioSource": true, "isLoop": false}
  ]
})";

void BM_SoundPlay_Ours(benchmark::State& state) {
  MIRN::Systems::Audio::RegisterAudioFrameworkTypes(engine::TypeRegistry::Global());
  engine::Trace::SetSink(nullptr);
  engine::Engine engine(
      engine::EngineSettings{.audio = {.output = engine::AudioDeviceSettings::Output::None}});
  engine::AssetDatabase assets{&engine};
  auto* clip = assets.Create<engine::AudioClip>("ClickClip");
  clip->SetSamples(std::vector<int16_t>(4410, 8000), 1, 44100);  // 0.1 s
  engine::ContentLoader loader(assets);
  loader.Load({{"audio.json", kContent}});
  assets.EnableAll();
  loader.InstantiateScene(engine.scene());
  auto* system = assets.Find<AudioSystem>("Audio");
  auto* sound = assets.Find<AudioData>("Click");
  if (!system || !sound) {
    state.SkipWithError("the content did not load");
    return;
  }
  system->Initialize();

  // Warm-up: the first play makes the shared source; a frame lets it settle.
  for (int i = 0; i < 64; ++i) sound->Play();
  engine.Tick();
  engine::AudioSource* source = system->RegisteredSource(clip);
  if (!source) {
    state.SkipWithError("no shared source after the warm-up");
    return;
  }
  benchmark::DoNotOptimize(sound);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    sound->Play();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  if (system->RegisteredSource(clip) != source || system->audioSources.size() != 1 ||
      !source->isPlaying())
    state.SkipWithError("the plays did not restart the one shared source");
}
BENCHMARK(BM_SoundPlay_Ours);

}  // namespace
