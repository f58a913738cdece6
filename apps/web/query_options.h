// The runner's options as a web page takes them: the query of its address,
// such as "?autoplay&levels=3&seed=1&trace", turned into the command line the
// native runner parses (ParseOptions), so that both builds read one set of
// options the same way. A name is an option without its leading "--"; its
// value, if any, follows "=" and splits at commas into the option's values
// ("tap-at-frame=120,540,960"). Names and values are percent-decoded, "+" is
// a space. Options that name files or processes of a desktop (content
// folders, the data folder, screenshots, recordings, --watch, --headless, the
// listings) have no meaning in a page and are refused with a message; an
// unknown name is left to ParseOptions, which says so. Web-only switches
// (see WebSwitches) are taken out before.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner::web {

// What only the page acts on.
struct WebSwitches {
  // Steps frames back to back instead of one per 1/60 s of the display's
  // frames: for the browser tests and the benchmark, not for a player.
  bool unpaced = false;
};

struct QueryArguments {
  std::vector<std::string> arguments;  // without the program name
  WebSwitches switches;
};

// Nothing, and `error` set, for a refused option or a malformed escape.
std::optional<QueryArguments> ArgumentsFromQuery(std::string_view query, std::string& error);

}  // namespace runner::web
