/*
 * Makes the sounds the audio tests need and reads sound files back. ToneSamples generates the sine
 * wave for both the 16-bit clip samples and the files written through libsndfile, so the two agree
 * for the same Tone. A file that cannot be opened is reported in the result, as a text from
 * WriteTone or as zero channels from ReadSound, so callers have to check it.
 */
#include "tests/platform/audio/audio_test_support.h"

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace engine::audio_test {

TempFolder::TempFolder() {
  static int counter = 0;
  // The process id keeps test processes running side by side apart, and the counter separates
  // folders within one process.
  path_ = std::filesystem::temp_directory_path() /
          ("audio_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  // Process ids get reused, so an earlier run may have left a folder of this name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports failure without throwing, which in a destructor would
  // end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<float> ToneSamples(const Tone& tone) {
  std::vector<float> samples(static_cast<size_t>(tone.frames) * tone.channels);
  for (int64_t f = 0; f < tone.frames; ++f) {
    // Computed from the frame number instead of summed up, so rounding errors do not build up over
    // long tones.
    double phase =
        2.0 * std::numbers::pi * tone.frequency * static_cast<double>(f) / tone.sampleRate;
    for (int c = 0; c < tone.channels; ++c)
      samples[f * tone.channels + c] = static_cast<float>(tone.amplitude * std::sin(phase));
  }
  return samples;
}

std::vector<int16_t> ToneSamples16(const Tone& tone) {
  std::vector<float> f = ToneSamples(tone);
  std::vector<int16_t> out(f.size());
  // An amplitude of 0.5 peaks near 16384. The amplitude must not exceed 1, or the value leaves the
  // 16-bit range.
  for (size_t i = 0; i < f.size(); ++i) out[i] = static_cast<int16_t>(std::lrint(f[i] * 32767.0f));
  return out;
}

std::string WriteTone(const std::filesystem::path& file, const Tone& tone) {
  SF_INFO info{};
  info.samplerate = tone.sampleRate;
  info.channels = tone.channels;
  switch (tone.encoding) {
    case ToneEncoding::Wav16:
      info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
      break;
    case ToneEncoding::Wav8:
      info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
      break;
    case ToneEncoding::WavFloat:
      info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
      break;
    case ToneEncoding::OggVorbis:
      info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
      break;
  }
  std::filesystem::create_directories(file.parent_path());
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  // No handle exists after a failed open, so the error is asked for with null.
  if (!out) return std::string("cannot write ") + file.string() + ": " + sf_strerror(nullptr);
  std::vector<float> samples = ToneSamples(tone);
  sf_count_t written = sf_writef_float(out, samples.data(), tone.frames);
  sf_close(out);
  return written == tone.frames ? std::string() : "short write to " + file.string();
}

DecodedSound ReadSound(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
  DecodedSound sound;
  if (!in) return sound;
  sound.channels = info.channels;
  sound.sampleRate = info.samplerate;
  sound.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  sf_count_t got = sf_readf_float(in, sound.samples.data(), info.frames);
  // Cuts the buffer to the frames really read; a negative count is taken as none.
  sound.samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * info.channels);
  sf_close(in);
  return sound;
}

void UseOpenAlNullDriver() {
  ::setenv("ALSOFT_DRIVERS", "null", 1);
}

}  // namespace engine::audio_test
