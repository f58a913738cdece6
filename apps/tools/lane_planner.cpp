#include "apps/tools/lane_planner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace runner {

LanePlanner::LanePlanner(float lowest, float highest, float cell, int steps)
    : lowest_(lowest),
      cell_(cell),
      cells_(std::max(1, static_cast<int>(std::floor((highest - lowest) / cell)) + 1)),
      steps_(std::max(1, steps)),
      cost_(static_cast<size_t>((steps_ + 1) * cells_), 0.0f),
      best_(static_cast<size_t>(cells_)),
      next_(static_cast<size_t>(cells_)) {}

void LanePlanner::Clear() {
  std::fill(cost_.begin(), cost_.end(), 0.0f);
}

int LanePlanner::CellOf(float x) const {
  return std::clamp(static_cast<int>(std::lround((x - lowest_) / cell_)), 0, cells_ - 1);
}

void LanePlanner::Mark(int step, float x0, float x1, float cost) {
  if (step < 0 || step > steps_ || !(x1 > x0)) return;
  const float span = static_cast<float>(cells_) * cell_;
  x0 = std::max(x0, lowest_ - span), x1 = std::min(x1, lowest_ + 2 * span);
  const int first = std::max(0, static_cast<int>(std::floor((x0 - lowest_) / cell_)) + 1);
  const int last = std::min(cells_ - 1, static_cast<int>(std::ceil((x1 - lowest_) / cell_)) - 1);
  // A block now costs more than one later: there is less time to get round.
  const float blocked = kBlocked * (2.0f - static_cast<float>(step) / static_cast<float>(steps_));
  for (int c = first; c <= last; ++c) {
    float& at = At(step, c);
    if (cost >= kBlocked)
      at = std::max(at, blocked);
    else
      at += cost;
  }
}

void LanePlanner::Ramp(int step, float x0, float x1, float cost) {
  if (step < 0 || step > steps_ || x0 == x1) return;
  const float span = static_cast<float>(cells_) * cell_;
  const float lo = std::max(std::min(x0, x1), lowest_ - span);
  const float hi = std::min(std::max(x0, x1), lowest_ + 2 * span);
  const int first = std::max(0, static_cast<int>(std::ceil((lo - lowest_) / cell_)));
  const int last = std::min(cells_ - 1, static_cast<int>(std::floor((hi - lowest_) / cell_)));
  for (int c = first; c <= last; ++c) At(step, c) += cost * (x1 - XOf(c)) / (x1 - x0);
}

void LanePlanner::PreferMiddle(float middle, float weight) {
  for (int s = 1; s <= steps_; ++s)
    for (int c = 0; c < cells_; ++c) {
      const float off = XOf(c) - middle;
      At(s, c) += weight * off * off;
    }
}

bool LanePlanner::Blocked(int step, float x) const {
  return step >= 0 && step <= steps_ && At(step, CellOf(x)) >= kBlocked;
}

float LanePlanner::Arrive(int step, int cell, int lead) const {
  const int other = std::clamp(cell + lead, 0, cells_ - 1);
  const int lo = std::min(cell, other), hi = std::max(cell, other);
  float cost = std::max(At(step, cell), At(step, other));
  // Blocked anywhere the body sweeps on its way there.
  const int* blocked = &blockedBefore_[static_cast<std::size_t>(step * (cells_ + 1))];
  if (blocked[hi + 1] - blocked[lo] > 0) cost = std::max(cost, kBlocked);
  return cost;
}

