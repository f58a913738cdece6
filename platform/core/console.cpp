#include "platform/core/console.h"

#include <unistd.h>

#include <algorithm>

namespace engine {
namespace {
struct ConsoleState {
  std::recursive_mutex mutex;
  std::vector<std::shared_ptr<ConsoleSink>> sinks{std::make_shared<TerminalSink>()};
};
ConsoleState& State() {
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

void Console::AddSink(std::shared_ptr<ConsoleSink> sink) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.push_back(std::move(sink));
}

void Console::RemoveSink(const std::shared_ptr<ConsoleSink>& sink) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  std::erase(state.sinks, sink);
}

void Console::ResetSinks() {
  SetSinks({std::make_shared<TerminalSink>()});
}

TerminalSink::TerminalSink(std::FILE* out, std::FILE* err)
    : out_(out), err_(err), colour_(isatty(fileno(out)) != 0) {}

void TerminalSink::Write(Severity severity, std::string_view line) {
  std::FILE* stream = severity == Severity::Info ? out_ : err_;
  if (colour_) {
    std::string rendered = RenderColourMarkup(line);
    std::fwrite(rendered.data(), 1, rendered.size(), stream);
  } else {
    std::fwrite(line.data(), 1, line.size(), stream);
  }
  std::fputc('\n', stream);
  std::fflush(stream);
}

std::string TerminalSink::RenderColourMarkup(std::string_view line) {
  static constexpr std::string_view kOpen = "<color=#";
  static constexpr std::string_view kClose = "</color>";
  std::string out;
  out.reserve(line.size() + 16);
  int depth = 0;
  size_t i = 0;
  while (i < line.size()) {
    if (line.compare(i, kOpen.size(), kOpen) == 0 && i + kOpen.size() + 7 <= line.size() &&
        line[i + kOpen.size() + 6] == '>') {
      int rgb[3];
      bool ok = true;
      for (int c = 0; c < 3; ++c) {
        int hi = HexDigit(line[i + kOpen.size() + 2 * c]);
        int lo = HexDigit(line[i + kOpen.size() + 2 * c + 1]);
        ok = ok && hi >= 0 && lo >= 0;
        rgb[c] = hi * 16 + lo;
      }
      if (ok) {
        out += "\x1b[38;2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" +
               std::to_string(rgb[2]) + "m";
        ++depth;
        i += kOpen.size() + 7;
        continue;
      }
    }
    if (line.compare(i, kClose.size(), kClose) == 0) {
      out += "\x1b[0m";
      depth = std::max(0, depth - 1);
      i += kClose.size();
      continue;
    }
    out += line[i++];
  }
  if (depth > 0) out += "\x1b[0m";
  return out;
}

void RecordingSink::Write(Severity severity, std::string_view line) {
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
  previous_ = state.sinks;
  state.sinks = {sink_};
}

ScopedConsoleCapture::~ScopedConsoleCapture() {
  Console::SetSinks(std::move(previous_));
}

}  // namespace engine
