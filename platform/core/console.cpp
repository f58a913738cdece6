/*
 * Passes each log line to a process-wide list of sinks and implements the sinks that write to
 * stdio streams or keep lines in memory. A line travels from Console::Write through the sinks in
 * list order, in the calling thread and under the list's lock. The terminal sink then either turns
 * mark-up into escapes or writes the exact bytes, as decided per stream. A capture swaps the whole
 * list for one recording sink and puts the saved list back when destroyed, so nested captures must
 * end in reverse order.
 */
#include "platform/core/console.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace engine {
namespace {
struct ConsoleState {
  // Recursive, so a sink that logs from inside its own Write enters again on the same thread
  // instead of deadlocking. Such a sink must end the recursion itself, and must not change the
  // list, because Write is iterating over it.
  std::recursive_mutex mutex;
  std::vector<std::shared_ptr<ConsoleSink>> sinks{std::make_shared<TerminalSink>()};
};
ConsoleState& State() {
  // Built on the first call, so logging already works while other static objects are being
  // initialised.
  static ConsoleState state;
  return state;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void Console::Write(Severity severity, std::string_view line) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  for (auto& sink : state.sinks) sink->Write(severity, line);
}

void Console::SetSinks(std::vector<std::shared_ptr<ConsoleSink>> sinks) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks = std::move(sinks);
}

bool Console::HasSinks() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return !state.sinks.empty();
}

void Console::AddSink(std::shared_ptr<ConsoleSink> sink) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.push_back(std::move(sink));
}

void Console::RemoveSink(const std::shared_ptr<ConsoleSink>& sink) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Compares pointers and removes every match, so a sink added twice is gone after one call.
  std::erase(state.sinks, sink);
}

void Console::ResetSinks() {
  SetSinks({std::make_shared<TerminalSink>()});
}

bool TerminalSink::ShowsColour(std::FILE* stream) {
  // The common conventions: NO_COLOR (any non-empty value) and a dumb
  // terminal turn colours off; anything but a terminal gets the exact text.
  if (const char* no = std::getenv("NO_COLOR"); no && *no) return false;
  if (const char* term = std::getenv("TERM"); term && std::string_view(term) == "dumb")
    return false;
  return isatty(fileno(stream)) != 0;
}

// Colour support is judged once here; later changes to the environment have no effect on this
// sink.
TerminalSink::TerminalSink(std::FILE* out, std::FILE* err)
    : out_(out), err_(err), colourOut_(ShowsColour(out)), colourErr_(ShowsColour(err)) {}

void TerminalSink::Write(Severity severity, std::string_view line) {
  const bool info = severity == Severity::Info;
  std::FILE* stream = info ? out_ : err_;
  if (info ? colourOut_ : colourErr_) {
    std::string rendered = RenderColourMarkup(line);
    std::fwrite(rendered.data(), 1, rendered.size(), stream);
  } else {
    std::fwrite(line.data(), 1, line.size(), stream);
  }
  std::fputc('\n', stream);
  // Flushing after each line keeps the two streams in step and leaves no finished line in the
  // buffer if the process dies.
  std::fflush(stream);
}

namespace {
// "#RRGGBB" or "#RRGGBBAA" (the alpha is not shown), or a colour name.
std::optional<std::array<int, 3>> ParseMarkupColour(std::string_view value) {
  if (!value.empty() && value[0] == '#' && (value.size() == 7 || value.size() == 9)) {
    std::array<int, 3> rgb{};
    // Checks the alpha digits too, so a bad alpha rejects the whole colour, and the sums below
    // never see -1.
    for (size_t i = 1; i < value.size(); ++i)
      if (HexDigit(value[i]) < 0) return std::nullopt;
    // For "#FF8000", c = 1 reads characters 3 and 4, '8' and '0', giving 8 * 16 + 0 = 128; the
    // result is {255, 128, 0}.
    for (int c = 0; c < 3; ++c)
      rgb[c] = HexDigit(value[1 + 2 * c]) * 16 + HexDigit(value[2 + 2 * c]);
    return rgb;
  }
  static constexpr std::pair<std::string_view, std::array<int, 3>> kNames[] = {
      {"black", {0, 0, 0}},      {"white", {255, 255, 255}}, {"red", {255, 0, 0}},
      {"green", {0, 255, 0}},    {"blue", {0, 0, 255}},      {"yellow", {255, 255, 0}},
      {"cyan", {0, 255, 255}},   {"magenta", {255, 0, 255}}, {"orange", {255, 165, 0}},
      {"grey", {128, 128, 128}}, {"gray", {128, 128, 128}},
  };
  for (const auto& [name, rgb] : kNames)
    if (value == name) return rgb;
  return std::nullopt;
}
}  // namespace

