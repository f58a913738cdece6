// Tween: a small handle (slot index + generation) to one tween of a
// TweenEngine, with the fluent settings.
//
// Settings apply when the tween starts, after its delay; set them in the same
// frame the tween is made. A stale handle (the tween was killed, or finished
// and auto-killed) is detected and every call on it does nothing. A handle
// must not outlive its engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/time/ease.h"

namespace engine {

class TweenEngine;

enum class LoopType : uint8_t {
  Restart,      // every loop runs from the start value to the end value
  Yoyo,         // odd loops run back from the end value to the start value
  Incremental,  // each loop starts where the previous one ended
};

class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  // A standard curve name ("OutBack"); an unknown name logs a warning and
  // keeps the current ease.
  Tween& SetEase(std::string_view name);
  Tween& SetDelay(float seconds);
  // loops: -1 = infinite; 0 counts as 1.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Relative: the end value is the start value plus the given one.
  Tween& SetRelative(bool relative = true);
  // Auto-kill (default on): a finished tween is removed. Without it a
  // finished tween stays and can be restarted, rewound or completed again.
  Tween& SetAutoKill(bool autoKill);
  Tween& OnComplete(std::function<void()> callback);

  // Removes the tween. With complete: first jumps to the end value and fires
  // the completion callback (unless it already completed).
  void Kill(bool complete = false);
  // Jumps to the end value (for infinite loops: the end of the current loop)
  // and fires the completion callback; auto-kill then applies.
  void Complete();
  // Plays again from the captured start value, delay included. False (and
  // nothing done) when the tween is gone: killed, finished and auto-killed,
  // or its target destroyed.
  bool Restart();
  // Puts the start value back and pauses.
  void Rewind();
  void Play();
  void Pause();

  // True while the tween exists and its target lives.
  bool IsActive() const;
  // Active, not paused and not finished (the delay counts as playing).
  bool IsPlaying() const;
  bool IsComplete() const;

  friend bool operator==(const Tween&, const Tween&) = default;

 private:
  friend class TweenEngine;
  Tween(TweenEngine* engine, uint32_t index, uint32_t generation)
      : engine_(engine), index_(index), generation_(generation) {}

  TweenEngine* engine_ = nullptr;
  uint32_t index_ = 0;  // slot + 1; zero is none
  uint32_t generation_ = 0;
};

}  // namespace engine
