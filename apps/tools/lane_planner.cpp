#include "apps/tools/lane_planner.h"

#include <algorithm>
#include <cmath>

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
  // Where each step is blocked, counted from the left, for the body's sweep.
  blockedBefore_.assign(static_cast<std::size_t>((steps_ + 1) * (cells_ + 1)), 0);
  for (int s = 0; s <= steps_; ++s) {
    int* row = &blockedBefore_[static_cast<std::size_t>(s * (cells_ + 1))];
    for (int c = 0; c < cells_; ++c) row[c + 1] = row[c] + (At(s, c) >= kBlocked ? 1 : 0);
  }
  auto leadOf = [&](int moved) { return static_cast<int>(std::lround(lead * moved)); };
  // From the last step back to step 1: the cheapest way on from each cell,
  // the places it passes through included, the step's own place not.
  std::fill(best_.begin(), best_.end(), 0.0f);
  for (int s = steps_ - 1; s >= 1; --s) {
    for (int c = 0; c < cells_; ++c) {
      float cheapest = 3 * kBlocked;
      for (int d = -reach; d <= reach; ++d) {
        const int to = c + d;
        if (to < 0 || to >= cells_) continue;
        const float total = best_[static_cast<std::size_t>(to)] + Arrive(s + 1, to, leadOf(d)) +
                            moveCost * static_cast<float>(std::abs(d)) * cell_;
        cheapest = std::min(cheapest, total);
      }
      next_[static_cast<std::size_t>(c)] = cheapest;
    }
    std::swap(best_, next_);
  }
  // The first step, from where the runner is now.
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

}  // namespace runner
