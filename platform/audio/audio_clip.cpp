#include "platform/audio/audio_clip.h"

#include "platform/core/reflection.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// libsndfile reads the clip's bytes through these callbacks, so files on disk
// and bytes built into the program share one decoder.
struct MemoryFile {
  std::span<const std::byte> bytes;
  sf_count_t offset = 0;

  static MemoryFile& Of(void* user) { return *static_cast<MemoryFile*>(user); }
  static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).bytes.size()); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    MemoryFile& f = Of(user);
    sf_count_t base = whence == SEEK_CUR ? f.offset : whence == SEEK_END ? Length(user) : 0;
    sf_count_t target = base + offset;
    if (target < 0 || target > Length(user)) return -1;
    f.offset = target;
    return f.offset;
  }
  static sf_count_t Read(void* out, sf_count_t count, void* user) {
    MemoryFile& f = Of(user);
    sf_count_t n = std::min(count, Length(user) - f.offset);
    if (n <= 0) return 0;
    std::memcpy(out, f.bytes.data() + f.offset, static_cast<size_t>(n));
    f.offset += n;
    return n;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* user) { return Of(user).offset; }
};

// Formats of at most 16 bits decode to 16-bit integers; finer ones (24- and
// 32-bit, float, Vorbis and other lossy codecs) to floats, losing nothing.
bool DecodesToInt16(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
      return true;
    default:
      return false;
  }
}

class SoundFile {
 public:
  explicit SoundFile(std::span<const std::byte> bytes) : memory_{bytes} {
    SF_VIRTUAL_IO io{&MemoryFile::Length, &MemoryFile::Seek, &MemoryFile::Read, &MemoryFile::Write,
                     &MemoryFile::Tell};
    file_ = sf_open_virtual(&io, SFM_READ, &info_, &memory_);
  }
  ~SoundFile() {
    if (file_) sf_close(file_);
  }
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  SNDFILE* get() const { return file_; }
  const SF_INFO& info() const { return info_; }

 private:
  MemoryFile memory_;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
};

// Reads every frame; a file whose header promises more frames than it holds
// ends where its data ends.
template <class Sample, class ReadFrames>
std::vector<Sample> ReadAll(const SoundFile& file, ReadFrames read) {
  const SF_INFO& info = file.info();
  std::vector<Sample> samples(static_cast<size_t>(info.frames) * info.channels);
  sf_count_t got = 0;
  while (got < info.frames) {
    sf_count_t n = read(file.get(), samples.data() + got * info.channels, info.frames - got);
    if (n <= 0) break;
    got += n;
  }
  samples.resize(static_cast<size_t>(got) * info.channels);
  return samples;
}

}  // namespace

void AudioClip::Describe(TypeBuilder<AudioClip>& t) {
  t.Field("file", &AudioClip::file_, "The sound file (WAV or OGG), relative to the content folder");
}

void AudioClip::Clear() {
  SetShape(0, 0, 0, AudioSampleFormat::Int16);
  int16_.clear();
  float_.clear();
}

