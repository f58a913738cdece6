// The runner's command line.
//
//   runner [--headless] [--frames N] [--content DIR] [--data-dir DIR] [--seed N]
//          [--trace] [--set NAME=VALUE]... [--pause-at-frame N] [--resume-at-frame M]
//          [--tap-at-frame N X Y]... [--key-at-frame N KEY]... [--screenshot FILE]
//          [--autoplay] [--levels N]
//   runner --check DIR
//   runner --types        lists every authorable type with its fields
//   runner --schema [FILE] writes the content files' JSON Schema (standard output
//                          when no FILE follows)
//   runner --version | --help
//
// Frames count from 1. Tap coordinates are pixels of a 1080 x 1920 screen,
// origin at the top left. --screenshot writes a PNG of the last frame and
// needs a window, so it is refused with --headless. --autoplay lets the
// built-in player play (through the same pointer path); --levels N ends the
// run once N levels have ended (completed or failed; with --autoplay, after
// it has pressed the result screen's button, so a completed level is saved).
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

// A key pressed at a frame; escape is the only key the game hears (back).
struct KeyPress {
  enum class Key { Escape };
  uint64_t frame;
  Key key;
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
  std::vector<KeyPress> keys;
  std::optional<std::string> screenshot;
  bool autoplay = false;
  std::optional<uint64_t> levels;
  bool help = false;
  bool version = false;
  bool listTypes = false;
  bool writeSchema = false;
  std::optional<std::string> schemaFile;  // standard output when absent
};

// Parses argv; on a bad command line returns nothing and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
// The usage lines and one line per option.
std::string Usage();
// The project's version ("0.1.0").
const char* Version();

}  // namespace runner
