/*
 * Checks how console lines with colour, bold and italic tags reach a stream, as raw text or as
 * terminal escapes. The conversion is a plain text step and is tested from a table. Temporary
 * files stand for redirected output, which keeps the tags unless the override is set, and a
 * pseudo-terminal stands for a real screen. Environment variables are changed for a scope, so that
 * the tests decide what the colour check sees.
 */
#include "platform/core/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace engine {
namespace {

TEST(TerminalSink, MarkupBecomesTerminalEscapes) {
  struct Case {
    const char* line;
    const char* rendered;
  };
  // Hex digits are read in pairs, so FF0000 gives 255;0;0. The closing code resets all attributes
  // at once, which is why the outer colour has to be sent again after an inner one ends.
  const Case cases[] = {
      {"plain", "plain"},
      {"<color=#FF0000>red</color> plain", "\x1b[38;2;255;0;0mred\x1b[0m plain"},
      // Eight digits: the alpha is not shown.
      {"<color=#00FF0080>g</color>", "\x1b[38;2;0;255;0mg\x1b[0m"},
      {"<color=yellow>y</color>", "\x1b[38;2;255;255;0my\x1b[0m"},
      // A colour inside another ends back in the outer one.
      {"<color=#0000FF>a<color=#FF0000>b</color>c</color>",
       "\x1b[38;2;0;0;255ma\x1b[38;2;255;0;0mb\x1b[0m\x1b[38;2;0;0;255mc\x1b[0m"},
      {"<b>bold</b> <i>it</i>", "\x1b[1mbold\x1b[0m \x1b[3mit\x1b[0m"},
      // Left open: reset at the end of the line.
      {"<color=#00FF00>open", "\x1b[38;2;0;255;0mopen\x1b[0m"},
      // Not mark-up: kept as it is.
      {"<color=#GG0000>x", "<color=#GG0000>x"},
      {"<color=#12345>x", "<color=#12345>x"},
      {"a < b > c <p>", "a < b > c <p>"},
      {"<color=nocolour>x", "<color=nocolour>x"},
      // A stray closing tag is dropped.
      {"x</color>y", "xy"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TerminalSink::RenderColourMarkup(c.line), c.rendered) << c.line;
}

// The rewind is needed between writing and reading one stream. Reading up to EOF leaves the
// position at the end, so the sink may write again without a seek and appends; a later call
// returns the whole text once more.
std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
  return text;
}

TEST(TerminalSink, AFileGetsTheExactTextAndEachSeverityItsStream) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  TerminalSink sink(out, err);
  sink.Write(Severity::Info, ": <color=#FFFF00>ALL systems handled!</color>");
  sink.Write(Severity::Error, ": <b>boom</b>");
  EXPECT_EQ(ReadAll(out), ": <color=#FFFF00>ALL systems handled!</color>\n");
  EXPECT_EQ(ReadAll(err), ": <b>boom</b>\n");
  // A temporary file is no terminal, so the override alone brings the escapes; the line written
  // before stays as it was.
  sink.SetColourOverride(true);
  sink.Write(Severity::Info, "<color=#FF0000>r</color>");
  EXPECT_EQ(ReadAll(out),
            ": <color=#FFFF00>ALL systems handled!</color>\n\x1b[38;2;255;0;0mr\x1b[0m\n");
  std::fclose(out);
  std::fclose(err);
}

// Sets an environment variable for the scope (nullptr: removed).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change, since setenv may invalidate the text that getenv points to.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_.empty() ? unsetenv(name_) : setenv(name_, old_.c_str(), 1); }

 private:
  // Only the pointer is kept, so the name must outlive the scope; the tests pass literals.
  const char* name_;
  std::string old_;
};

TEST(TerminalSink, ATerminalShowsColoursUnlessNoColourOrADumbTerminal) {
  // O_NOCTTY keeps this from becoming the controlling terminal of the test process. The grant and
  // the unlock must come before the other side is opened by name.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::FILE* terminal = std::fopen(ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  std::FILE* file = std::tmpfile();
  {
    ScopedEnv noColour("NO_COLOR", nullptr);
    ScopedEnv term("TERM", "xterm-256color");
    EXPECT_TRUE(TerminalSink::ShowsColour(terminal));
    EXPECT_FALSE(TerminalSink::ShowsColour(file));
  }
  {
    ScopedEnv noColour("NO_COLOR", "1");
    EXPECT_FALSE(TerminalSink::ShowsColour(terminal));
  }
  {
    ScopedEnv noColour("NO_COLOR", nullptr);
    ScopedEnv term("TERM", "dumb");
    EXPECT_FALSE(TerminalSink::ShowsColour(terminal));
  }
  std::fclose(file);
  std::fclose(terminal);
  close(master);
}

}  // namespace
}  // namespace engine
