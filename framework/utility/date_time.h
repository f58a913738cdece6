// DateTime: a calendar date and time of day as written in a text, with the
// UTC offset when the text gave one. ParseDateTime reads the invariant
// culture's common forms, with optional white space around them:
//   ISO 8601   2026-12-23, 2026-12-23T13:05, 2026-12-23T13:05:00,
//              2026-12-23T13:05:00.1234567, a blank in place of the T, and
//              after a time an optional zone: Z, +01:00, -0130 or +01
//   US         12/23/2026, 12/23/2026 13:05, 12/23/2026 13:05:00, and the
//              12-hour forms 12/23/2026 1:05 PM / 1:05:00 AM
// Month, day, hour, minute and second may have one or two digits, the year
// has four, a fraction of a second one to nine digits. A field out of range
// (February 30, hour 24, 13 PM, an offset beyond 14:00) gives nothing.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace MIRN::Systems::Utility {

struct DateTime {
  int year = 1;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int nanosecond = 0;
  std::optional<int> utcOffsetMinutes;  // set when the text named a zone; Z is 0

  friend bool operator==(const DateTime&, const DateTime&) = default;

  // The instant in UTC, whole seconds; a time without a zone is taken as UTC.
  std::chrono::sys_seconds ToSysSeconds() const;
  // The invariant text "MM/dd/yyyy HH:mm:ss" (no fraction, no zone).
  std::string ToString() const;
};

std::optional<DateTime> ParseDateTime(std::string_view text);

}  // namespace MIRN::Systems::Utility
