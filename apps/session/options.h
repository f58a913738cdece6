// The runner's command line.
//
//   runner [--headless] [--frames N] [--content DIR]... [--no-shipped-content]
//          [--data-dir DIR] [--seed N]
//          [--trace] [--set NAME=VALUE]... [--pause-at-frame N] [--resume-at-frame M]
//          [--tap-at-frame N X Y]... [--press-at-frame N X Y [FINGER]]...
//          [--move-at-frame N X Y [FINGER]]... [--release-at-frame N [FINGER]]...
//          [--key-at-frame N KEY]... [--key-up-at-frame N KEY]...
//          [--window-size SIZE] [--safe-area L,T,R,B] [--screenshot FILE] [--realtime]
//          [--autoplay] [--levels N] [--record FILE | --replay FILE] [--watch]
//   runner --check DIR    checks DIR as a whole content set
//   runner --check [--content DIR]... [--no-shipped-content]
//                         checks the layered set those options would play
//   runner --types        lists every authorable type with its fields
//   runner --schema [FILE] writes the content files' JSON Schema (standard output
//                          when no FILE follows)
//   runner --version | --help
//
// Content comes in layers: the shipped content first (unless
// --no-shipped-content), then each --content folder in the order given; a
// later layer adds to the earlier ones (see content_loader.h).
// Options take their values as separate words or after '=' (--frames=3); a
// value that starts with "--" is refused (it is an option given too soon).
// Frames count from 1. Tap and gesture coordinates are pixels of a 1080 x
// 1920 screen, origin at the top left; fingers are numbered from 0. Keys
// play as on the keyboard: held from --key-at-frame to --key-up-at-frame (or
// for one frame). --window-size opens the window at that size; --safe-area says that
// so much of its left, top, right and bottom edges a notch or a bar covers (window
// coordinates), in place of what the platform says. --screenshot writes a PNG of
// the last frame and needs a window, so it is refused with --headless. --autoplay lets the built-in
// player play (through the same pointer path); --levels N ends the run once N levels have ended
// (completed or failed; with --autoplay, after it has pressed the result screen's button, so a
// completed level is saved).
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

#include "apps/tools/content_set.h"

namespace runner {

struct Tap {
  uint64_t frame;
  float x, y;
};

// A finger put down, moved or lifted at a frame (the position is unused for
// a lift).
struct Gesture {
  enum class Kind { Press, Move, Release };
  uint64_t frame;
  Kind kind;
  float x = 0, y = 0;
  int finger = 0;
};

// A key going down (or, with `up`, up) at a frame. Escape is back, a press
// of its own; the others are held from their --key-at-frame to their
// --key-up-at-frame, or to the next frame when none follows.
struct KeyPress {
  enum class Key { Escape, Space, Enter, Up, Down, Left, Right, W, A, S, D };
  uint64_t frame;
  Key key;
  bool up = false;
};
// The command line's name of a key ("escape", "space", "left", "a", ...).
const char* KeyName(KeyPress::Key key);

struct Options {
  bool headless = false;
  std::optional<uint64_t> frames;
  std::vector<std::string> contentDirs;  // layered over the shipped content
  bool noShippedContent = false;
  bool check = false;                   // --check, with or without a folder
  std::optional<std::string> checkDir;  // --check DIR
  std::optional<std::string> dataDir;
  std::optional<uint64_t> seed;
  bool trace = false;
  std::vector<std::pair<std::string, std::string>> sets;
  std::optional<std::string> language;  // --lang CODE
  std::optional<uint64_t> pauseAtFrame;
  std::optional<uint64_t> resumeAtFrame;
  std::vector<Tap> taps;
  std::vector<Gesture> gestures;
  std::vector<KeyPress> keys;  // in frame order once parsed
  std::optional<std::pair<int, int>> windowSize;
  struct Insets {
    int left, top, right, bottom;
  };
  std::optional<Insets> safeArea;  // window coordinates
  std::optional<std::string> screenshot;
  bool autoplay = false;
  std::optional<uint64_t> levels;
  std::optional<std::string> record;
  std::optional<std::string> replay;
  bool watch = false;
  bool help = false;
  bool version = false;
  bool listTypes = false;
  bool writeSchema = false;
  std::optional<std::string> schemaFile;  // standard output when absent
  bool realtime = false;                  // pace headless frames to real time

  ContentSources sources() const { return {contentDirs, !noShippedContent}; }
};

// Parses argv; on a bad command line returns nothing and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
// The usage lines and one line per option.
std::string Usage();
// The project's version ("0.1.0").
const char* Version();

}  // namespace runner
