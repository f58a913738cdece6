// AudioClip: a sound, an asset named by its file in the content folder
// ("sounds/hit.wav"). The file is decoded by libsndfile (WAV, OGG Vorbis and
// whatever else it reads) into 16-bit integer samples, or 32-bit float ones
// for formats finer than 16 bits, mono or stereo, interleaved.
//
// A short clip (at most kStreamAboveSeconds long) is decoded whole when it is
// loaded: the samples stay with the clip and an audio device uploads them to
// its own buffer the first time a source plays the clip. A longer one is
// streamed: loading reads its header only (and checks that the file holds
// what the header promises), the clip holds no samples, and every voice that
// plays it opens the file and decodes it piece by piece (OpenStream). Either way a clip's length is
// known without any device. Loading its file is a separate step after the content is read
// (LoadAudioClipFiles), since the content loader reads JSON only. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/assets/asset_object.h"
#include "platform/audio/sound_file.h"
#include "platform/core/content_report.h"
#include "platform/core/reflection_fwd.h"

namespace engine {

enum class AudioSampleFormat : uint8_t { Int16, Float32 };

class AudioClip : public AssetObject {
 public:
  static void Describe(TypeBuilder<AudioClip>& t);

  // A clip decoded whole: the largest sound file read, and the most its
  // decoded samples may take (about six minutes of 16-bit stereo at 44.1
  // kHz); larger clips are refused with a content error naming the cap.
  static constexpr uint64_t kMaxFileBytes = 32u << 20;
  static constexpr uint64_t kMaxDecodedBytes = 64u << 20;
  // Clips longer than this are streamed from their file, which may then be
  // up to kMaxStreamedFileBytes and last up to kMaxStreamedSeconds.
  static constexpr int64_t kStreamAboveSeconds = 20;
  static constexpr uint64_t kMaxStreamedFileBytes = uint64_t{2} << 30;
  static constexpr int64_t kMaxStreamedSeconds = 24 * 60 * 60;

  // The file, relative to the content folder, with '/' between folders.
  const std::string& file() const { return file_; }
  void SetFile(std::string file) { file_ = std::move(file); }

  // Loads a sound file (or its bytes) into this clip, replacing what it
  // held: decoded whole when short, else prepared for streaming. On failure
  // the clip is left empty and `error` says why.
  bool LoadFile(const std::filesystem::path& path, std::string& error);
  // The bytes of a file built into the program: they must outlive the clip,
  // which streams from them when it is long.
  bool LoadEmbedded(std::span<const std::byte> bytes, std::string& error);
  // Bytes that may go once this returns: always decoded whole, so a clip
  // whose samples would pass kMaxDecodedBytes is refused.
  bool LoadFromMemory(std::span<const std::byte> bytes, std::string& error);
  // Samples made by code (a generated tone): interleaved, 1 or 2 channels.
  void SetSamples(std::vector<int16_t> interleaved, int channels, int sampleRate);
  void SetSamples(std::vector<float> interleaved, int channels, int sampleRate);

  // True once samples were decoded or set, or the clip streams (an empty
  // clip plays nothing).
  bool hasSamples() const { return frames_ > 0; }
  // True when the clip is played from its file piece by piece; its sample
  // spans below are then empty.
  bool streamed() const { return streamBytes_ != nullptr || !streamPath_.empty(); }
  // A decoder of a streamed clip of its own, at the clip's first frame, on
  // the file opened anew; null, with `error` saying why, when the clip is not
  // streamed or its file no longer reads as it did when it was loaded.
  std::unique_ptr<SoundFile> OpenStream(std::string& error) const;
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  int64_t frames() const { return frames_; }
  AudioSampleFormat sampleFormat() const { return format_; }
  // Interleaved samples of a clip decoded whole; the one that matches
  // sampleFormat() is filled.
  std::span<const int16_t> samplesInt16() const { return int16_; }
  std::span<const float> samplesFloat() const { return float_; }

  // The length in seconds, frames / sampleRate; 0 when empty.
  float length() const { return static_cast<float>(lengthNanoseconds()) * 1e-9f; }
  // The same length in nanoseconds, rounded to the nearest one.
  int64_t lengthNanoseconds() const { return lengthNs_; }

  // An authored clip must name its file.
  void Validate(ContentReport& report) const override;

 private:
  void Clear();
  void SetShape(int channels, int sampleRate, int64_t frames, AudioSampleFormat format);
  // Decodes `bytes` whole, or prepares them for streaming when the clip is
  // long and `mayStream`.
  // `path` names the file the bytes were read from, if any.
  bool Load(std::shared_ptr<const SoundBytes> bytes, bool mayStream, std::string& error,
            const std::filesystem::path* path = nullptr);
  bool PrepareStream(SoundFile& file, std::shared_ptr<const SoundBytes> bytes, std::string& error,
                     const std::filesystem::path* path);

  std::string file_;
  int channels_ = 0;
  int sampleRate_ = 0;
  int64_t frames_ = 0;
  int64_t lengthNs_ = 0;
  AudioSampleFormat format_ = AudioSampleFormat::Int16;
  std::vector<int16_t> int16_;
  std::vector<float> float_;
  // What a streamed clip is read from: bytes built into the program, or its file.
  std::shared_ptr<const SoundBytes> streamBytes_;
  std::filesystem::path streamPath_;
};

// Decodes the file of every AudioClip in `database` that names one, from
// `contentFolder`. A file that is missing, unreadable, not a sound, has more
// than two channels, passes its cap, is cut short (a streamed clip) or lies
// outside the folder is an error in `report`
// naming the clip and its file; the clip stays empty. Returns the number of
// clips decoded.
size_t LoadAudioClipFiles(const AssetDatabase& database, const std::filesystem::path& contentFolder,
                          ContentReport& report);
// The same for one clip (which must name a file); true when it was decoded.
bool LoadAudioClipFile(AudioClip& clip, const std::filesystem::path& contentFolder,
                       ContentReport& report);

}  // namespace engine
