#include "apps/session/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace runner {
namespace {

bool ParseU64(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

bool ParseFloat(std::string_view text, float& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

// One line per option: what --help prints and the README's table repeats
// (a test compares the two). Keep the flags in the order of the README.
namespace {
struct OptionHelp {
  const char* flag;
  const char* text;
};
constexpr OptionHelp kOptionHelp[] = {
    {"--headless",
     "no window; frames run on the hand-driven clock at 60 frames per second, as fast as they can"},
    {"--realtime", "pace headless frames to real time, as a window's are"},
    {"--frames N", "stop after N frames"},
    {"--content DIR",
     "add the content folder DIR as a layer over the shipped content (repeatable)"},
    {"--no-shipped-content", "play only the --content layers, without the shipped content"},
    {"--check [DIR]", "check DIR (or the layered content) and exit 0 (good) or 2 (errors)"},
    {"--types", "list every type content files may name, with its fields and operations"},
    {"--schema [FILE]", "write the JSON Schema of content files to FILE, or to standard output"},
    {"--trace", "write what happens (events raised, variables written, ...) to standard error"},
    {"--data-dir DIR", "keep the saved progress in DIR (default: $XDG_DATA_HOME/runner)"},
    {"--set NAME=VALUE", "write a variable after start-up (for example --set Coins=120)"},
    {"--pause-at-frame N", "pause the application at frame N"},
    {"--resume-at-frame M", "resume the application at frame M (after --pause-at-frame)"},
    {"--tap-at-frame N X Y", "tap pixel X, Y of a 1080 x 1920 screen (origin top left) at frame N"},
    {"--key-at-frame N KEY", "press KEY (escape: back, closes a popup) at frame N"},
    {"--seed N", "seed the random numbers so that a run repeats exactly"},
    {"--autoplay", "a built-in player plays through the same pointer path as a finger"},
    {"--levels N", "end the run once N levels have ended (completed or failed)"},
    {"--screenshot FILE", "write a PNG of the last frame to FILE (needs a window)"},
    {"--record FILE",
     "write the seed and every input (pointer, back, pause), with its frame, to FILE"},
    {"--replay FILE", "play a recording back through the same input path and compare its hash"},
    {"--watch", "reload the --content folders when a file of them changes"},
    {"--version", "print the runner's version and exit"},
    {"--help", "print this help and exit"},
};
}  // namespace

std::string Usage() {
  std::string text =
      "usage: runner [OPTION]...      play the shipped content (or --content DIR)\n"
      "       runner --check DIR      check a content folder\n"
      "       runner --check [--content DIR]... [--no-shipped-content]\n"
      "                               check the layered content\n"
      "       runner --types          list the authorable types\n"
      "       runner --schema [FILE]  write the content files' JSON Schema\n"
      "options:\n";
  size_t width = 0;
  for (const auto& o : kOptionHelp) width = std::max(width, std::string_view(o.flag).size());
  for (const auto& o : kOptionHelp) {
    std::string flag = o.flag;
    text += "  " + flag + std::string(width + 2 - flag.size(), ' ') + o.text + "\n";
  }
  return text;
}

const char* Version() {
  return RUNNER_VERSION;
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  auto need = [&](int& i, int count, std::string_view flag) {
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
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--no-shipped-content") {
      o.noShippedContent = true;
    } else if (a == "--check") {
      // The folder is optional: without one, the layers of --content are checked.
      o.check = true;
      if (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0) {
        if (argv[i + 1][0] == '\0') {
          error = "--check needs a non-empty value";
          return std::nullopt;
        }
        o.checkDir = argv[++i];
      }
    } else if (a == "--watch") {
      o.watch = true;
    } else if (a == "--types") {
      o.listTypes = true;
    } else if (a == "--schema") {
      o.writeSchema = true;
      // An optional file: the next argument unless it is another option.
      if (i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0') o.schemaFile = argv[++i];
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--frames" || a == "--seed" || a == "--pause-at-frame" ||
               a == "--resume-at-frame" || a == "--levels") {
      if (!need(i, 1, a) || !number(a, argv[i + 1], n)) return std::nullopt;
      ++i;
      if (a == "--frames") o.frames = n;
      if (a == "--levels") {
        if (n == 0) {
          error = "--levels expects at least 1";
          return std::nullopt;
        }
        o.levels = n;
      }
      if (a == "--seed") o.seed = n;
      if (a == "--pause-at-frame") o.pauseAtFrame = n;
      if (a == "--resume-at-frame") o.resumeAtFrame = n;
    } else if (a == "--content" || a == "--data-dir" || a == "--screenshot" || a == "--record" ||
               a == "--replay") {
      if (!need(i, 1, a)) return std::nullopt;
      std::string v = argv[++i];
      if (v.empty()) {
        error = std::string(a) + " needs a non-empty value";
        return std::nullopt;
      }
      if (a == "--content") o.contentDirs.push_back(v);
      if (a == "--data-dir") o.dataDir = v;
      if (a == "--screenshot") o.screenshot = v;
      if (a == "--record") o.record = v;
      if (a == "--replay") o.replay = v;
    } else if (a == "--set") {
      if (!need(i, 1, a)) return std::nullopt;
      std::string v = argv[++i];
      size_t eq = v.find('=');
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
      i += 3;
      o.taps.push_back(tap);
    } else if (a == "--key-at-frame") {
      if (!need(i, 2, a) || !number(a, argv[i + 1], n)) return std::nullopt;
      std::string_view key = argv[i + 2];
      if (key != "escape") {
        error = "--key-at-frame knows the key \"escape\", got \"" + std::string(key) + "\"";
        return std::nullopt;
      }
      i += 2;
      o.keys.push_back({n, KeyPress::Key::Escape});
    } else {
      error = "unknown option \"" + std::string(a) + "\"";
      return std::nullopt;
    }
  }
  if (o.resumeAtFrame && !o.pauseAtFrame) {
    error = "--resume-at-frame needs --pause-at-frame";
    return std::nullopt;
  }
  if (o.resumeAtFrame && o.pauseAtFrame && *o.resumeAtFrame <= *o.pauseAtFrame) {
    error = "--resume-at-frame must come after --pause-at-frame";
    return std::nullopt;
  }
  if (o.checkDir && (!o.contentDirs.empty() || o.noShippedContent)) {
    error =
        "--check DIR checks one folder on its own; to check layers, give them with --content "
        "and --check without a folder";
    return std::nullopt;
  }
  if (o.noShippedContent && o.contentDirs.empty()) {
    error = "--no-shipped-content needs at least one --content folder";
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
  if (o.replay && (o.seed || o.autoplay || !o.taps.empty())) {
    error =
        "--replay plays the recorded seed and pointer input; it takes no --seed, --autoplay "
        "or --tap-at-frame";
    return std::nullopt;
  }
  if (o.watch && o.contentDirs.empty()) {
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
