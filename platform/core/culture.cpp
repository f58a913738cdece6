/*
 * Publishes the current culture through one atomic pointer: setters store a kept copy's address,
 * readers load it without a lock, and ScopedCulture puts the old pointer back.
 */
#include "platform/core/culture.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::atomic<const Culture*>& Current() {
  static std::atomic<const Culture*> current{&Culture::Invariant()};
  return current;
}

// Owns every culture that was made current; see the header for why none is freed.
const Culture* Keep(Culture culture) {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<const Culture>> kept;
  std::lock_guard lock(mutex);
  // Each culture has its own heap block, so growing the vector leaves earlier addresses valid.
  kept.push_back(std::make_unique<const Culture>(std::move(culture)));
  return kept.back().get();
}

}  // namespace

const Culture& Culture::Invariant() {
  static const Culture invariant;
  return invariant;
}

const Culture& CurrentCulture() {
  return *Current().load(std::memory_order_acquire);
}

void SetCurrentCulture(Culture culture) {
  // The release store pairs with the acquire load in CurrentCulture, so a reader sees the culture
  // fully built.
  Current().store(Keep(std::move(culture)), std::memory_order_release);
}

ScopedCulture::ScopedCulture(Culture culture) : previous_(&CurrentCulture()) {
  SetCurrentCulture(std::move(culture));
}

ScopedCulture::~ScopedCulture() {
  Current().store(previous_, std::memory_order_release);
}

}  // namespace engine
