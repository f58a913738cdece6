/*
 * Turns argv into an Options value, or into a single error message. ParseOptions registers each
 * row of kOptionRows with CLI11, and during the parse the row's set function writes into the
 * Options; a bad value is turned away by throwing Refused, which ends the parse and becomes the
 * error text. What needs the whole command line waits until CLI11 is done: leftover words first,
 * then PairKeys, which matches scripted key presses with releases, then Conflict. Usage and
 * Leftover read the same rows, for the help text and for suggestions.
 */
#include "apps/session/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "apps/tools/number_text.h"
#include "platform/core/message_text.h"

namespace runner {
namespace {

using Values = std::vector<std::string>;

// A bad command line: the message is what the runner prints.
struct Refused : CLI::ParseError {
  // Deriving from CLI::ParseError lets a set function throw from inside app.parse and land in the
  // same handler as CLI11's own errors.
  explicit Refused(const std::string& message)
      : CLI::ParseError("Refused", message, CLI::ExitCodes::ValidationError) {}
};

// One option: its flag, the names of its values (in brackets when they may be
// left out), how many it takes, what --help and the man page say of it, and
// what it sets. This table is the one list of options: the parser and the
// help are both made from it.
struct OptionRow {
  const char* flag;
  const char* values;  // "" for a switch
  // A maxValues of 0 makes the row a switch. A minValues below maxValues means the trailing values
  // are optional, and set must then look at the size of its list.
  int minValues, maxValues;
  const char* help;
  // A plain function pointer, so the lambdas in the table capture nothing and spell out their own
  // flag for messages. For an option with values the list holds at least minValues entries, which
  // is why v[0] is read unchecked where minValues is 1 or more.
  void (*set)(Options&, const Values&);
};

uint64_t WholeNumber(std::string_view flag, const std::string& text) {
  uint64_t n = 0;
  if (!ParseWholeNumber(text, n))
    throw Refused(std::string(flag) + " expects a whole number, got \"" + text + "\"");
  return n;
}

// A value of a path, a name or a file: never empty, and never an option given
// too soon ("--data-dir --headless" would otherwise make a folder of that
// name).
std::string Word(std::string_view flag, const std::string& text) {
  if (text.empty()) throw Refused(std::string(flag) + " needs a non-empty value");
  // Only a double dash counts, so a name such as "-old" passes this test.
  if (text.rfind("--", 0) == 0)
    throw Refused(std::string(flag) + " needs a value, got the option \"" + text + "\"");
  return text;
}

// The finger is an optional last value: with "5 100 200" the list has three entries, index 3 is
// past its end, and the result is finger 0.
int Finger(std::string_view flag, const Values& v, size_t index) {
  if (v.size() <= index) return 0;
  const uint64_t n = WholeNumber(flag, v[index]);
  // Tested while still 64 bits wide, so a huge number is refused instead of being cut down by the
  // cast to int.
  if (n > 9) throw Refused(std::string(flag) + ": a FINGER is 0 to 9, got " + v[index]);
  return static_cast<int>(n);
}

// Shared by taps, presses and moves. It reads v[0] to v[2] unchecked, so a row that calls it must
// have a minValues of at least 3; a fourth value, if present, is the finger.
Gesture PointAt(std::string_view flag, const Values& v, Gesture::Kind kind) {
  Gesture g{WholeNumber(flag, v[0]), kind};
  if (!ParseFiniteNumber(v[1], g.x) || !ParseFiniteNumber(v[2], g.y))
    throw Refused(std::string(flag) + " expects N X Y with X and Y in pixels");
  g.finger = Finger(flag, v, 3);
  return g;
}

using Key = KeyPress::Key;
// Needs one row for each enumerator of Key: PairKeys sizes its table by the number of rows and
// indexes it by the enum's value, so a key missing here could index past the end.
constexpr std::pair<Key, const char*> kKeyNames[] = {
    {Key::Escape, "escape"}, {Key::Space, "space"}, {Key::Enter, "enter"}, {Key::Up, "up"},
    {Key::Down, "down"},     {Key::Left, "left"},   {Key::Right, "right"}, {Key::W, "w"},
    {Key::A, "a"},           {Key::S, "s"},         {Key::D, "d"}};

// The match is exact, so "Space" is refused where "space" is accepted. The names passed over are
// collected on the way, so the message after a failed search lists the whole table.
KeyPress KeyAt(std::string_view flag, const Values& v, bool up) {
  const uint64_t frame = WholeNumber(flag, v[0]);
  std::string names;
  for (const auto& [key, name] : kKeyNames) {
    if (v[1] == name) return {frame, key, up};
    names += std::string(names.empty() ? "" : ", ") + name;
  }
  throw Refused(std::string(flag) + " knows the keys " + names + "; got \"" + v[1] + "\"");
}

// Puts the keys in frame order (a key's up after its down in the same
// frame) and gives every held key its release: a key-up must follow a press
// of that key, and a press with none before the key's next press is let go
// the frame after.
void PairKeys(std::vector<KeyPress>& keys) {
  // Options may come in any order on the command line, while the loop below needs to meet a press
  // before its release. With down first within a frame, a press and a key-up of one key both at
  // frame 5 reach the "at least one frame" message instead of "not down".
  std::stable_sort(keys.begin(), keys.end(), [](const KeyPress& a, const KeyPress& b) {
    return a.frame != b.frame ? a.frame < b.frame : (!a.up && b.up);
  });
  std::vector<KeyPress> out;
  // One slot for each key, indexed by the enum's value: the frame of the press still held, or
  // empty when the key is up.
  std::vector<std::optional<uint64_t>> down(std::size(kKeyNames));  // held since
  // Clears the slot and emits the release together, so a key whose release has been written is no
  // longer counted as held.
  auto letGo = [&](Key key, uint64_t frame) {
    down[static_cast<size_t>(key)].reset();
    out.push_back({frame, key, true});
  };
  for (const KeyPress& k : keys) {
    // A reference to the slot, so the reset inside letGo is seen through it and assigning to it
    // marks the key as held.
    auto& since = down[static_cast<size_t>(k.key)];
    // Escape passes straight through without filling its slot, so no release is ever made up for
    // it.
    if (k.key == Key::Escape) {
      if (k.up) throw Refused("--key-up-at-frame: escape is a press, not held");
      out.push_back(k);
      continue;
    }
    if (k.up) {
      // An empty slot means no press came before, or an earlier key-up already ended it: press 3,
      // up 5, up 8 fails at 8.
      if (!since)
        throw Refused(std::string("--key-up-at-frame ") + std::to_string(k.frame) + " " +
                      KeyName(k.key) + ": that key is not down (press it with --key-at-frame)");
      if (k.frame == *since)
        throw Refused(std::string("--key-up-at-frame ") + std::to_string(k.frame) + " " +
                      KeyName(k.key) + ": a key is held for at least one frame");
      letGo(k.key, k.frame);
      continue;
    }
    // Pressed again while down without a key-up: the first press was a tap.
    if (since) letGo(k.key, std::max(*since + 1, k.frame));
    since = k.frame;
    out.push_back(k);
  }
  // Keys still held at the end get a release one frame after their press: space pressed at 7 with
  // nothing after it is let go at 8. The index turns back into a Key because the slots follow the
  // enum.
  for (size_t i = 0; i < down.size(); ++i)
    if (down[i]) out.push_back({*down[i] + 1, static_cast<Key>(i), true});
  // The releases added last are out of place: space at 5 and left at 9 give the frames 5, 9, 6, 10
  // before this sort. Frames alone are compared, so entries of one frame keep the order in which
  // they were pushed.
  std::stable_sort(out.begin(), out.end(),
                   [](const KeyPress& a, const KeyPress& b) { return a.frame < b.frame; });
  keys = std::move(out);
}

// The order of the rows is the order of the help lines. A set function may run before later
// options have been read, so it checks only its own values; a rule between two options belongs in
// Conflict.
const OptionRow kOptionRows[] = {
    {"--headless", "", 0, 0,
     "no window; frames run on the hand-driven clock at 60 frames per second, as fast as they "
     "can",
     [](Options& o, const Values&) { o.headless = true; }},
    {"--realtime", "", 0, 0, "pace headless frames to real time, as a window's are",
     [](Options& o, const Values&) { o.realtime = true; }},
    {"--frames", "N", 1, 1, "stop after N frames",
     [](Options& o, const Values& v) { o.frames = WholeNumber("--frames", v[0]); }},
    {"--content", "DIR", 1, 1,
     "add the content folder DIR as a layer over the shipped content (repeatable)",
     [](Options& o, const Values& v) {
       std::string dir = Word("--content", v[0]);
       std::error_code ec;
       // The error_code form does not throw, and it yields false for a path that does not exist.
       // Such a path is therefore stored as given, and only an existing regular file is refused
       // here.
       if (std::filesystem::is_regular_file(dir, ec))
         throw Refused("--content names a folder of content files; \"" + dir +
                       "\" is a file (to check or play one file, put it in a folder)");
       o.contentDirs.push_back(std::move(dir));
     }},
    {"--no-shipped-content", "", 0, 0,
     "play only the --content layers, without the shipped content",
     [](Options& o, const Values&) { o.noShippedContent = true; }},
    {"--check", "[DIR]", 0, 1, "check DIR (or the layered content) and exit 0 (good) or 2 (errors)",
     [](Options& o, const Values& v) {
       o.check = true;
       // An empty list and a single empty string both mean that no folder was named; check is then
       // true while checkDir stays empty, a difference Conflict relies on.
       if (!v.empty() && !v[0].empty()) o.checkDir = Word("--check", v[0]);
     }},
    {"--types", "", 0, 0, "list every type content files may name, with its fields and operations",
     [](Options& o, const Values&) { o.listTypes = true; }},
    {"--schema", "[FILE]", 0, 1,
     "write the JSON Schema of content files to FILE, or to standard output",
     [](Options& o, const Values& v) {
       o.writeSchema = true;
       if (!v.empty() && !v[0].empty()) o.schemaFile = Word("--schema", v[0]);
     }},
    {"--trace", "", 0, 0,
     "write what happens (events raised, variables written, ...) to standard error",
     [](Options& o, const Values&) { o.trace = true; }},
    {"--data-dir", "DIR", 1, 1, "keep the saved progress in DIR (default: $XDG_DATA_HOME/runner)",
     [](Options& o, const Values& v) { o.dataDir = Word("--data-dir", v[0]); }},
    {"--set", "NAME=VALUE", 1, 1, "write a variable after start-up (for example --set Coins=120)",
     [](Options& o, const Values& v) {
       // Splits at the first '=', so the value may hold more of them or be empty: "A=b=c" gives A
       // and "b=c", and "A=" gives A and "". A text that starts with '=' has no name and is
       // refused.
       const size_t eq = v[0].find('=');
       if (eq == std::string::npos || eq == 0)
         throw Refused("--set expects NAME=VALUE, got \"" + v[0] + "\"");
       o.sets.emplace_back(v[0].substr(0, eq), v[0].substr(eq + 1));
     }},
    {"--lang", "CODE", 1, 1,
     "show the game in the language CODE (en, ar, zh, ...) and keep it as the language setting",
     [](Options& o, const Values& v) { o.language = Word("--lang", v[0]); }},
    {"--pause-at-frame", "N", 1, 1, "pause the application at frame N",
     [](Options& o, const Values& v) { o.pauseAtFrame = WholeNumber("--pause-at-frame", v[0]); }},
    {"--resume-at-frame", "M", 1, 1, "resume the application at frame M (after --pause-at-frame)",
     [](Options& o, const Values& v) { o.resumeAtFrame = WholeNumber("--resume-at-frame", v[0]); }},
    {"--tap-at-frame", "N X Y", 3, 3,
     "tap pixel X, Y of a 1080 x 1920 screen (origin top left) at frame N",
     [](Options& o, const Values& v) {
       // PointAt wants a kind, but a tap keeps only the frame and the position. The row allows
       // exactly three values, so the finger is 0 and can be dropped.
       const Gesture g = PointAt("--tap-at-frame", v, Gesture::Kind::Press);
       o.taps.push_back({g.frame, g.x, g.y});
     }},
    {"--press-at-frame", "N X Y [FINGER]", 3, 4,
     "put a finger (0 to 9, default 0) down on pixel X, Y at frame N",
     [](Options& o, const Values& v) {
       o.gestures.push_back(PointAt("--press-at-frame", v, Gesture::Kind::Press));
     }},
    {"--move-at-frame", "N X Y [FINGER]", 3, 4,
     "move a finger that is down to pixel X, Y at frame N",
     [](Options& o, const Values& v) {
       o.gestures.push_back(PointAt("--move-at-frame", v, Gesture::Kind::Move));
     }},
    {"--release-at-frame", "N [FINGER]", 1, 2, "lift a finger that is down at frame N",
     [](Options& o, const Values& v) {
       // The zeros fill x and y, which a lift does not use. The finger is the second value here,
       // hence index 1 instead of PointAt's 3.
       o.gestures.push_back({WholeNumber("--release-at-frame", v[0]), Gesture::Kind::Release, 0, 0,
                             Finger("--release-at-frame", v, 1)});
     }},
    {"--key-at-frame", "N KEY", 2, 2,
     "press KEY at frame N (escape, space, enter, up, down, left, right, w, a, s, d), held "
     "until its --key-up-at-frame or for one frame",
     [](Options& o, const Values& v) { o.keys.push_back(KeyAt("--key-at-frame", v, false)); }},
    {"--key-up-at-frame", "N KEY", 2, 2, "let go of a KEY held since its --key-at-frame at frame N",
     [](Options& o, const Values& v) { o.keys.push_back(KeyAt("--key-up-at-frame", v, true)); }},
    {"--window-size", "SIZE", 1, 1,
     "open the window at SIZE, its width and height in window coordinates (as 960x540)",
     [](Options& o, const Values& v) {
       const std::string& text = v[0];
       const size_t x = text.find('x');
       uint64_t w = 0, h = 0;
       // The order of the tests matters: a missing 'x' must stop the chain before the text is cut
       // at it. For "960x540" x is 3, giving 960 and 540. The limits apply to the 64-bit numbers,
       // so both fit an int afterwards.
       if (x == std::string::npos || !ParseWholeNumber(text.substr(0, x), w) ||
           !ParseWholeNumber(text.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384)
         throw Refused("--window-size expects WxH with sides of 64 to 16384, as 960x540; got \"" +
                       text + "\"");
       o.windowSize = std::pair{static_cast<int>(w), static_cast<int>(h)};
     }},
    {"--safe-area", "INSETS", 1, 1,
     "take INSETS, L,T,R,B in window coordinates from the left, top, right and bottom edges, "
     "as covered by a notch or a bar: the UI keeps inside the rest",
     [](Options& o, const Values& v) {
       const std::string& text = v[0];
       int sides[4] = {};
       size_t at = 0;
       // Each piece runs from at to the next comma, the fourth to the end of the text. "0,60,0,0"
       // is cut at 1, 4 and 6 into 0, 60, 0 and 0. Fewer than three commas leave comma at npos,
       // which is refused before the subtraction is used.
       for (int i = 0; i < 4; ++i) {
         const size_t comma = i < 3 ? text.find(',', at) : text.size();
         uint64_t n = 0;
         if (comma == std::string::npos || !ParseWholeNumber(text.substr(at, comma - at), n) ||
             n > 16384)
           throw Refused(
               "--safe-area expects four whole numbers of 0 to 16384, L,T,R,B, as "
               "0,60,0,0; got \"" +
               text + "\"");
         sides[i] = static_cast<int>(n);
         // Steps over the comma. After the fourth piece this lies past the end of the text, but
         // the loop is over and at is not read again.
         at = comma + 1;
       }
       o.safeArea = Options::Insets{sides[0], sides[1], sides[2], sides[3]};
     }},
    {"--seed", "N", 1, 1, "seed the random numbers so that a run repeats exactly",
     [](Options& o, const Values& v) { o.seed = WholeNumber("--seed", v[0]); }},
    {"--autoplay", "", 0, 0, "a built-in player plays through the same pointer path as a finger",
     [](Options& o, const Values&) { o.autoplay = true; }},
    {"--levels", "N", 1, 1, "end the run once N levels have ended (completed or failed)",
     [](Options& o, const Values& v) {
       o.levels = WholeNumber("--levels", v[0]);
       // A limit of zero would already be met before any level had ended.
       if (*o.levels == 0) throw Refused("--levels expects at least 1");
     }},
    {"--screenshot", "FILE", 1, 1, "write a PNG of the last frame to FILE (needs a window)",
     [](Options& o, const Values& v) { o.screenshot = Word("--screenshot", v[0]); }},
    {"--record", "FILE", 1, 1,
     "write the seed and every input (pointer, back, pause), with its frame, to FILE",
     [](Options& o, const Values& v) { o.record = Word("--record", v[0]); }},
    {"--replay", "FILE", 1, 1,
     "play a recording back through the same input path and compare its hash",
     [](Options& o, const Values& v) { o.replay = Word("--replay", v[0]); }},
    {"--watch", "", 0, 0, "reload the --content folders when a file of them changes",
     [](Options& o, const Values&) { o.watch = true; }},
    {"--version", "", 0, 0, "print the runner's version and exit",
     [](Options& o, const Values&) { o.version = true; }},
    {"--help", "", 0, 0, "print this help and exit",
     [](Options& o, const Values&) { o.help = true; }},
};

std::string Arity(int count) {
  return std::to_string(count) + (count == 1 ? " value" : " values");
}

// The combinations that cannot run, once every option is read.
std::optional<std::string> Conflict(const Options& o) {
  // The rules are tried from top to bottom and only the first broken one is reported. Most test
  // whether an option was given at all, which is why the options are optionals and lists.
  if (o.resumeAtFrame && !o.pauseAtFrame) return "--resume-at-frame needs --pause-at-frame";
  // Equal frames are refused too: pausing and resuming both at 10 is an error, while 10 and 11
  // pass.
  if (o.resumeAtFrame && o.pauseAtFrame && *o.resumeAtFrame <= *o.pauseAtFrame)
    return "--resume-at-frame must come after --pause-at-frame";
  if (o.checkDir && (!o.contentDirs.empty() || o.noShippedContent))
    return "--check DIR checks one folder on its own; to check layers, give them with --content "
           "and --check without a folder";
  if (o.noShippedContent && o.contentDirs.empty())
    return "--no-shipped-content needs at least one --content folder";
  // This covers only an explicit --headless. A window that fails to open is found out later, in
  // Session::OpenWindow, which refuses the screenshot itself.
  if (o.screenshot && o.headless)
    return "--screenshot needs a window; it cannot be used with --headless";
  if (o.record && o.replay) return "--record and --replay cannot be used together";
  // These would compete with what the recording supplies. --frames is not among them:
  // Session::ReadReplay overwrites it with the recording's last frame.
  if (o.replay &&
      (o.seed || o.autoplay || !o.taps.empty() || !o.gestures.empty() || !o.keys.empty()))
    return "--replay plays the recorded seed and pointer input; it takes no --seed, --autoplay, "
           "--tap-at-frame or gestures, and no scripted keys";
  if (o.windowSize && o.headless)
    return "--window-size sizes the window; it cannot be used with --headless";
  if (o.safeArea && o.headless)
    return "--safe-area is a part of the window; it cannot be used with --headless";
  if (o.watch && o.contentDirs.empty())
    return "--watch reloads a --content folder when it changes; name one with --content DIR";
  if (o.watch && (o.record || o.replay))
    return "--watch cannot be used with --record or --replay: a reload is not part of a recording";
  return std::nullopt;
}

// What CLI11 left over: an unknown option (with the nearest known one) or a
// word that belongs to no option.
std::string Leftover(const std::string& word) {
  if (word.rfind("-", 0) != 0) return "unexpected argument \"" + word + "\"";
  // Drops a value attached with '=', so "--frmes=3" is compared as "--frmes". Without '=' find
  // gives npos and the whole word is kept.
  const std::string flag = word.substr(0, word.find('='));
  std::vector<std::string> flags;
  for (const auto& row : kOptionRows) flags.emplace_back(row.flag);
  return "unknown option \"" + flag + "\"" + engine::Suggest(flag, flags);
}

}  // namespace

std::string Usage() {
  std::string text =
      "Usage: runner [OPTION]...\n"
      "  or:  runner --check [DIR] [--content DIR]... [--no-shipped-content]\n"
      "  or:  runner --types | --schema [FILE] | --version | --help\n"
      "Plays the shipped content (or the --content folders over it); --check checks\n"
      "content, --types and --schema describe what content files may hold.\n"
      "\n"
      "Options (a value may also follow its option after '=', as in --frames=3):\n";
  auto head = [](const OptionRow& o) {
    return std::string(o.flag) + (*o.values ? std::string(" ") + o.values : "");
  };
  // Two passes: the widest flag with its values is found first, so that every help text starts in
  // the same column. Since width is the maximum, the padding below cannot go under two spaces.
  size_t width = 0;
  for (const auto& o : kOptionRows) width = std::max(width, head(o).size());
  for (const auto& o : kOptionRows) {
    const std::string flag = head(o);
    text += "  " + flag + std::string(width + 2 - flag.size(), ' ') + o.help + "\n";
  }
  return text;
}

// The names are string literals, so the pointer stays valid for the whole run. "?" answers a value
// that has no row in the table.
const char* KeyName(KeyPress::Key key) {
  for (const auto& [k, name] : kKeyNames)
    if (k == key) return name;
  return "?";
}

const char* Version() {
  return RUNNER_VERSION;
}

// On success error is left untouched; each return of nothing sets it first. --help and --version
// only set their fields and do not cut the parse short, so a mistake elsewhere on the line still
// fails.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  CLI::App app{"runner"};
  app.set_help_flag();  // --help is an option of the table
  app.allow_extras();   // reported below, with a suggestion
  for (const auto& row : kOptionRows) {
    // A copy made for each row, captured by value below because the callbacks run later, inside
    // app.parse. The row itself can be captured by reference, as the table outlives the parser.
    const std::string flag = row.flag;
    if (row.maxValues == 0) {
      // The short form -h exists only in this registration; the row and the help text keep the
      // long flag alone.
      app.add_flag_callback(flag == "--help" ? "-h,--help" : flag, [&o, &row] { row.set(o, {}); });
      continue;
    }
    // trigger_on_parse runs the callback at each use of the option, so "--set A=1 --set B=2" calls
    // set twice with one value each, and a single-valued option given twice keeps the last.
    // allow_extra_args(false) keeps a list-valued option from swallowing words beyond its maximum.
    app.add_option_function<Values>(flag,
                                    [&o, &row, flag](const Values& values) {
                                      // The set functions index their required values without
                                      // looking, so a list that is too short must stop here.
                                      if (static_cast<int>(values.size()) < row.minValues)
                                        throw Refused(flag + " needs " + Arity(row.minValues));
                                      row.set(o, values);
                                    })
        ->expected(row.minValues, row.maxValues)
        ->trigger_on_parse()
        ->allow_extra_args(false);
  }
  try {
    // ArgumentMismatch is itself a ParseError, so its handler has to come first or the general one
    // would take it.
    app.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch& e) {
    // Fewer values than the option takes: name it as the table does.
    const std::string what = e.what();
    // The text before the first colon is taken as the flag. If it matches no row, the library's
    // message is passed on unchanged.
    const std::string flag = what.substr(0, what.find(':'));
    for (const auto& row : kOptionRows)
      if (flag == row.flag) {
        error = flag + " needs " + Arity(row.minValues);
        return std::nullopt;
      }
    error = what;
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return std::nullopt;
  }
  // CLI11 keeps the leftovers in reverse order; the first one given is named.
  if (auto left = app.remaining(); !left.empty()) {
    error = Leftover(left.front());
    return std::nullopt;
  }
  try {
    // Runs only now because a key-up may stand before its press on the command line. It is outside
    // app.parse, so a Refused thrown here needs its own handler.
    PairKeys(o.keys);
  } catch (const Refused& e) {
    error = e.what();
    return std::nullopt;
  }
  if (auto conflict = Conflict(o)) {
    error = *conflict;
    return std::nullopt;
  }
  return o;
}

}  // namespace runner
