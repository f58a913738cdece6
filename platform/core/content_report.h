// ContentReport: problems found while checking authored content.
//
// Errors refuse the content (the game does not start on it); warnings are
// shown by `runner --check` and the run goes on. Each entry names the object
// it concerns (asset name or entity path) and says what is wrong.
#pragma once

#include <string>
#include <vector>

namespace engine {

class ContentReport {
 public:
  struct Entry {
    bool error;
    std::string where;  // file and JSON pointer, or an object's name/path
    std::string message;
  };
  void Error(std::string where, std::string message) {
    entries_.push_back({true, std::move(where), std::move(message)});
  }
  void Warning(std::string where, std::string message) {
    entries_.push_back({false, std::move(where), std::move(message)});
  }
  bool hasErrors() const {
    for (auto& e : entries_)
      if (e.error) return true;
    return false;
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace engine
