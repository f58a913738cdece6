/*
 * Checks ParseDateTime against accepted and rejected texts, and then the two outputs of a parsed
 * DateTime. Parsing yields an optional, empty for text of another form or with a field out of
 * range, so callers test it before use. The parsed fields stay as written, with the zone offset
 * kept beside them, and only ToSysSeconds applies that offset.
 */
#include "framework/utility/date_time.h"

#include <gtest/gtest.h>

namespace MIRN::Systems::Utility {
namespace {

// Fields left out are zero. The offset is in minutes, and nullopt, meaning no zone in the text,
// differs from 0, which "Z" gives.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ns = 0,
            std::optional<int> offset = std::nullopt) {
  return DateTime{y, mo, d, h, mi, s, ns, offset};
}

// Fractions are scaled to nanoseconds, so .5 is 500000000 and .1234567 is 123456700. The sign of
// an offset covers its hours and minutes: -0130 is -(60 + 30) = -90. On the 12-hour clock 12 am is
// hour 0 and 12 PM stays 12.
TEST(DateTime, ParsesIsoAndUsForms) {
  const std::pair<std::string, DateTime> rows[] = {
      {"2026-12-23", At(2026, 12, 23)},
      {"2026-12-23T13:05", At(2026, 12, 23, 13, 5)},
      {"2026-12-23T13:05:00", At(2026, 12, 23, 13, 5)},
      {"2026-12-23 13:05:09", At(2026, 12, 23, 13, 5, 9)},
      {"2026-12-23T13:05:00.5Z", At(2026, 12, 23, 13, 5, 0, 500000000, 0)},
      {"2026-12-23T13:05:00.1234567+01:00", At(2026, 12, 23, 13, 5, 0, 123456700, 60)},
      {"2026-12-23T13:05:00-0130", At(2026, 12, 23, 13, 5, 0, 0, -90)},
      {"2026-12-23T13:05+05", At(2026, 12, 23, 13, 5, 0, 0, 300)},
      {"2024-02-29", At(2024, 2, 29)},
      {"2000-02-29", At(2000, 2, 29)},
      {"  2026-1-5  ", At(2026, 1, 5)},
      {"12/23/2026", At(2026, 12, 23)},
      {"12/23/2026 13:05:00", At(2026, 12, 23, 13, 5)},
      {"1/5/2026 1:05 PM", At(2026, 1, 5, 13, 5)},
      {"12/23/2026 12:00:00 am", At(2026, 12, 23, 0)},
      {"12/23/2026 12:30 PM", At(2026, 12, 23, 12, 30)},
  };
  for (const auto& [text, expected] : rows) {
    const auto parsed = ParseDateTime(text);
    // ASSERT leaves the test here, because the next line dereferences the optional.
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(*parsed, expected) << text;
  }
}

// 1900 is divisible by 100 but not by 400, so it has no 29 February, unlike 2000 above. A zone
// needs a time before it, a fraction holds one to nine digits, and an hour with AM or PM must be 1
// to 12.
TEST(DateTime, RejectsOutOfRangeFieldsAndOtherForms) {
  for (const char* text : {"2026-02-29",
                           "2026-02-30",
                           "1900-02-29",
                           "2026-13-01",
                           "2026-00-10",
                           "2026-12-32",
                           "0000-01-01",
                           "2026-12-23T24:00",
                           "2026-12-23T13:60",
                           "2026-12-23T13:05:60",
                           "2026-12-23T13:05:00+15:00",
                           "2026-12-23T13:05:00+01:60",
                           "2026-12-23T13:05:00.",
                           "2026-12-23T13:05:00.1234567890",
                           "2026-12-23T",
                           "2026-12-23Z",
                           "2026-12-23T13",
                           "26-12-23",
                           "2026/12/23",
                           "12/23/26",
                           "12/23/20260",
                           "12/23/2026 13:05 PM",
                           "12/23/2026 0:05 AM",
                           "12/23/2026 13:05 XM",
                           "",
                           "tomorrow",
                           "2026-12-23 x"})
    EXPECT_FALSE(ParseDateTime(text)) << text;
}

TEST(DateTime, ToSysSecondsAppliesTheOffset) {
  using namespace std::chrono;
  const auto parsed = ParseDateTime("2026-12-23T13:05:00+01:00");
  ASSERT_TRUE(parsed);
  // 13:05 at one hour ahead of UTC is 12:05 UTC. ToString still prints the local 13:05, without
  // the offset.
  EXPECT_EQ(parsed->ToSysSeconds(), sys_days{2026y / 12 / 23} + 12h + 5min);
  EXPECT_EQ(parsed->ToString(), "12/23/2026 13:05:00");
}

}  // namespace
}  // namespace MIRN::Systems::Utility