float LanePlanner::Next(float from, float maxPerStep, float moveCost, float lead) {
  const int reach = std::max(1, static_cast<int>(std::floor(maxPerStep / cell_)));
  // Where the first step is blocked, counted from the left, for the body's
  // sweep (the later steps count theirs as they are searched).
  blockedBefore_.assign(static_cast<std::size_t>(2 * (cells_ + 1)), 0);
  {
    int* row = &blockedBefore_[static_cast<std::size_t>(cells_ + 1)];
    for (int c = 0; c < cells_; ++c) row[c + 1] = row[c] + (At(1, c) >= kBlocked ? 1 : 0);
  }
  // Per move of d cells: how far the body swings ahead, and what the move
  // costs. Worked out once here, not for every cell of every step.
  leads_.resize(static_cast<std::size_t>(2 * reach + 1));
  moves_.resize(leads_.size());
  for (int d = -reach; d <= reach; ++d) {
    leads_[static_cast<std::size_t>(d + reach)] = static_cast<int>(std::lround(lead * d));
    moves_[static_cast<std::size_t>(d + reach)] =
        moveCost * static_cast<float>(std::abs(d)) * cell_;
  }
  // From the last step back to step 1: the cheapest way on from each cell,
  // the places it passes through included, the step's own place not. Move by
  // move, over every cell it can start from (a row at a time, so the loop
  // runs over plain arrays).
  int widest = 0;
  for (int l : leads_) widest = std::max(widest, std::abs(l));
  pad_ = reach + widest + 1;
  const auto padded = static_cast<std::size_t>(cells_ + 2 * pad_);
  rowPad_.resize(padded);
  bestPad_.resize(padded);
  blockedPad_.resize(padded + 1);
  std::fill(best_.begin(), best_.end(), 0.0f);
  for (int s = steps_ - 1; s >= 1; --s) {
    RelaxStep(s + 1, reach);
    std::swap(best_, next_);
  }
  // The first step, from where the runner is now.
  auto leadOf = [&](int moved) { return static_cast<int>(std::lround(lead * moved)); };
  const int at = CellOf(from);
  float bestX = XOf(at), bestCost = 4 * kBlocked;
  for (int c = std::max(0, at - reach); c <= std::min(cells_ - 1, at + reach); ++c) {
    const float total = best_[static_cast<std::size_t>(c)] + Arrive(1, c, leadOf(c - at)) +
                        moveCost * std::fabs(XOf(c) - from);
    if (total < bestCost) {
      bestCost = total;
      bestX = XOf(c);
    }
  }
  return bestX;
}

// Where the compiler can, the loop is also built for wider vector units and
// the one the processor has is picked at start. Not under ThreadSanitizer:
// the picking runs while the program is being loaded, before the sanitizer's
// runtime is up, and its instrumented code crashes there. Not with clang
// either, which cannot make clones of a member declared without them.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__EMSCRIPTEN__) && \
    !defined(__SANITIZE_THREAD__)
[[gnu::target_clones("avx2", "default")]]
#endif
void LanePlanner::RelaxStep(int step, int reach) {
  // The step's row padded on both sides with copies of its end cells: the
  // body swung past an end stops there, and a sweep out past it is blocked
  // just when the end cell is, so clamping needs no test. The best costs
  // are padded with infinity: a move off the course never wins.
  const int pad = pad_, padded = cells_ + 2 * pad;
  const float* source = &cost_[static_cast<std::size_t>(step * cells_)];
  const auto middle = rowPad_.begin() + pad;
  std::fill(rowPad_.begin(), middle, source[0]);
  std::copy(source, source + cells_, middle);
  std::fill(middle + cells_, rowPad_.end(), source[cells_ - 1]);
  std::fill(bestPad_.begin(), bestPad_.end(), std::numeric_limits<float>::infinity());
  std::copy(best_.begin(), best_.end(), bestPad_.begin() + pad);
  blockedPad_[0] = 0;
  for (int i = 0; i < padded; ++i)
    blockedPad_[static_cast<std::size_t>(i + 1)] =
        blockedPad_[static_cast<std::size_t>(i)] +
        (rowPad_[static_cast<std::size_t>(i)] >= kBlocked ? 1 : 0);
  // Move by move, over every starting cell: plain arrays, no tests.
  float* __restrict next = next_.data();
  std::fill(next_.begin(), next_.end(), 3 * kBlocked);
  for (int d = -reach; d <= reach; ++d) {
    const int lead = leads_[static_cast<std::size_t>(d + reach)];
    const float move = moves_[static_cast<std::size_t>(d + reach)];
    const int low = std::min(lead, 0), width = std::abs(lead) + 1;
    const float* __restrict row = rowPad_.data() + pad + d;  // row[c]: where c lands
    const float* __restrict swung = row + lead;
    const float* __restrict best = bestPad_.data() + pad + d;
    const int* __restrict sweepFrom = blockedPad_.data() + pad + d + low;
    const int* __restrict sweepTo = sweepFrom + width;
    for (int c = 0; c < cells_; ++c) {
      float cost = std::max(row[c], swung[c]);
      cost = sweepTo[c] - sweepFrom[c] > 0 ? std::max(cost, kBlocked) : cost;
      next[c] = std::min(next[c], best[c] + cost + move);
    }
  }
}

}  // namespace runner
