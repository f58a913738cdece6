// Console: the engine's log output. One text line per Write, at one of three
// severities, handed to every installed sink in the calling thread. The
// default sink writes information lines to standard output and warnings and
// errors to standard error (see TerminalSink). Tests install a RecordingSink.
// Thread-safe: sinks are called under one lock.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Severity { Info, Warning, Error };

class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void Write(Severity severity, std::string_view line) = 0;
};

class Console {
 public:
  static void Write(Severity severity, std::string_view line);
  static void Info(std::string_view line) { Write(Severity::Info, line); }
  static void Warning(std::string_view line) { Write(Severity::Warning, line); }
  static void Error(std::string_view line) { Write(Severity::Error, line); }

  // Replaces all sinks; an empty list silences the console.
  static void SetSinks(std::vector<std::shared_ptr<ConsoleSink>> sinks);
  static void AddSink(std::shared_ptr<ConsoleSink> sink);
  // Whether any sink hears the console: lines nobody reads need not be made.
  static bool HasSinks();
  static void RemoveSink(const std::shared_ptr<ConsoleSink>& sink);
  // Restores the default terminal sink.
  static void ResetSinks();
};

// Writes lines to a stdio stream. When the stream is a terminal, the log's
// mark-up becomes terminal escapes: <color=#RRGGBB> (or #RRGGBBAA, or a
// colour name such as red) ... </color> a 24-bit colour, <b> bold, <i>
// italic. Anything else (a pipe, a file, NO_COLOR set, TERM=dumb) gets the
// exact text, mark-up included: tools and tests read it. Each stream is
// judged on its own.
class TerminalSink : public ConsoleSink {
 public:
  // Info lines go to `out`, warnings and errors to `err`.
  TerminalSink(std::FILE* out = stdout, std::FILE* err = stderr);
  void Write(Severity severity, std::string_view line) override;
  void SetColourOverride(bool colour) { colourOut_ = colourErr_ = colour; }

  // The line with colour mark-up turned into terminal escapes.
  static std::string RenderColourMarkup(std::string_view line);
  // Whether lines written to `stream` show colours (see above).
  static bool ShowsColour(std::FILE* stream);

 private:
  std::FILE* out_;
  std::FILE* err_;
  bool colourOut_;
  bool colourErr_;
};

// Keeps every line; for tests and for tools that check the log.
class RecordingSink : public ConsoleSink {
 public:
  struct Line {
    Severity severity;
    std::string text;
    friend bool operator==(const Line&, const Line&) = default;
  };
  void Write(Severity severity, std::string_view line) override;
  std::vector<Line> lines() const;
  std::vector<std::string> texts() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// Installs a RecordingSink for the scope of a test, restoring the previous
// sinks afterwards.
class ScopedConsoleCapture {
 public:
  ScopedConsoleCapture();
  ~ScopedConsoleCapture();
  RecordingSink& sink() { return *sink_; }
  std::vector<std::string> texts() const { return sink_->texts(); }

 private:
  std::shared_ptr<RecordingSink> sink_;
  std::vector<std::shared_ptr<ConsoleSink>> previous_;
};

}  // namespace engine
