/*
 * Pins the exact text and severity of the lines Log writes, by capturing the console and comparing
 * the whole list.
 */
#include "framework/core/log.h"

#include <gtest/gtest.h>

#include "platform/core/console.h"

namespace MIRN::Systems::Utility {
namespace {

using engine::Severity;
using Line = engine::RecordingSink::Line;

TEST(Log, LinesAreThePrefixAColonABlankAndTheMessageAtTheirSeverity) {
  engine::ScopedConsoleCapture capture;
  Log::Message("Quit event invoked");
  Log::Warning("Destroying this instance because I found another.");
  Log::Error("boom", "Storage");
  Log::Message("");
  // Level -1 writes no line, so the eight calls give seven lines.
  Log::Message("below the minimum", "", -1);
  Log::Message("at level 5", "", 5);
  Log::TemporaryCode(3);
  // The arguments fill the prefix as well as the message: {0} is true and prints as True, so
  // "P{0}" becomes "PTrue", and 2.5f prints as 2.5.
  Log::Message("Value {0} of {1}", "P{0}", 0, {true, 2.5f});
  EXPECT_EQ(
      capture.sink().lines(),
      (std::vector<Line>{{Severity::Info, ": Quit event invoked"},
                         {Severity::Warning, ": Destroying this instance because I found another."},
                         {Severity::Error, "Storage: boom"},
                         {Severity::Info, ": "},
                         {Severity::Info, ": at level 5"},
                         {Severity::Info, ": This feature is still Work in Progress!"},
                         {Severity::Info, "PTrue: Value True of 2.5"}}));
}

}  // namespace
}  // namespace MIRN::Systems::Utility
