// EventLog: the lines a test compares in one table. Note(line) makes a
// callback that appends `line` when called (with any arguments ignored);
// each Note is a distinct callback, so it can be removed again.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/core/callback_list.h"

namespace testing_support {

class EventLog {
 public:
  template <class... Args>
  engine::Callback<Args...> Note(std::string line) {
    const std::string* stored = &lines_.emplace_back(std::move(line));
    return {nullptr, stored, [this, stored](Args...) { entries.push_back(*stored); }};
  }
  void clear() { entries.clear(); }

  std::vector<std::string> entries;

 private:
  std::deque<std::string> lines_;  // stable addresses for the callbacks
};

}  // namespace testing_support
