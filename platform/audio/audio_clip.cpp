#include "platform/audio/audio_clip.h"

#include "platform/core/reflection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/audio/sound_file.h"

namespace engine {
namespace {

// Reads every frame; a file whose header promises more frames than it holds
// ends where its data ends.
template <class Sample>
std::vector<Sample> ReadAll(SoundFile& file) {
  std::vector<Sample> samples(static_cast<size_t>(file.frames()) * file.channels());
  int64_t got = 0;
  while (got < file.frames()) {
    int64_t n = file.Read(samples.data() + got * file.channels(), file.frames() - got);
    if (n <= 0) break;
    got += n;
  }
  samples.resize(static_cast<size_t>(got) * file.channels());
  return samples;
}

std::string Seconds(int64_t frames, int sampleRate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s",
                static_cast<double>(frames) / static_cast<double>(sampleRate));
  return text;
}

uint32_t Little32(const unsigned char* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The frames a RIFF WAVE file's data chunk says it holds, or -1 when that
// cannot be told (not RIFF, no data chunk found, a size left open by a
// recorder that never came back to write it). libsndfile quietly plays a
// file cut short to where it ends, which a header alone cannot show.
int64_t DeclaredWaveFrames(const SoundBytes& bytes) {
  unsigned char header[12];
  int errorNumber = 0;
  if (bytes.ReadAt(0, header, 12, errorNumber) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0)
    return -1;
  uint64_t offset = 12;
  uint32_t blockAlign = 0;
  // Chunks before the samples are few (format, facts, lists); a file of
  // thousands is not worth walking.
  for (int chunk = 0; chunk < 1000; ++chunk) {
    unsigned char head[8];
    if (bytes.ReadAt(offset, head, 8, errorNumber) != 8) return -1;
    const uint32_t size = Little32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
      unsigned char format[16];
      if (bytes.ReadAt(offset + 8, format, 16, errorNumber) != 16) return -1;
      blockAlign = format[12] | (uint32_t{format[13]} << 8);
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (blockAlign == 0 || size == 0 || size == 0xffffffffu) return -1;
      return size / blockAlign;
    }
    offset += 8 + uint64_t{size} + (size & 1);
  }
  return -1;
}

// Opens a sound file for reading, refusing what is not a regular file (not
// blocking, so that a pipe or device named as a sound is refused rather than
// waited on) and what is above the streamed file's bound.
std::shared_ptr<const SoundBytes> OpenFile(const std::filesystem::path& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno == ENOENT || errno == ENOTDIR
                ? std::string("does not exist")
                : std::string("cannot be opened (") + std::strerror(errno) + ")";
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    error = "is not a file";
    return nullptr;
  }
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  if (size > AudioClip::kMaxStreamedFileBytes) {
    ::close(fd);
    error = "is larger than " + std::to_string(AudioClip::kMaxStreamedFileBytes >> 30) +
            " GiB, the most streamed of a sound file";
    return nullptr;
  }
  return SoundBytes::OfFile(fd, size);
}

}  // namespace

void AudioClip::Describe(TypeBuilder<AudioClip>& t) {
  t.Field("file", &AudioClip::file_,
          "The sound file (WAV or OGG), relative to the content folder; a clip longer than 20 s "
          "is streamed from it");
}

void AudioClip::Clear() {
  SetShape(0, 0, 0, AudioSampleFormat::Int16);
  int16_.clear();
  float_.clear();
  streamBytes_.reset();
  streamPath_.clear();
}

