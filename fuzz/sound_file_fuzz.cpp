// Sound files on any bytes, as clips load and play them: decoded whole, and
// as a clip built into the program, which streams when its header makes it
// long. A streamed clip is then decoded piece by piece from its start, as a
// voice does, and looped once. Nothing may crash; the same bytes that loaded
// as a streamed clip must open as its stream, and no piece may be longer
// than was asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace {

// Enough frames to cross many pieces and a loop, few enough to stay fast.
constexpr int64_t kMostFramesDecoded = 1 << 18;
constexpr int64_t kPiece = 4096;

template <class Sample>
void DecodeAsAVoiceDoes(engine::SoundFile& stream, const engine::AudioClip& clip) {
  std::vector<Sample> piece(static_cast<size_t>(kPiece) * clip.channels());
  int64_t decoded = 0, at = 0;
  bool looped = false;
  while (decoded < kMostFramesDecoded) {
    if (at >= clip.frames()) {
      if (looped || !stream.Seek(0)) return;
      looped = true;
      at = 0;
    }
    const int64_t want = std::min(kPiece, clip.frames() - at);
    const int64_t got = stream.Read(piece.data(), want);
    if (got < 0 || got > want) std::abort();
    if (got == 0) return;  // a read failure: the device goes silent
    at += got;
    decoded += got;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = std::as_bytes(std::span<const std::uint8_t>(data, size));
  std::string error;
  engine::AudioClip whole;
  whole.LoadFromMemory(bytes, error);

  engine::AudioClip clip;
  if (!clip.LoadEmbedded(bytes, error) || !clip.streamed()) return 0;
  if (clip.frames() <= 0 || clip.channels() < 1 || clip.channels() > 2) std::abort();
  auto stream = clip.OpenStream(error);
  if (!stream) std::abort();  // the very bytes that loaded
  if (clip.sampleFormat() == engine::AudioSampleFormat::Int16)
    DecodeAsAVoiceDoes<std::int16_t>(*stream, clip);
  else
    DecodeAsAVoiceDoes<float>(*stream, clip);
  return 0;
}
