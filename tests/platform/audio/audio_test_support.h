// Helpers for the audio tests: a temporary folder, test tones written with
// libsndfile (no recorded samples), tone samples for clips made in code, the
// choice of OpenAL Soft's null driver, and a count of operator new calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::audio_test {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

enum class ToneEncoding { Wav16, Wav8, WavFloat, OggVorbis };

// A sine tone of exactly `frames` frames.
struct Tone {
  int64_t frames = 44100;
  int sampleRate = 44100;
  int channels = 1;
  ToneEncoding encoding = ToneEncoding::Wav16;
  double frequency = 440.0;
  double amplitude = 0.5;
};

// Writes the tone as a sound file; an empty text on success, else why not.
std::string WriteTone(const std::filesystem::path& file, const Tone& tone);
// The tone's interleaved samples as floats in -1..1.
std::vector<float> ToneSamples(const Tone& tone);
std::vector<int16_t> ToneSamples16(const Tone& tone);

// Interleaved float frames of a sound file (the wave writer's output).
struct DecodedSound {
  int channels = 0;
  int sampleRate = 0;
  std::vector<float> samples;
};
DecodedSound ReadSound(const std::filesystem::path& file);

// Makes OpenAL Soft, once it first starts in this process, use its null
// driver: a device that mixes into nothing, with no sound card needed.
void UseOpenAlNullDriver();

}  // namespace engine::audio_test
