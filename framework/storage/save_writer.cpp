/*
 * Passes texts from the submitting thread to one background thread through a single pending slot
 * guarded by mutex_. Submit fills the slot and signals wake_; Run empties it, calls Attempt with
 * the mutex released, and queues the outcome for TakeOutcomes. Flush waits on idle_ until nothing
 * is pending or being written. An Emscripten build without pthreads writes inside Submit instead.
 */
#include "framework/storage/save_writer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "framework/storage/storage_error.h"

namespace MIRN::Systems::Storage {
namespace {

SaveWriter::Outcome Attempt(const SaveWriter::WriteFunction& write, std::string text,
                            unsigned long generation) {
  SaveWriter::Outcome outcome;
  outcome.generation = generation;
  outcome.bytes = text.size();
  // A standard exception becomes an outcome with `written` false; leaving the thread's function,
  // it would end the program.
  try {
    outcome.message = write(text);
    outcome.written = true;
  } catch (const StorageError& e) {
    outcome.message = e.what();
  } catch (const std::exception& e) {
    outcome.message = e.what();
  }
  outcome.text = std::move(text);
  return outcome;
}

}  // namespace

SaveWriter::SaveWriter(std::chrono::milliseconds quiet, std::chrono::milliseconds longest)
    : quiet_(quiet), longest_(longest) {}

SaveWriter::~SaveWriter() {
  Flush();
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so Run cannot miss it between its check and its wait.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_) thread_->join();
}

unsigned long SaveWriter::Submit(WriteFunction write, std::string text) {
  unsigned long generation;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A page has one thread and its files are in memory (the page copies them
  // to IndexedDB between frames): the text is written now, as a flush would.
  {
    std::lock_guard lock(mutex_);
    generation = ++generation_;
  }
  Outcome outcome = Attempt(write, std::move(text), generation);
  {
    std::lock_guard lock(mutex_);
    ++writes_;
    outcomes_.push_back(std::move(outcome));
  }
#else
  {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    // Only a text that finds the slot empty starts the `longest` limit; a replacement must not
    // postpone it.
    if (!pending_) firstPending_ = now;
    lastSubmit_ = now;
    pendingWrite_ = std::move(write);
    pendingText_ = std::move(text);
    pending_ = true;
    generation = ++generation_;
    if (!thread_) thread_.emplace([this] { Run(); });
  }
  wake_.notify_all();
#endif
  return generation;
}

void SaveWriter::Flush() {
  std::unique_lock lock(mutex_);
  if (!pending_ && !writing_) return;
  flushAsked_ = true;
  wake_.notify_all();
  idle_.wait(lock, [this] { return !pending_ && !writing_; });
  flushAsked_ = false;
}

std::vector<SaveWriter::Outcome> SaveWriter::TakeOutcomes() {
  std::lock_guard lock(mutex_);
  std::vector<Outcome> taken;
  taken.swap(outcomes_);
  return taken;
}

unsigned long SaveWriter::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void SaveWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!pending_) {
      if (stopping_) return;
      wake_.wait(lock);
      continue;
    }
    // Wait out the burst unless a flush or the end asks for the text now.
    const Clock::time_point due = std::min(lastSubmit_ + quiet_, firstPending_ + longest_);
    // With the default times and submits at 0, 1.5, 3 and 4.5 s, quiet alone would give 6.5 s, so
    // the 5 s limit wins. Each wake recomputes `due`.
    if (!flushAsked_ && !stopping_ && Clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    WriteFunction write = std::move(pendingWrite_);
    std::string text = std::move(pendingText_);
    const unsigned long generation = generation_;
    pending_ = false;
    // Set before unlocking, so Flush never sees both flags false while a text is in hand.
    writing_ = true;
    lock.unlock();
    Outcome outcome = Attempt(write, std::move(text), generation);
    lock.lock();
    writing_ = false;
    ++writes_;
    outcomes_.push_back(std::move(outcome));
    // A text submitted during the write keeps Flush waiting for another round.
    if (!pending_) idle_.notify_all();
  }
}

}  // namespace MIRN::Systems::Storage