void AudioClip::SetShape(int channels, int sampleRate, int64_t frames, AudioSampleFormat format) {
  channels_ = channels;
  sampleRate_ = sampleRate;
  frames_ = sampleRate > 0 ? frames : 0;
  format_ = format;
  // frames * 1e9 overflows 64 bits only past 292 years of sound at 1 Hz.
  lengthNs_ = frames_ > 0 ? (frames_ * 1'000'000'000 + sampleRate / 2) / sampleRate : 0;
}

bool AudioClip::LoadFromMemory(std::span<const std::byte> bytes, std::string& error) {
  Clear();
  SoundFile file(bytes);
  if (!file.get()) {
    error = std::string("not a sound file libsndfile can read (") + sf_strerror(nullptr) + ")";
    return false;
  }
  const SF_INFO& info = file.info();
  if (info.channels < 1 || info.channels > 2) {
    error = "has " + std::to_string(info.channels) + " channels; a clip is mono or stereo";
    return false;
  }
  if (info.samplerate <= 0) {
    error = "has no sample rate";
    return false;
  }
  // Judged by the header, before anything is decoded.
  const uint64_t sampleBytes = DecodesToInt16(info.format) ? 2 : 4;
  if (info.frames < 0 ||
      static_cast<uint64_t>(info.frames) >
          kMaxDecodedBytes / (sampleBytes * static_cast<uint64_t>(info.channels))) {
    error = "is longer than a clip may be: its samples would take more than " +
            std::to_string(kMaxDecodedBytes >> 20) + " MiB";
    return false;
  }
  if (DecodesToInt16(info.format)) {
    int16_ = ReadAll<int16_t>(file, &sf_readf_short);
    SetShape(info.channels, info.samplerate, static_cast<int64_t>(int16_.size()) / info.channels,
             AudioSampleFormat::Int16);
  } else {
    float_ = ReadAll<float>(file, &sf_readf_float);
    SetShape(info.channels, info.samplerate, static_cast<int64_t>(float_.size()) / info.channels,
             AudioSampleFormat::Float32);
  }
  return true;
}

bool AudioClip::LoadFile(const std::filesystem::path& path, std::string& error) {
  Clear();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    error = "does not exist";
    return false;
  }
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "is not a file";
    return false;
  }
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxFileBytes) {
    error = "is larger than " + std::to_string(kMaxFileBytes >> 20) +
            " MiB, the most read of a sound file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return false;
  }
  // Read in pieces up to the cap: the file may have grown since its size was taken.
  std::vector<char> text;
  char piece[64 * 1024];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    if (text.size() + static_cast<size_t>(in.gcount()) > kMaxFileBytes) {
      error = "is larger than " + std::to_string(kMaxFileBytes >> 20) +
              " MiB, the most read of a sound file";
      return false;
    }
    text.insert(text.end(), piece, piece + in.gcount());
  }
  if (in.bad()) {
    error = "cannot be read";
    return false;
  }
  return LoadFromMemory(std::as_bytes(std::span<const char>(text)), error);
}

void AudioClip::SetSamples(std::vector<int16_t> interleaved, int channels, int sampleRate) {
  ENGINE_ASSERT(channels == 1 || channels == 2, "a clip is mono or stereo");
  Clear();
  int64_t frames = static_cast<int64_t>(interleaved.size()) / channels;
  int16_ = std::move(interleaved);
  int16_.resize(static_cast<size_t>(frames) * channels);
  SetShape(channels, sampleRate, frames, AudioSampleFormat::Int16);
}

void AudioClip::SetSamples(std::vector<float> interleaved, int channels, int sampleRate) {
  ENGINE_ASSERT(channels == 1 || channels == 2, "a clip is mono or stereo");
  Clear();
  int64_t frames = static_cast<int64_t>(interleaved.size()) / channels;
  float_ = std::move(interleaved);
  float_.resize(static_cast<size_t>(frames) * channels);
  SetShape(channels, sampleRate, frames, AudioSampleFormat::Float32);
}

void AudioClip::Validate(ContentReport& report) const {
  if (file_.empty() && !hasSamples())
    report.Error(name(), "AudioClip \"" + name() + "\" names no file (field \"file\")");
}

bool LoadAudioClipFile(AudioClip& clip, const std::filesystem::path& contentFolder,
                       ContentReport& report) {
  auto fail = [&](const std::string& why) {
    report.Error(clip.name(), "AudioClip \"" + clip.name() + "\": the sound file \"" + clip.file() +
                                  "\" " + why);
    return false;
  };
  std::filesystem::path relative = std::filesystem::path(clip.file()).lexically_normal();
  if (relative.is_absolute() || relative.has_root_name() ||
      (!relative.empty() && *relative.begin() == ".."))
    return fail("is not inside the content folder");
  std::string error;
  if (!clip.LoadFile(contentFolder / relative, error)) return fail(error);
  return true;
}

size_t LoadAudioClipFiles(const AssetDatabase& database, const std::filesystem::path& contentFolder,
                          ContentReport& report) {
  size_t decoded = 0;
  for (AudioClip* clip : database.FindAll<AudioClip>()) {
    if (clip->file().empty()) continue;  // Validate reports it
    if (LoadAudioClipFile(*clip, contentFolder, report)) ++decoded;
  }
  return decoded;
}

}  // namespace engine
