/*
 * Turns text into a DateTime and a DateTime into a UTC instant or a fixed text. ParseDateTime
 * trims the text, then tries the ISO form and after it the US form, each with its own Reader
 * starting at the first character. The Reader's position is the only state the parsing steps
 * share, so they must run in the order of the fields in the text. Syntax and time ranges are
 * checked while reading, the calendar date only once the whole text is consumed.
 */
#include "framework/utility/date_time.h"

#include <cstdio>

namespace MIRN::Systems::Utility {
namespace {

bool IsWhite(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A cursor over the text; every read checks the end first.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[position_]; }
  bool Take(char c) {
    if (AtEnd() || text_[position_] != c) return false;
    ++position_;
    return true;
  }
  // Between `min` and `max` digits; false when fewer than `min`.
  bool Number(int min, int max, int& value, int* digitsRead = nullptr) {
    // Digits beyond `max` stay unread for the caller to deal with. No caller asks for more than
    // nine, which keeps the value within a 32-bit int.
    int count = 0;
    value = 0;
    while (count < max && !AtEnd() && IsDigit(Peek())) {
      value = value * 10 + (text_[position_++] - '0');
      ++count;
    }
    if (digitsRead) *digitsRead = count;
    return count >= min;
  }
  bool TakeWordIgnoreCase(std::string_view word) {
    if (text_.size() - position_ < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k) {
      char c = text_[position_ + k];
      // Only the text is folded to upper case, so `word` must be given in capitals.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != word[k]) return false;
    }
    position_ += word.size();
    return true;
  }
  void SkipBlanks() {
    while (!AtEnd() && IsWhite(Peek())) ++position_;
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

bool IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes the table with month - 1, so the month must already be 1 to 12; ValidDate tests that
  // first.
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool ValidDate(const DateTime& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month);
}

// H:mm[:ss[.fffffffff]]
bool ReadTime(Reader& r, DateTime& d) {
  if (!r.Number(1, 2, d.hour) || !r.Take(':') || !r.Number(1, 2, d.minute)) return false;
  if (r.Take(':')) {
    if (!r.Number(1, 2, d.second)) return false;
    if (r.Take('.')) {
      int digits = 0;
      if (!r.Number(1, 9, d.nanosecond, &digits)) return false;
      if (IsDigit(r.Peek())) return false;  // more than nine digits
      // Scales the fraction to nanoseconds: ".5" reads 5 with one digit, and eight multiplications
      // give 500000000.
      for (; digits < 9; ++digits) d.nanosecond *= 10;
    }
  }
  return d.hour <= 23 && d.minute <= 59 && d.second <= 59;
}

// Z, +HH:mm, +HHmm or +HH (and the same with -).
bool ReadZone(Reader& r, DateTime& d) {
  if (r.Take('Z') || r.Take('z')) {
    d.utcOffsetMinutes = 0;
    return true;
  }
  int sign;
  if (r.Take('+'))
    sign = 1;
  else if (r.Take('-'))
    sign = -1;
  else
    return true;  // no zone
  int hours = 0, minutes = 0;
  if (!r.Number(2, 2, hours)) return false;
  if (r.Take(':')) {
    if (!r.Number(2, 2, minutes)) return false;
  } else if (IsDigit(r.Peek())) {
    if (!r.Number(2, 2, minutes)) return false;
  }
  // Limits the total, so 14:00 passes and 14:01 does not.
  if (minutes > 59 || hours * 60 + minutes > 14 * 60) return false;
  d.utcOffsetMinutes = sign * (hours * 60 + minutes);
  return true;
}

std::optional<DateTime> ParseIso(Reader r) {
  DateTime d;
  if (!r.Number(4, 4, d.year) || !r.Take('-') || !r.Number(1, 2, d.month) || !r.Take('-') ||
      !r.Number(1, 2, d.day))
    return std::nullopt;
  if (r.Take('T') || r.Take(' ')) {
    if (!ReadTime(r, d) || !ReadZone(r, d)) return std::nullopt;
  }
  r.SkipBlanks();
  if (!r.AtEnd() || !ValidDate(d)) return std::nullopt;
  return d;
}

std::optional<DateTime> ParseUs(Reader r) {
  DateTime d;
  // The blank before a time is optional here, so without the digit test "12/23/202613:05" would
  // read as year 2026, 13:05.
  if (!r.Number(1, 2, d.month) || !r.Take('/') || !r.Number(1, 2, d.day) || !r.Take('/') ||
      !r.Number(4, 4, d.year) || IsDigit(r.Peek()))
    return std::nullopt;
  r.SkipBlanks();
  if (!r.AtEnd()) {
    if (!ReadTime(r, d)) return std::nullopt;
    r.SkipBlanks();
    const bool am = r.TakeWordIgnoreCase("AM");
    const bool pm = !am && r.TakeWordIgnoreCase("PM");
    if (am || pm) {
      if (d.hour < 1 || d.hour > 12) return std::nullopt;
      // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
      d.hour = d.hour % 12 + (pm ? 12 : 0);
    }
    r.SkipBlanks();
  }
  if (!r.AtEnd() || !ValidDate(d)) return std::nullopt;
  return d;
}

}  // namespace

std::optional<DateTime> ParseDateTime(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  if (auto iso = ParseIso(Reader(text))) return iso;
  return ParseUs(Reader(text));
}

std::chrono::sys_seconds DateTime::ToSysSeconds() const {
  using namespace std::chrono;
  const sys_days date{std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)};
  // Subtracting the offset can change the date: 00:30 at +01:00 is 23:30 UTC on the day before.
  return date + hours(hour) + minutes(minute) + seconds(second) -
         minutes(utcOffsetMinutes.value_or(0));
}

std::string DateTime::ToString() const {
  // Six ints of at most 11 characters, five separators and the terminator need 72, so even
  // out-of-range fields fit.
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour,
                minute, second);
  return buffer;
}

}  // namespace MIRN::Systems::Utility