void AudioClip::SetShape(int channels, int sampleRate, int64_t frames, AudioSampleFormat format) {
  channels_ = channels;
  sampleRate_ = sampleRate;
  frames_ = sampleRate > 0 ? frames : 0;
  format_ = format;
  // Whole seconds and the rest apart, so that no length a clip may have
  // overflows on its way to nanoseconds.
  lengthNs_ = frames_ > 0 ? frames_ / sampleRate * 1'000'000'000 +
                                (frames_ % sampleRate * 1'000'000'000 + sampleRate / 2) / sampleRate
                          : 0;
}

bool AudioClip::Load(std::shared_ptr<const SoundBytes> bytes, bool mayStream, std::string& error,
                     const std::filesystem::path* path) {
  Clear();
  const std::string wholeCap = "is larger than " + std::to_string(kMaxFileBytes >> 20) +
                               " MiB, the most read of a sound file (only a clip longer than " +
                               std::to_string(kStreamAboveSeconds) + " s, which is streamed, " +
                               "may be larger)";
  SoundFile file(bytes);
  if (!file.isOpen()) {
    error = mayStream && bytes->size() > kMaxFileBytes
                ? wholeCap
                : "not a sound file libsndfile can read (" + file.openError() + ")";
    return false;
  }
  if (file.channels() < 1 || file.channels() > 2) {
    error = "has " + std::to_string(file.channels()) + " channels; a clip is mono or stereo";
    return false;
  }
  if (file.sampleRate() <= 0) {
    error = "has no sample rate";
    return false;
  }
  // Judged by the header, before anything is decoded.
  if (mayStream && file.frames() > kStreamAboveSeconds * file.sampleRate())
    return PrepareStream(file, std::move(bytes), error, path);
  if (mayStream && bytes->size() > kMaxFileBytes) {
    error = wholeCap;
    return false;
  }
  const uint64_t sampleBytes = file.decodesToInt16() ? 2 : 4;
  if (file.frames() < 0 ||
      static_cast<uint64_t>(file.frames()) >
          kMaxDecodedBytes / (sampleBytes * static_cast<uint64_t>(file.channels()))) {
    error = "is longer than a clip may be: its samples would take more than " +
            std::to_string(kMaxDecodedBytes >> 20) + " MiB";
    return false;
  }
  if (file.decodesToInt16()) {
    int16_ = ReadAll<int16_t>(file);
    SetShape(file.channels(), file.sampleRate(),
             static_cast<int64_t>(int16_.size()) / file.channels(), AudioSampleFormat::Int16);
  } else {
    float_ = ReadAll<float>(file);
    SetShape(file.channels(), file.sampleRate(),
             static_cast<int64_t>(float_.size()) / file.channels(), AudioSampleFormat::Float32);
  }
  return true;
}

bool AudioClip::PrepareStream(SoundFile& file, std::shared_ptr<const SoundBytes> bytes,
                              std::string& error, const std::filesystem::path* path) {
  const int64_t frames = file.frames();
  const int rate = file.sampleRate();
  if (frames / rate >= kMaxStreamedSeconds) {
    error = "is longer than " + std::to_string(kMaxStreamedSeconds / 3600) +
            " hours, the most a streamed clip may last";
    return false;
  }
  if (const int64_t declared = DeclaredWaveFrames(*bytes); declared > frames) {
    error = "is cut short: its header promises " + Seconds(declared, rate) +
            " of sound, the file holds " + Seconds(frames, rate);
    return false;
  }
  // A header of other formats may also promise more than there is: the last
  // frame must decode.
  float last[2];
  if (!file.Seek(frames - 1) || file.Read(last, 1) != 1) {
    const std::string why = file.ioError();
    error = "is cut short or damaged: its last frame, at " + Seconds(frames, rate) +
            ", cannot be read" + (why.empty() ? std::string() : " (" + why + ")");
    return false;
  }
  SetShape(file.channels(), rate, frames,
           file.decodesToInt16() ? AudioSampleFormat::Int16 : AudioSampleFormat::Float32);
  // A file is opened again by each voice that plays it, so that the open
  // files are as many as the voices streaming, however many clips there are.
  if (path)
    streamPath_ = *path;
  else
    streamBytes_ = std::move(bytes);
  return true;
}

std::unique_ptr<SoundFile> AudioClip::OpenStream(std::string& error) const {
  if (!streamed()) {
    error = "is not streamed";
    return nullptr;
  }
  std::shared_ptr<const SoundBytes> bytes =
      streamBytes_ ? streamBytes_ : OpenFile(streamPath_, error);
  if (!bytes) return nullptr;
  auto file = std::make_unique<SoundFile>(std::move(bytes));
  if (!file->isOpen()) {
    error = "no longer reads as a sound file (" + file->openError() + ")";
    return nullptr;
  }
  const AudioSampleFormat format =
      file->decodesToInt16() ? AudioSampleFormat::Int16 : AudioSampleFormat::Float32;
  if (file->channels() != channels_ || file->sampleRate() != sampleRate_ || format != format_ ||
      file->frames() < frames_) {
    error = "has changed since it was loaded";
    return nullptr;
  }
  return file;
}

bool AudioClip::LoadFromMemory(std::span<const std::byte> bytes, std::string& error) {
  return Load(SoundBytes::OfMemory(bytes), false, error);
}

bool AudioClip::LoadEmbedded(std::span<const std::byte> bytes, std::string& error) {
  return Load(SoundBytes::OfMemory(bytes), true, error);
}

bool AudioClip::LoadFile(const std::filesystem::path& path, std::string& error) {
  Clear();
  std::shared_ptr<const SoundBytes> bytes = OpenFile(path, error);
  return bytes && Load(std::move(bytes), true, error, &path);
}

void AudioClip::SetSamples(std::vector<int16_t> interleaved, int channels, int sampleRate) {
  ENGINE_ASSERT(channels == 1 || channels == 2, "a clip is mono or stereo");
  Clear();
  int64_t frames = static_cast<int64_t>(interleaved.size()) / channels;
  int16_ = std::move(interleaved);
  // Drops an incomplete last frame: 5 values in stereo make 2 frames, so 4 values stay.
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
  // Samples set by code need no file. A named file is not opened here; that happens when the clip
  // is loaded.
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
  // Normalising first folds inner "..": "sounds/../hit.wav" becomes "hit.wav" and passes, while
  // "sounds/../../hit.wav" becomes "../hit.wav" and is refused.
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
