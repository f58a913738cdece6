/*
 * Turns argv into an Options value or a single error message. ParseOptions walks the arguments
 * once, left to right, and the first bad one ends the parse. Rules between flags are checked after
 * the walk, so they hold whatever order the flags came in. A repeated flag with one value keeps
 * the last, while --set and --tap-at-frame add an entry each time.
 */
#include "apps/runner/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace runner {
namespace {

// The whole text must be used up: "12x" stops at the x and is refused. from_chars also refuses a
// sign, leading spaces and values too large for 64 bits.
bool ParseU64(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

bool ParseFloat(std::string_view text, float& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars accepts "inf" and "nan", so the finite check is needed to keep them out of tap
  // positions.
  return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

const char* Usage() {
  return "usage: runner [--headless] [--frames N] [--content DIR] [--data-dir DIR] [--seed N]\n"
         "              [--trace] [--set NAME=VALUE]... [--pause-at-frame N]\n"
         "              [--resume-at-frame M] [--tap-at-frame N X Y]... [--screenshot FILE]\n"
         "              [--autoplay] [--levels N] [--record FILE | --replay FILE]\n"
         "              [--watch]   (with --content DIR: reload DIR when a file of it changes)\n"
         "       runner --check DIR\n"
         "       runner --types\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  auto need = [&](int& i, int count, std::string_view flag) {
    // The last value sits at i + count, which must stay below argc. With argc 3, a flag at index 1
    // may take one value, but a flag at index 2 has none left.
    if (i + count >= argc) {
      error = std::string(flag) + " needs " + std::to_string(count) +
              (count == 1 ? " value" : " values");
      return false;
    }
    return true;
  };
  auto number = [&](std::string_view flag, std::string_view text, uint64_t& out) {
    if (ParseU64(text, out)) return true;
    error = std::string(flag) + " expects a whole number, got \"" + std::string(text) + "\"";
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    uint64_t n = 0;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--watch") {
      o.watch = true;
    } else if (a == "--types") {
      o.listTypes = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frames" || a == "--seed" || a == "--pause-at-frame" ||
               a == "--resume-at-frame" || a == "--levels") {
      // need must come first, since it is what makes reading argv[i + 1] valid.
      if (!need(i, 1, a) || !number(a, argv[i + 1], n)) return std::nullopt;
      ++i;
      if (a == "--frames") o.frames = n;
      if (a == "--levels") {
        // Only --levels refuses 0; the other numeric flags take it here.
        if (n == 0) {
          error = "--levels expects at least 1";
          return std::nullopt;
        }
        o.levels = n;
      }
      if (a == "--seed") o.seed = n;
      if (a == "--pause-at-frame") o.pauseAtFrame = n;
      if (a == "--resume-at-frame") o.resumeAtFrame = n;
    } else if (a == "--content" || a == "--check" || a == "--data-dir" || a == "--screenshot" ||
               a == "--record" || a == "--replay") {
      if (!need(i, 1, a)) return std::nullopt;
      // The next argument is taken as it stands, even if it begins with dashes, so "--content
      // --trace" names a folder called "--trace".
      std::string v = argv[++i];
      if (v.empty()) {
        error = std::string(a) + " needs a non-empty value";
        return std::nullopt;
      }
      if (a == "--content") o.contentDir = v;
      if (a == "--check") o.checkDir = v;
      if (a == "--data-dir") o.dataDir = v;
      if (a == "--screenshot") o.screenshot = v;
      if (a == "--record") o.record = v;
      if (a == "--replay") o.replay = v;
    } else if (a == "--set") {
      if (!need(i, 1, a)) return std::nullopt;
      std::string v = argv[++i];
      size_t eq = v.find('=');
      // The split is at the first equals sign, so "A=b=c" sets A to "b=c" and "A=" sets it to an
      // empty text. A missing name, as in "=b", is refused.
      if (eq == std::string::npos || eq == 0) {
        error = "--set expects NAME=VALUE, got \"" + v + "\"";
        return std::nullopt;
      }
      o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (a == "--tap-at-frame") {
      if (!need(i, 3, a) || !number(a, argv[i + 1], n)) return std::nullopt;
      Tap tap{n, 0, 0};
      if (!ParseFloat(argv[i + 2], tap.x) || !ParseFloat(argv[i + 3], tap.y)) {
        error = "--tap-at-frame expects N X Y with X and Y in pixels";
        return std::nullopt;
      }
      // The index moves on only after all three values have parsed; the loop's own increment then
      // steps to the next flag.
      i += 3;
      o.taps.push_back(tap);
    } else {
      error = "unknown option \"" + std::string(a) + "\"";
      return std::nullopt;
    }
  }
  if (o.resumeAtFrame && !o.pauseAtFrame) {
    error = "--resume-at-frame needs --pause-at-frame";
    return std::nullopt;
  }
  // Equal frames are refused as well: with a pause at 10, the earliest resume is 11.
  if (o.resumeAtFrame && o.pauseAtFrame && *o.resumeAtFrame <= *o.pauseAtFrame) {
    error = "--resume-at-frame must come after --pause-at-frame";
    return std::nullopt;
  }
  if (o.screenshot && o.headless) {
    error = "--screenshot needs a window; it cannot be used with --headless";
    return std::nullopt;
  }
  if (o.record && o.replay) {
    error = "--record and --replay cannot be used together";
    return std::nullopt;
  }
  // seed is an optional, so this tests whether --seed was given, and "--seed 0" conflicts with
  // --replay too.
  if (o.replay && (o.seed || o.autoplay || !o.taps.empty())) {
    error =
        "--replay plays the recorded seed and pointer input; it takes no --seed, --autoplay "
        "or --tap-at-frame";
    return std::nullopt;
  }
  if (o.watch && !o.contentDir) {
    error = "--watch reloads a --content folder when it changes; name one with --content DIR";
    return std::nullopt;
  }
  if (o.watch && (o.record || o.replay)) {
    error = "--watch cannot be used with --record or --replay: a reload is not part of a recording";
    return std::nullopt;
  }
  return o;
}

}  // namespace runner
