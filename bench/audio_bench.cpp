// Playing a pooled one-shot sound in steady state: an AudioData whose set has
// one clip and useDifferentAudioSource on, so the clip has one shared source
// that every play restarts with a fresh volume and pitch. The first plays
// (made before the timed loop) create that source and warm the routine frame
// pool; after them a play is the routine's only step (it ends inside
// AudioData::Play) and a restart of the source's voice on a silent device.
// Tracing is off, as in a release game.
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "bench/support/child_run.h"
#include "framework/audio/audio_data.h"
#include "framework/audio/audio_framework_types.h"
#include "framework/audio/audio_system.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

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

// Long clips. A frame of a looping 30-second clip, streamed from its file
// against the same clip decoded whole (the form short clips keep): one
// sixtieth of a second of mix on the loopback device and the device's
// update, which for the streamed clip refills its ring. Argument 0 is a
// 16-bit WAV, 1 an OGG Vorbis file (44.1 kHz stereo). The counter
// frame_budget_share is the CPU time of one such frame over 1/60 s.
//
// Memory: the peak resident set of a process that plays a 10-minute WAV
// (44.1 kHz, 16-bit stereo: 106 MB of samples) from its start to its end,
// on the loopback device, against the same process before the clip is
// loaded. Whole is that clip decoded in one piece, as a clip below the
// streaming threshold is (past its caps, which would refuse it); streamed is
// the clip loaded as content loads it. Each runs in a fresh process (this
// executable again, with LONG_CLIP_MEMORY_CHILD set), so that its peak is
// its own. Counters: rss_before_kb, rss_peak_kb and rss_added_kb.
namespace longclip {

constexpr int kRate = 44100;
constexpr const char* kChildVariable = "LONG_CLIP_MEMORY_CHILD";

// A folder for the written clips, removed at exit by the process that made it.
struct ClipFolder {
  std::filesystem::path path;
  ClipFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "audio-bench-XXXXXX").string();
    if (mkdtemp(name.data())) path = name;
  }
  ~ClipFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

std::filesystem::path Folder() {
  static const ClipFolder folder;
  return folder.path;
}

// A stereo tone of `seconds` (a whole number of cycles, so it loops cleanly).
std::filesystem::path WriteTone(const std::string& name, int seconds, bool ogg) {
  if (Folder().empty()) return {};
  const auto path = Folder() / name;
  if (std::filesystem::exists(path)) return path;
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!out) return {};
  std::vector<float> second(2 * kRate);
  for (int f = 0; f < kRate; ++f)
    second[2 * f] = second[2 * f + 1] =
        static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 441.0 * f / kRate));
  for (int s = 0; s < seconds; ++s) sf_writef_float(out, second.data(), kRate);
  sf_close(out);
  return path;
}

// The clip as content loads it (streamed when long), or decoded whole.
bool LoadClip(engine::AudioClip& clip, const std::filesystem::path& file, bool whole) {
  std::string error;
  if (!whole) return clip.LoadFile(file, error);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  engine::SoundFile sound(engine::SoundBytes::OfFile(fd, std::filesystem::file_size(file)));
  if (!sound.isOpen()) return false;
  const int channels = sound.channels();
  if (sound.decodesToInt16()) {
    std::vector<int16_t> samples(static_cast<size_t>(sound.frames()) * channels);
    samples.resize(static_cast<size_t>(sound.Read(samples.data(), sound.frames())) * channels);
    clip.SetSamples(std::move(samples), channels, sound.sampleRate());
  } else {
    std::vector<float> samples(static_cast<size_t>(sound.frames()) * channels);
    samples.resize(static_cast<size_t>(sound.Read(samples.data(), sound.frames())) * channels);
    clip.SetSamples(std::move(samples), channels, sound.sampleRate());
  }
  return clip.hasSamples();
}