std::string TerminalSink::RenderColourMarkup(std::string_view line) {
  // Open tags are kept on a stack: a closing tag resets the terminal and
  // applies what is still open, so a colour inside another ends back in the
  // outer one. Tags that are not mark-up stay as they are.
  struct Open {
    std::string_view tag;  // "color", "b" or "i"
    std::string escape;
  };
  std::vector<Open> open;
  std::string out;
  out.reserve(line.size() + 16);
  // The reset clears every attribute at once, so all open escapes are sent again, outermost first;
  // the innermost colour comes last and wins.
  auto reapply = [&] {
    out += "\x1b[0m";
    for (const auto& o : open) out += o.escape;
  };
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '<') {
      const size_t close = line.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view tag = line.substr(i + 1, close - i - 1);
        if (tag.starts_with("color=")) {
          if (auto rgb = ParseMarkupColour(tag.substr(6))) {
            std::string escape = "\x1b[38;2;" + std::to_string((*rgb)[0]) + ";" +
                                 std::to_string((*rgb)[1]) + ";" + std::to_string((*rgb)[2]) + "m";
            out += escape;
            open.push_back({"color", std::move(escape)});
            i = close + 1;
            continue;
          }
        } else if (tag == "b" || tag == "i") {
          std::string escape = tag == "b" ? "\x1b[1m" : "\x1b[3m";
          out += escape;
          open.push_back({tag, std::move(escape)});
          i = close + 1;
          continue;
        } else if (tag == "/color" || tag == "/b" || tag == "/i") {
          // Closes the innermost tag of its kind; a stray one is dropped.
          std::string_view kind = tag.substr(1);
          // Tags may close out of order: in "<b><color=red>x</b>y" the bold entry is removed from
          // under the colour, and y stays red.
          for (size_t k = open.size(); k-- > 0;)
            if (open[k].tag == kind) {
              open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
              reapply();
              break;
            }
          i = close + 1;
          continue;
        }
      }
    }
    // Copies a single character, even after a '<' that opened no known tag, so in "a < b <b>c" the
    // real tag is still found.
    out += line[i++];
  }
  // Keeps unclosed tags from colouring the lines that follow.
  if (!open.empty()) out += "\x1b[0m";
  return out;
}

void RecordingSink::Write(Severity severity, std::string_view line) {
  // A lock of its own, since tests read the lines without holding the console's lock.
  std::lock_guard lock(mutex_);
  lines_.push_back({severity, std::string(line)});
}

std::vector<RecordingSink::Line> RecordingSink::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> RecordingSink::texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  texts.reserve(lines_.size());
  for (auto& l : lines_) texts.push_back(l.text);
  return texts;
}

void RecordingSink::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

ScopedConsoleCapture::ScopedConsoleCapture() : sink_(std::make_shared<RecordingSink>()) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Saved and replaced under one lock, so no other thread can change the list in between.
  previous_ = state.sinks;
  state.sinks = {sink_};
}

ScopedConsoleCapture::~ScopedConsoleCapture() {
  // Sinks added or removed during the capture are discarded with the list this replaces.
  Console::SetSinks(std::move(previous_));
}

}  // namespace engine
