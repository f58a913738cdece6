// SaveWriter: writes snapshots of a save file on its own thread, so that the
// frame thread never waits for a disk (each atomic write syncs twice).
//
// Submit hands over a whole text with the function that writes it; a text
// not yet written when another is submitted is replaced by it, so a burst of
// saves costs one write. A submitted text is written once no other has come
// for `quiet` (a burst is over), and at the latest `longest` after the first
// one waiting, however long the burst. Flush writes what waits at once and
// returns when no write is under way: quitting, pausing and a completed level
// call it. The destructor flushes too.
//
// The outcome of each write (its warning or the reason it failed) is kept
// for the owner's thread, which takes them with TakeOutcomes: logging and
// callbacks stay on that thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace MIRN::Systems::Storage {

class SaveWriter {
 public:
  using Clock = std::chrono::steady_clock;
  // Writes the whole text; returns a warning (or nothing) and throws
  // StorageError when the text could not be written.
  using WriteFunction = std::function<std::string(const std::string& text)>;

  struct Outcome {
    bool written = false;
    std::string message;  // the warning when written, else why not
    size_t bytes = 0;
    unsigned long generation = 0;  // the Submit it wrote (counted from 1)
    std::string text;              // what was written (or not), handed back
  };

  // By default a burst ends after two quiet seconds, and nothing waits more
  // than five: coins picked up through a level are one write or a few, and
  // a run killed mid-level loses at most the last five seconds of them.
  explicit SaveWriter(std::chrono::milliseconds quiet = std::chrono::milliseconds(2000),
                      std::chrono::milliseconds longest = std::chrono::milliseconds(5000));
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Returns the generation of this text.
  unsigned long Submit(WriteFunction write, std::string text);
  void Flush();
  std::vector<Outcome> TakeOutcomes();
  // Texts written (or tried) so far.
  unsigned long writes() const;

 private:
  void Run();

  const std::chrono::milliseconds quiet_;
  const std::chrono::milliseconds longest_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::thread> thread_;
  // The text waiting to be written, if any.
  WriteFunction pendingWrite_;
  std::string pendingText_;
  bool pending_ = false;
  Clock::time_point firstPending_{};
  Clock::time_point lastSubmit_{};
  bool flushAsked_ = false;
  bool writing_ = false;
  bool stopping_ = false;
  unsigned long generation_ = 0;
  unsigned long writes_ = 0;
  std::vector<Outcome> outcomes_;
};

}  // namespace MIRN::Systems::Storage
