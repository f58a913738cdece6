/*
 * Cuts a query at each '&' and each piece at its first '=', and only then percent-decodes the two
 * halves, so an escaped '&' or '=' stays inside its name or value. A decoded name is then taken as
 * a page switch, refused, or passed on as a "--" argument followed by its values, in the query's
 * order. The first error ends the parse and drops the arguments gathered so far.
 */
#include "apps/web/query_options.h"

#include <algorithm>
#include <array>

namespace runner::web {
namespace {

// Options of the command line that a page cannot honour.
constexpr std::array<std::string_view, 14> kDesktopOnly = {
    "content",  "no-shipped-content", "data-dir", "screenshot", "record", "replay", "watch",
    "headless", "realtime",           "check",    "types",      "schema", "help",   "version"};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Decode(std::string_view text, std::string& out, std::string& error) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // An escape needs two characters after the '%': "%2C" gives 2 * 16 + 12 = 44, a comma, while
      // a trailing "%4" leaves high at -1 and fails. Testing high first also keeps text[i + 2] in
      // bounds.
      const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
      if (low < 0) {
        error = "bad escape in the address: \"" + std::string(text) + "\"";
        return false;
      }
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return true;
}

}  // namespace

std::optional<QueryArguments> ArgumentsFromQuery(std::string_view query, std::string& error) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  QueryArguments result;
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    // The last pair has no '&' after it, so the min stops the removal at the end of the query.
    query.remove_prefix(std::min(end + 1, query.size()));
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    std::string name, value;
    if (!Decode(pair.substr(0, equals), name, error)) return std::nullopt;
    const bool hasValue = equals != std::string_view::npos;
    if (hasValue && !Decode(pair.substr(equals + 1), value, error)) return std::nullopt;
    if (name.empty()) {
      error = "an option in the address has no name";
      return std::nullopt;
    }
    if (name == "unpaced") {
      result.switches.unpaced = true;
      continue;
    }
    if (std::find(kDesktopOnly.begin(), kDesktopOnly.end(), name) != kDesktopOnly.end()) {
      error = "the option \"" + name + "\" is for the desktop runner, not for the page";
      return std::nullopt;
    }
    result.arguments.push_back("--" + name);
    if (!hasValue) continue;
    // "set" takes NAME=VALUE whole, commas and all, and "safe-area" its
    // four numbers as one word, as on the command line.
    if (name == "set" || name == "safe-area") {
      result.arguments.push_back(value);
      continue;
    }
    // The split comes after decoding, so "%2C" separates values just as "," does. A value of
    // "1,,2" yields "1", "" and "2", and "name=" yields one empty argument.
    std::string_view rest = value;
    while (true) {
      const std::size_t comma = rest.find(',');
      result.arguments.emplace_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return result;
}

}  // namespace runner::web
