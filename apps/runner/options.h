// The runner's command line.
//
//   runner [--headless] [--frames N] [--content DIR] [--data-dir DIR] [--seed N]
//          [--trace] [--set NAME=VALUE]... [--pause-at-frame N] [--resume-at-frame M]
//          [--tap-at-frame N X Y]... [--screenshot FILE] [--autoplay] [--levels N]
//          [--record FILE | --replay FILE] [--watch]
//   runner --check DIR
//   runner --types        lists every authorable type with its fields
//
// Frames count from 1. Tap coordinates are pixels of a 1080 x 1920 screen,
// origin at the top left. --screenshot writes a PNG of the last frame and
// needs a window, so it is refused with --headless. --autoplay lets the
// built-in player play (through the same pointer path); --levels N ends the
// run once N levels have ended (completed or failed; with --autoplay, after
// it has pressed the result screen's button, so a completed level is saved).
// --record FILE writes the seed and every pointer input with its frame;
// --replay FILE plays such a file back (with its seed, to its last frame),
// so it takes no --seed, --autoplay or --tap-at-frame. --watch reloads the
// --content folder when one of its files changes, so it needs --content; a
// run that watches cannot be recorded or replayed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runner {

struct Tap {
  uint64_t frame;
  float x, y;
};

struct Options {
  bool headless = false;
  std::optional<uint64_t> frames;
  std::optional<std::string> contentDir;
  std::optional<std::string> checkDir;
  std::optional<std::string> dataDir;
  std::optional<uint64_t> seed;
  bool trace = false;
  std::vector<std::pair<std::string, std::string>> sets;
  std::optional<uint64_t> pauseAtFrame;
  std::optional<uint64_t> resumeAtFrame;
  std::vector<Tap> taps;
  std::optional<std::string> screenshot;
  bool autoplay = false;
  std::optional<uint64_t> levels;
  std::optional<std::string> record;
  std::optional<std::string> replay;
  bool watch = false;
  bool help = false;
  bool listTypes = false;
};

// Parses argv; on a bad command line returns nothing and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* Usage();

}  // namespace runner
