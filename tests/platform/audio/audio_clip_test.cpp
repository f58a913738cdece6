/*
 * Checks how sound files and samples given by code become clips: their length, format and samples,
 * and the reason given when a file is refused. The fixture writes generated tones into a temporary
 * content folder. Tests then either decode one file straight into a clip, or take the authored
 * path, where the loader fills the database from JSON, LoadAudioClipFiles decodes the files its
 * clips name, and Validate reports what is still wrong. That order matters, since decoding works
 * on the clips already in the database. A refused clip has no samples, whichever way it was
 * loaded.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/assets/content_loader.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/scene/scene.h"
#include "tests/platform/audio/audio_test_support.h"

namespace engine {
namespace {

using audio_test::Tone;
using audio_test::ToneEncoding;

// The tests that decode directly use only the folder; the authored ones share the database, loader
// and report as well, which are new for each test.
class AudioClipFiles : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAudioTypes(TypeRegistry::Global()); }

  // Writes the tone into the content folder under `relative`.
  void Write(const std::string& relative, const Tone& tone) {
    // WriteTone gives an error text, empty on success. A failed ASSERT leaves only this helper, so
    // the test itself goes on and fails again at its load.
    ASSERT_EQ(audio_test::WriteTone(folder.path() / relative, tone), "");
  }
  // Loads one clip asset naming `file` and decodes it from the folder.
  AudioClip* LoadClip(const std::string& file) {
    // The name is pasted into the JSON as it is, so it must not hold a quote or a backslash.
    loader.Load({{"sounds.json", R"({"assets": [{"type": "AudioClip", "name": "Hit", "file": ")" +
                                     file + R"("}]})"}});
    LoadAudioClipFiles(db, folder.path(), report);
    // The clip is found by its asset name even when its file could not be decoded, so a test must
    // look at Errors() too.
    return db.Find<AudioClip>("Hit");
  }
  // Leaves out warnings and reads the report anew at each call, so it also sees entries added
  // later.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (auto& e : report.entries())
      if (e.error) out.push_back(e.where + ": " + e.message);
    return out;
  }

  audio_test::TempFolder folder;
  AssetDatabase db;
  // Built from db, so db has to stay declared above it: members are initialized in the order of
  // declaration.
  ContentLoader loader{db};
  ContentReport report;
};

TEST_F(AudioClipFiles, LengthComesFromTheFramesAndRateOfEachEncoding) {
  // The expected length is frames / rate in nanoseconds: 22050 / 44100 gives 500,000,000. The
  // format is the clip's, not the file's: 8-bit and 16-bit files are held as Int16, float and
  // Vorbis files as Float32.
  struct Case {
    const char* file;
    Tone tone;
    AudioSampleFormat format;
    int64_t lengthNs;
  } cases[] = {
      {"wav16.wav", {22050, 44100, 1, ToneEncoding::Wav16}, AudioSampleFormat::Int16, 500'000'000},
      {"wav8.wav", {8000, 8000, 1, ToneEncoding::Wav8}, AudioSampleFormat::Int16, 1'000'000'000},
      {"stereo.wav", {12000, 48000, 2, ToneEncoding::Wav16}, AudioSampleFormat::Int16, 250'000'000},
      {"float.wav",
       {48000, 48000, 2, ToneEncoding::WavFloat},
       AudioSampleFormat::Float32,
       1'000'000'000},
      // 1000 / 44100 s is no whole number of nanoseconds: rounded to the nearest.
      {"odd.wav", {1000, 44100, 1, ToneEncoding::Wav16}, AudioSampleFormat::Int16, 22'675'737},
      {"tone.ogg",
       {33075, 44100, 1, ToneEncoding::OggVorbis},
       AudioSampleFormat::Float32,
       750'000'000},
      {"stereo.ogg",
       {24000, 48000, 2, ToneEncoding::OggVorbis},
       AudioSampleFormat::Float32,
       500'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write(c.file, c.tone);
    AudioClip clip;
    std::string error;
    // Stops the test on failure, as the values checked below would mean nothing for a clip that
    // did not load.
    ASSERT_TRUE(clip.LoadFile(folder.path() / c.file, error)) << error;
    EXPECT_EQ(clip.frames(), c.tone.frames);
    EXPECT_EQ(clip.channels(), c.tone.channels);
    EXPECT_EQ(clip.sampleRate(), c.tone.sampleRate);
    EXPECT_EQ(clip.sampleFormat(), c.format);
    EXPECT_EQ(clip.lengthNanoseconds(), c.lengthNs);
    // The same length in seconds, as a float.
    EXPECT_FLOAT_EQ(clip.length(), static_cast<float>(c.lengthNs) * 1e-9f);
    // Samples count each channel by itself: 24000 stereo frames are 48000 samples. The cast comes
    // first so that the product is computed as size_t.
    const size_t samples = static_cast<size_t>(c.tone.frames) * c.tone.channels;
    EXPECT_EQ(c.format == AudioSampleFormat::Int16 ? clip.samplesInt16().size()
                                                   : clip.samplesFloat().size(),
              samples);
  }
}

TEST_F(AudioClipFiles, DecodedSamplesAreTheTone) {
  // 441 Hz at 44100 frames a second makes one cycle exactly 100 frames long.
  const Tone tone{4410, 44100, 1, ToneEncoding::Wav16, 441.0, 0.5};
  Write("a.wav", tone);
  AudioClip clip;
  std::string error;
  ASSERT_TRUE(clip.LoadFile(folder.path() / "a.wav", error)) << error;
  std::vector<int16_t> expected = audio_test::ToneSamples16(tone);
  auto got = clip.samplesInt16();
  // Has to stop the test when the sizes differ, because the loop below indexes both by the size of
  // one.
  ASSERT_EQ(got.size(), expected.size());
  int worst = 0;
  // The 16-bit values are widened to int before the subtraction, so even opposite extremes do not
  // overflow.
  for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - expected[i]));
  EXPECT_LE(worst, 1);  // libsndfile's own float-to-16-bit rounding
}

TEST_F(AudioClipFiles, AnAuthoredClipIsDecodedFromTheContentFolder) {
  Write("sounds/hit.wav", {11025, 44100, 1, ToneEncoding::Wav16});
  AudioClip* clip = LoadClip("sounds/hit.wav");
  ASSERT_NE(clip, nullptr);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // The clip keeps the path as authored, relative to the content folder.
  EXPECT_EQ(clip->file(), "sounds/hit.wav");
  EXPECT_FLOAT_EQ(clip->length(), 0.25f);
}

TEST_F(AudioClipFiles, AFileThatCannotBeAClipIsAnErrorNamingTheClipAndTheFile) {
  // Only the files that must exist to be refused are made here; the missing one and those outside
  // the folder are just names.
  Write("sounds/surround.wav", {100, 44100, 3, ToneEncoding::Wav16});
  // A folder with the name of a sound file. The call also makes "sounds" itself if needed, which
  // the streams below would not do.
  std::filesystem::create_directories(folder.path() / "sounds/folder.wav");
  std::ofstream(folder.path() / "sounds/text.wav") << "not a sound";
  // Above the file cap; sparse, so nothing is written to disk.
  std::ofstream(folder.path() / "sounds/huge.wav") << "RIFF";
  // One byte above the cap. The stream above was a temporary, closed at the end of its statement,
  // so its four bytes are written before the file is stretched.
  std::filesystem::resize_file(folder.path() / "sounds/huge.wav", AudioClip::kMaxFileBytes + 1);
  struct Case {
    const char* file;
    const char* why;
  } cases[] = {
      {"sounds/missing.wav", "does not exist"},
      {"sounds/text.wav", "not a sound file"},
      {"sounds/surround.wav", "has 3 channels; a clip is mono or stereo"},
      {"sounds/folder.wav", "is not a file"},
      {"sounds/huge.wav", "is larger than 32 MiB, the most read of a sound file"},
      {"../outside.wav", "is not inside the content folder"},
      {"sounds/../../outside.wav", "is not inside the content folder"},
      {"/etc/hostname", "is not inside the content folder"},
  };
  // The outside paths cover a leading "..", an absolute path, and one that starts in a subfolder
  // but climbs two levels and so ends above the content folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case has its own database and report, so "Hit" is defined once and the single entry
    // belongs to this case.
    AssetDatabase other;
    ContentLoader otherLoader(other);
    ContentReport otherReport;
    otherLoader.Load(
        {{"sounds.json",
          std::string(R"({"assets": [{"type": "AudioClip", "name": "Hit", "file": ")") + c.file +
              R"("}]})"}});
    // The result counts the clips that were decoded, so a refused one leaves it at 0.
    EXPECT_EQ(LoadAudioClipFiles(other, folder.path(), otherReport), 0u);
    ASSERT_EQ(otherReport.entries().size(), 1u);
    const auto& entry = otherReport.entries()[0];
    EXPECT_TRUE(entry.error);
    EXPECT_EQ(entry.where, "Hit");
    EXPECT_NE(
        entry.message.find(std::string("AudioClip \"Hit\": the sound file \"") + c.file + "\""),
        std::string::npos)
        << entry.message;
    EXPECT_NE(entry.message.find(c.why), std::string::npos) << entry.message;
    // The asset itself stays in the database, only without samples.
    EXPECT_FALSE(other.Find<AudioClip>("Hit")->hasSamples());
  }
}

// A header whose samples would pass the cap is refused before anything is decoded.
TEST(AudioClip, AClipWhoseSamplesWouldPassTheCapIsRefused) {
  // One frame above the cap. With the 64 MiB named in the message that is 16,777,217 frames of 4
  // bytes, or 67,108,868 bytes, 4 too many.
  const uint32_t frames = static_cast<uint32_t>(AudioClip::kMaxDecodedBytes / 4 + 1);
  const uint32_t dataBytes = frames * 4;  // 16-bit stereo
  std::vector<std::byte> wav(44 + dataBytes);
  // Writes the low byte first, as WAV needs, whatever the byte order of the machine: 44100 is
  // 0xAC44 and becomes 44 AC.
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav[at + i] = std::byte((value >> (8 * i)) & 0xff);
  };
  std::memcpy(wav.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the data.
  put(4, 36 + dataBytes, 4);
  std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
  // The size of the format block, which ends just before "data" at byte 36.
  put(16, 16, 4);
  put(20, 1, 2);  // PCM
  put(22, 2, 2);  // stereo
  put(24, 44100, 4);
  // Bytes per second, then bytes per frame and bits per sample; they have to agree with 16-bit
  // stereo for the header to be consistent.
  put(28, 44100 * 4, 4);
  put(32, 4, 2);
  put(34, 16, 2);
  std::memcpy(wav.data() + 36, "data", 4);
  put(40, dataBytes, 4);
  AudioClip clip;
  std::string error;
  EXPECT_FALSE(clip.LoadFromMemory(wav, error));
  EXPECT_EQ(error, "is longer than a clip may be: its samples would take more than 64 MiB");
  EXPECT_FALSE(clip.hasSamples());
}

TEST_F(AudioClipFiles, AClipWithoutAFileFailsValidation) {
  loader.Load({{"sounds.json", R"({"assets": [{"type": "AudioClip", "name": "Silent"}]})"}});
  // Decoding passes over a clip that names no file without a word; Validate is what reports it, so
  // the author sees the mistake once.
  EXPECT_EQ(LoadAudioClipFiles(db, folder.path(), report), 0u);
  EXPECT_TRUE(report.entries().empty());
  loader.Validate(report);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Silent: AudioClip \"Silent\" names no file (field \"file\")");
}

TEST_F(AudioClipFiles, ReloadingReplacesTheSamplesAndAFailureLeavesTheClipEmpty) {
  Write("long.wav", {44100, 44100, 2, ToneEncoding::WavFloat});
  AudioClip clip;
  std::string error;
  // Must succeed, or the clip would be empty anyway and the failed load below would prove nothing.
  ASSERT_TRUE(clip.LoadFile(folder.path() / "long.wav", error));
  EXPECT_FALSE(clip.LoadFile(folder.path() / "nothing.wav", error));
  EXPECT_EQ(error, "does not exist");
  EXPECT_FALSE(clip.hasSamples());
  // The length falls back to 0 together with the samples, so nothing of the first file is left.
  EXPECT_EQ(clip.length(), 0.0f);
  EXPECT_TRUE(clip.samplesFloat().empty());
}

// The whole authored path: a clip asset naming a file, a mixer, and a source
// template that names both; its copy plays for the file's length.
TEST_F(AudioClipFiles, ACopiedSourceTemplatePlaysItsAuthoredClipThroughItsGroup) {
  Write("sounds/jump.ogg", {36000, 48000, 2, ToneEncoding::OggVorbis});
  loader.Load({{"audio.json", R"({
      "assets": [
        {"type": "AudioClip", "name": "Jump", "file": "sounds/jump.ogg"},
        {"type": "AudioMixer", "name": "Mixer", "master": {"name": "Master", "volume": 0.5,
          "children": [{"name": "SFX", "volume": 0.5}]}}],
      "templates": [{"name": "JumpSound", "components": [{"type": "AudioSource",
        "clip": "Jump", "volume": 0.8, "output": {"mixer": "Mixer", "group": "SFX"}}]}]})"}});
  // The file is decoded before validation, and exactly one clip is counted: the mixer is an asset
  // too but has no file to decode.
  EXPECT_EQ(LoadAudioClipFiles(db, folder.path(), report), 1u);
  loader.Validate(report);
  EXPECT_TRUE(report.entries().empty());

  Scene live;
  // Declared after the scene it serves, so it is destroyed first.
  AudioDevice device(live, {.output = AudioDeviceSettings::Output::None});
  auto* source =
      live.Instantiate(*db.Find<EntityTemplate>("JumpSound")->root())->GetComponent<AudioSource>();
  ASSERT_NE(source->clip(), nullptr);
  // 36000 frames / 48000 a second.
  EXPECT_FLOAT_EQ(source->clip()->length(), 0.75f);
  // The group's 0.5 times the master's 0.5. The source's own volume of 0.8 is not part of it.
  EXPECT_FLOAT_EQ(source->output()->effectiveVolume(), 0.25f);
  source->Play();
  // 74 steps of 10 ms make 0.74 s, still short of the end; the one after reaches 0.75 s exactly
  // and stops the source.
  for (int i = 0; i < 74; ++i) device.Update(10'000'000);
  EXPECT_TRUE(source->isPlaying());
  device.Update(10'000'000);
  EXPECT_FALSE(source->isPlaying());
}

TEST(AudioClip, SamplesSetByCodeGiveTheLengthAndDropAPartialFrame) {
  AudioClip clip;
  // 601 samples are 300 stereo frames and one sample left over, which is dropped; 300 frames at
  // 600 a second last 0.5 s.
  clip.SetSamples(std::vector<int16_t>(2 * 300 + 1), 2, 600);
  EXPECT_EQ(clip.frames(), 300);
  EXPECT_EQ(clip.samplesInt16().size(), 600u);
  EXPECT_FLOAT_EQ(clip.length(), 0.5f);
  // Setting no samples empties the clip, also of the 16-bit ones it held before, and the length is
  // 0 in spite of the valid rate.
  clip.SetSamples(std::vector<float>(), 1, 44100);
  EXPECT_FALSE(clip.hasSamples());
  EXPECT_EQ(clip.lengthNanoseconds(), 0);
}

}  // namespace
}  // namespace engine
