// SoundBytes and SoundFile: the decoder under audio clips. SoundBytes are
// the bytes of one sound file, either a file held open and read with pread
// (each reader at its own place) or bytes that live as long as the program
// (the content built into it). A SoundFile decodes them through libsndfile:
// its header (channels, rate, frames) once opened, then frames from where it
// stands, as 16-bit integers or floats. A clip decoded whole uses one
// SoundFile and drops it; every voice that plays a streamed clip has a
// SoundFile of its own. A SoundFile is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class SoundBytes {
 public:
  // Takes the open descriptor `fd` of a regular file of `size` bytes; bytes
  // past `size` (the file grew) are never read.
  static std::shared_ptr<const SoundBytes> OfFile(int fd, uint64_t size);
  // `bytes` must outlive every user of the result.
  static std::shared_ptr<const SoundBytes> OfMemory(std::span<const std::byte> bytes);
  ~SoundBytes();
  SoundBytes(const SoundBytes&) = delete;
  SoundBytes& operator=(const SoundBytes&) = delete;

  uint64_t size() const { return size_; }
  // Copies up to `count` bytes at `offset` into `out`: the number copied (0
  // at the end, fewer when a file was cut short since), or -1 on a read
  // error with `errorNumber` set.
  int64_t ReadAt(uint64_t offset, void* out, uint64_t count, int& errorNumber) const;

 private:
  SoundBytes() = default;
  int fd_ = -1;
  std::span<const std::byte> memory_;
  uint64_t size_ = 0;
};

class SoundFile {
 public:
  explicit SoundFile(std::shared_ptr<const SoundBytes> bytes);
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  // False when libsndfile could not read the header; openError() says why.
  bool isOpen() const;
  std::string openError() const;

  int channels() const;
  int sampleRate() const;
  // As the header (or, for a file cut short, libsndfile) gives them.
  int64_t frames() const;
  // libsndfile's major format (SF_FORMAT_WAV, ...) and whether the encoding
  // is 16 bits or coarser, so that 16-bit integers lose nothing.
  int majorFormat() const;
  bool decodesToInt16() const;
  const SoundBytes& bytes() const { return *bytes_; }

  // Decodes up to `frames` interleaved frames from the current place and
  // moves past them: the number decoded, fewer at the end of the data or on
  // a read error (ioError() then says which).
  int64_t Read(int16_t* out, int64_t frames);
  int64_t Read(float* out, int64_t frames);
  // Moves to `frame`; false when the decoder cannot get there.
  bool Seek(int64_t frame);
  // The system's error text of the last failed read of the bytes; empty
  // when every read so far succeeded.
  std::string ioError() const;

 private:
  struct Impl;
  std::shared_ptr<const SoundBytes> bytes_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
