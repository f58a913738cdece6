/*
 * Wraps the engine's audio source so that calls can be nested, the innermost taking effect first.
 * PlayAudioSource adds a trace line after it has started the sound.
 */
#include "framework/audio/audio_source_extensions.h"

#include <charconv>
#include <string>

#include "platform/core/trace.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::Audio {
namespace {

// The shortest text that reads back as the same float.
std::string Number(float v) {
  // Without a precision, to_chars writes the shortest exact form, so 0.8f becomes "0.8". That fits
  // easily in 32 characters. It adds no terminator, so the end pointer sets the string's length.
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

}  // namespace

engine::AudioSource& Extensions::SetVolume(engine::AudioSource& source, float volume) {
  source.SetVolume(volume);
  return source;
}

engine::AudioSource& Extensions::SetPitch(engine::AudioSource& source, float pitch) {
  source.SetPitch(pitch);
  return source;
}

engine::AudioSource& Extensions::SetLoop(engine::AudioSource& source, bool loop) {
  source.SetLoop(loop);
  return source;
}

engine::AudioSource& Extensions::PlayAudioSource(engine::AudioSource& source) {
  source.Play();
  // The text is built only while tracing is on, and its values are read back from the source.
  if (engine::Trace::enabled()) {
    const engine::AudioClip* clip = source.clip();
    engine::Trace::Write("sound " + (clip ? clip->name() : std::string("(no clip)")) + " on " +
                         source.entity().name() + " volume " + Number(source.volume()) + " pitch " +
                         Number(source.pitch()));
  }
  return source;
}

}  // namespace MIRN::Systems::Audio
