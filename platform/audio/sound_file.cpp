/*
 * Decodes sound files with libsndfile from a shared byte source, which is either an open file
 * descriptor or a block of memory. SoundFile hands libsndfile a set of callbacks that track their
 * own offset and fetch bytes through SoundBytes::ReadAt. Since that offset lives in each
 * SoundFile, several can decode the same SoundBytes independently. Check isOpen after
 * construction; a read failure during decoding shows up as a short read, with its reason in
 * ioError.
 */
#include "platform/audio/sound_file.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

// Takes over the descriptor, which the destructor closes. The size given here caps later reads,
// even if the file grows.
std::shared_ptr<const SoundBytes> SoundBytes::OfFile(int fd, uint64_t size) {
  std::shared_ptr<SoundBytes> bytes(new SoundBytes);
  bytes->fd_ = fd;
  bytes->size_ = size;
  return bytes;
}

// Keeps only a view of the memory, so the caller's bytes must outlive this object.
std::shared_ptr<const SoundBytes> SoundBytes::OfMemory(std::span<const std::byte> memory) {
  std::shared_ptr<SoundBytes> bytes(new SoundBytes);
  bytes->memory_ = memory;
  bytes->size_ = memory.size();
  return bytes;
}

SoundBytes::~SoundBytes() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns the bytes read, 0 at or past the end, or -1 with errorNumber set. The count is cut to
// what remains: with size 100, offset 90 and count 20, it reads 10. pread leaves the descriptor's
// own position alone, so readers sharing it do not disturb each other.
int64_t SoundBytes::ReadAt(uint64_t offset, void* out, uint64_t count, int& errorNumber) const {
  if (offset >= size_) return 0;
  count = std::min(count, size_ - offset);
  if (fd_ < 0) {
    std::memcpy(out, memory_.data() + offset, count);
    return static_cast<int64_t>(count);
  }
  uint64_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd_, static_cast<char*>(out) + done, count - done,
                        static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      errorNumber = errno;
      return -1;
    }
    if (n == 0) break;  // the file is shorter now than when it was opened
    done += static_cast<uint64_t>(n);
  }
  return static_cast<int64_t>(done);
}

// libsndfile reads through these callbacks, each SoundFile at its own offset.
struct SoundFile::Impl {
  const SoundBytes* bytes = nullptr;
  sf_count_t offset = 0;
  int errorNumber = 0;
  // Zeroed because libsndfile expects format to be 0 when it opens a file for reading.
  SF_INFO info{};
  SNDFILE* file = nullptr;
  std::string openError;

  static Impl& Of(void* user) { return *static_cast<Impl*>(user); }
  static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).bytes->size()); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    Impl& f = Of(user);
    sf_count_t base = whence == SEEK_CUR ? f.offset : whence == SEEK_END ? Length(user) : 0;
    sf_count_t target = base + offset;
    if (target < 0 || target > Length(user)) return -1;
    f.offset = target;
    return f.offset;
  }
  static sf_count_t Read(void* out, sf_count_t count, void* user) {
    Impl& f = Of(user);
    if (count <= 0) return 0;
    int64_t n = f.bytes->ReadAt(static_cast<uint64_t>(f.offset), out, static_cast<uint64_t>(count),
                                f.errorNumber);
    // A failed read looks like the end of the data to libsndfile; errorNumber keeps the cause for
    // ioError.
    if (n <= 0) return 0;
    f.offset += n;
    return n;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* user) { return Of(user).offset; }
};

SoundFile::SoundFile(std::shared_ptr<const SoundBytes> bytes)
    : bytes_(std::move(bytes)), impl_(std::make_unique<Impl>()) {
  impl_->bytes = bytes_.get();
  SF_VIRTUAL_IO io{&Impl::Length, &Impl::Seek, &Impl::Read, &Impl::Write, &Impl::Tell};
  impl_->file = sf_open_virtual(&io, SFM_READ, &impl_->info, impl_.get());
  // With a null handle, sf_strerror reports the latest failed open, so the text is copied at once
  // before another open replaces it.
  if (!impl_->file) impl_->openError = sf_strerror(nullptr);
}

SoundFile::~SoundFile() {
  // Closed in the destructor body, while impl_ and bytes_, which the callbacks use, still exist.
  if (impl_->file) sf_close(impl_->file);
}

bool SoundFile::isOpen() const {
  return impl_->file != nullptr;
}

std::string SoundFile::openError() const {
  return impl_->openError;
}

int SoundFile::channels() const {
  return impl_->info.channels;
}

int SoundFile::sampleRate() const {
  return impl_->info.samplerate;
}

int64_t SoundFile::frames() const {
  return impl_->info.frames;
}

int SoundFile::majorFormat() const {
  return impl_->info.format & SF_FORMAT_TYPEMASK;
}

// Formats of at most 16 bits decode to 16-bit integers; finer ones (24- and
// 32-bit, float, Vorbis and other lossy codecs) to floats, losing nothing.
bool SoundFile::decodesToInt16() const {
  switch (impl_->info.format & SF_FORMAT_SUBMASK) {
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

// Counts frames, not samples: 1024 stereo frames need room for 2048 values in out.
int64_t SoundFile::Read(int16_t* out, int64_t frames) {
  if (!impl_->file || frames <= 0) return 0;
  sf_count_t n = sf_readf_short(impl_->file, out, frames);
  return n > 0 ? n : 0;
}

int64_t SoundFile::Read(float* out, int64_t frames) {
  if (!impl_->file || frames <= 0) return 0;
  sf_count_t n = sf_readf_float(impl_->file, out, frames);
  return n > 0 ? n : 0;
}

bool SoundFile::Seek(int64_t frame) {
  return impl_->file && sf_seek(impl_->file, frame, SEEK_SET) == frame;
}

// Nothing resets the error number, so an error stays reported after later reads succeed.
std::string SoundFile::ioError() const {
  return impl_->errorNumber ? std::strerror(impl_->errorNumber) : std::string();
}

}  // namespace engine
