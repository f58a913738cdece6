// A fixture for the audio framework's tests: an engine on the hand-driven
// clock (Tick = 1/60 s, silent output with the same timing), the audio types
// registered, clips made in code (a clip of N seconds holds N * 1000 frames
// at 1000 Hz, so its length is exact), the console and the trace captured,
// and content with a source template "Source" (routed to Master/Music), a
// mixer "Mixer" (Master/Music, Master/SFX) and a system "Audio".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/audio/audio_data.h"
#include "framework/audio/audio_framework_types.h"
#include "framework/audio/audio_system.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::Audio::testing {

inline constexpr uint64_t kSeed = 2024;

class AudioFixture : public ::testing::Test {
 public:
  // Clip entries for a set: each clip with a fixed volume 1 and pitch 1.
  static std::string Clips(const std::vector<std::string>& names) {
    std::string out = "[";
    for (auto& n : names)
      out += std::string(out.size() > 1 ? ", " : "") + R"({"clip": ")" + n +
             R"(", "volumeRange": {"x": 1, "y": 1}, "pitchRange": {"x": 1, "y": 1}})";
    return out + "]";
  }
  // An AudioData asset played through "Audio" with one set of `clips`.
  static std::string Data(const std::string& name, const std::vector<std::string>& clips,
                          bool shared, bool loop = false, const std::string& channel = "") {
    return R"({"type": "AudioData", "name": ")" + name +
           R"(", "audioSystem": "Audio", "sounds": [{"clips": )" + Clips(clips) +
           R"(}], "useDifferentAudioSource": )" + (shared ? "true" : "false") + R"(, "isLoop": )" +
           (loop ? "true" : "false") + R"(, "mixerChannel": ")" + channel + R"("})";
  }
  // The standard content with `extraAssets` (JSON objects, comma separated),
  // `scene` (entities) and the system's fields.
  static std::string Content(
      const std::string& extraAssets, const std::string& scene = "",
      const std::string& systemFields = R"("audioSourcePrefab": "Source", "audioMixer": "Mixer")") {
    return R"({"templates": [{"name": "Source", "components": [{"type": "AudioSource",
                 "output": {"mixer": "Mixer", "group": "Music"}}]}],
               "assets": [
                 {"type": "AudioMixer", "name": "Mixer", "master": {"name": "Master",
                  "children": [{"name": "Music"}, {"name": "SFX"}]}},
                 {"type": "AudioSystem", "name": "Audio", )" +
           systemFields + "}" + (extraAssets.empty() ? "" : ", " + extraAssets) + "]" +
           (scene.empty() ? "" : R"(, "scene": [)" + scene + "]") + "}";
  }

 protected:
  AudioFixture() {
    RegisterAudioFrameworkTypes(engine::TypeRegistry::Global());
    engine::Random::Shared().Seed(kSeed);
    engine::Trace::SetSink([this](std::string_view line) {
      // Drop the frame prefix when a frame source is installed.
      std::string text(line);
      if (text.rfind("[frame ", 0) == 0) text = text.substr(text.find("] ") + 2);
      trace.push_back(text);
    });
  }
  ~AudioFixture() override { engine::Trace::SetSink(nullptr); }

  engine::AudioClip* Clip(const std::string& name, double seconds) {
    auto* clip = assets.Create<engine::AudioClip>(name);
    clip->SetSamples(std::vector<int16_t>(static_cast<size_t>(seconds * 1000 + 0.5), 8000), 1,
                     1000);
    return clip;
  }

  // The standard content (on the first call) plus `extraAssets` (JSON
  // objects, comma separated) and `scene` (entities); the assets are enabled
  // and the system is initialised.
  void Load(const std::string& extraAssets, const std::string& scene = "") {
    std::string json;
    if (!system) {
      json = Content(extraAssets, scene);
    } else {
      json = R"({"assets": [)" + extraAssets + "]" +
             (scene.empty() ? "" : R"(, "scene": [)" + scene + "]") + "}";
    }
    auto& loader = *loaders.emplace_back(std::make_unique<engine::ContentLoader>(assets));
    loader.Load({{"audio" + std::to_string(loaders.size()) + ".json", json}});
    assets.EnableAll();
    loader.InstantiateScene(engine.scene());
    if (!system) {
      system = assets.Find<AudioSystem>("Audio");
      system->Initialize();
    }
  }
  AudioData* DataAsset(const std::string& name) { return assets.Find<AudioData>(name); }
  engine::AudioClip* ClipAsset(const std::string& name) {
    return assets.Find<engine::AudioClip>(name);
  }

  // The sources under the system's parent, in creation order.
  std::vector<engine::AudioSource*> Sources() const {
    std::vector<engine::AudioSource*> out;
    if (engine::Transform* parent = system->audioSourcesParent())
      for (engine::Transform* child : parent->children())
        if (!child->entity().IsDestroying())
          if (auto* s = child->entity().GetComponent<engine::AudioSource>()) out.push_back(s);
    return out;
  }
  // The clip names of the trace's "sound ... on" lines, in order.
  std::vector<std::string> Started() const {
    std::vector<std::string> out;
    for (auto& line : trace)
      if (line.rfind("sound ", 0) == 0 && line.find(" on ") != std::string::npos)
        out.push_back(line.substr(6, line.find(" on ") - 6));
    return out;
  }
  std::vector<std::string> Logged(engine::Severity severity) {
    std::vector<std::string> out;
    for (auto& l : console.sink().lines())
      if (l.severity == severity) out.push_back(l.text);
    return out;
  }
  void Frames(int n) { engine.Tick(n); }

  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  engine::AssetDatabase assets{&engine};
  std::vector<std::unique_ptr<engine::ContentLoader>> loaders;
  AudioSystem* system = nullptr;
  std::vector<std::string> trace;
};

}  // namespace MIRN::Systems::Audio::testing