void Frame(engine::AudioDevice& device, std::vector<float>& mix) {
  device.RenderLoopback(mix);
  device.Update(1'000'000'000 / 60);
}

void StreamFrame(benchmark::State& state, bool whole) {
  const bool ogg = state.range(0) == 1;
  const auto file = WriteTone(ogg ? "thirty.ogg" : "thirty.wav", 30, ogg);
  engine::RegisterAudioTypes(engine::TypeRegistry::Global());
  engine::Scene scene;
  engine::AudioDevice device(scene, {.output = engine::AudioDeviceSettings::Output::Loopback,
                                     .loopbackSampleRate = kRate});
  engine::AudioClip clip;
  if (!device.hasOutput() || file.empty() || !LoadClip(clip, file, whole) ||
      clip.streamed() == whole) {
    state.SkipWithError("no loopback device, or the clip did not load as asked");
    return;
  }
  auto* source = scene.CreateEntity("Music")->AddComponent<engine::AudioSource>();
  source->SetClip(&clip);
  source->SetLoop(true);
  source->Play();
  std::vector<float> mix(2 * kRate / 60);
  for (int i = 0; i < 60; ++i) Frame(device, mix);  // past the first fill
  for (auto _ : state) {
    Frame(device, mix);
    benchmark::ClobberMemory();
  }
  if (!source->isPlaying()) state.SkipWithError("the clip stopped");
  // Time over iterations / 60, inverted: the share of 1/60 s a frame takes.
  state.counters["frame_budget_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LongClipFrame_Streamed(benchmark::State& state) {
  StreamFrame(state, false);
}
void BM_LongClipFrame_Whole(benchmark::State& state) {
  StreamFrame(state, true);
}
BENCHMARK(BM_LongClipFrame_Streamed)->Arg(0)->Arg(1);
BENCHMARK(BM_LongClipFrame_Whole)->Arg(0)->Arg(1);

long ResidentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return 0;
}

// The child: loads the clip named by the variable ("whole FILE" or
// "streamed FILE"), plays it to its end and prints "long-clip BEFORE PEAK".
void BM_LongClipMemoryChild(benchmark::State& state) {
  for (auto _ : state) {
    const std::string job = std::getenv(kChildVariable);
    const bool whole = job.rfind("whole ", 0) == 0;
    const std::filesystem::path file = job.substr(job.find(' ') + 1);
    engine::RegisterAudioTypes(engine::TypeRegistry::Global());
    engine::Scene scene;
    engine::AudioDevice device(scene, {.output = engine::AudioDeviceSettings::Output::Loopback,
                                       .loopbackSampleRate = kRate});
    std::vector<float> mix(2 * kRate / 60);
    const long before = ResidentKb("VmHWM:");
    engine::AudioClip clip;
    if (!device.hasOutput() || !LoadClip(clip, file, whole)) return;
    auto* source = scene.CreateEntity("Music")->AddComponent<engine::AudioSource>();
    source->SetClip(&clip);
    source->Play();
    while (source->isPlaying()) Frame(device, mix);
    std::printf("long-clip %ld %ld\n", before, ResidentKb("VmHWM:"));
    std::fflush(stdout);
  }
}

[[maybe_unused]] const bool childRegistered =
    std::getenv(kChildVariable) &&
    benchmark::RegisterBenchmark("BM_LongClipMemoryChild", BM_LongClipMemoryChild)->Iterations(1);

void LongClipMemory(benchmark::State& state, const char* how) {
  const auto file = WriteTone("ten-minutes.wav", 600, false);
  long before = 0, peak = 0;
  for (auto _ : state) {
    if (file.empty()) {
      state.SkipWithError("cannot write the clip");
      return;
    }
    const bool started = bench::RunSelfAsChild(
        "^BM_LongClipMemoryChild/", {std::string(kChildVariable) + "=" + how + " " + file.string()},
        [&](const char* line) { std::sscanf(line, "long-clip %ld %ld", &before, &peak); });
    if (!started) {
      state.SkipWithError("cannot start the playing process");
      return;
    }
  }
  if (before <= 0 || peak <= 0) {
    state.SkipWithError("the clip did not play");
    return;
  }
  state.counters["rss_before_kb"] = static_cast<double>(before);
  state.counters["rss_peak_kb"] = static_cast<double>(peak);
  state.counters["rss_added_kb"] = static_cast<double>(peak - before);
}

void BM_LongClipMemory_Whole(benchmark::State& state) {
  LongClipMemory(state, "whole");
}
void BM_LongClipMemory_Streamed(benchmark::State& state) {
  LongClipMemory(state, "streamed");
}
BENCHMARK(BM_LongClipMemory_Whole)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_LongClipMemory_Streamed)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace longclip
