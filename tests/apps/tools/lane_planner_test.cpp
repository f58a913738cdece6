// The lane planner's plan against the plainest form of what it promises: for
// each step back from the last, every move of at most maxPerStep from every
// cell, paying the place it lands on and the place the body swings to (held
// to the course), more than anything for a blocked cell swept on the way,
// and the distance moved. Random plans with walls, ramps and costs, swings
// wider than the course included, must give exactly the same next x.
#include "apps/tools/lane_planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace runner {
namespace {

constexpr float kLowest = -3.18f, kHighest = 3.18f, kCell = 0.05f;
constexpr int kSteps = 40;

// The search written out plainly over a cost table per step and cell.
struct Plain {
  int cells = static_cast<int>(std::floor((kHighest - kLowest) / kCell)) + 1;
  std::vector<float> cost = std::vector<float>(static_cast<size_t>((kSteps + 1) * cells), 0.0f);
  float& At(int s, int c) { return cost[static_cast<size_t>(s * cells + c)]; }
  float X(int c) const { return kLowest + static_cast<float>(c) * kCell; }

  float Arrive(int s, int to, int lead) {
    const int other = std::clamp(to + lead, 0, cells - 1);
    float arrival = std::max(At(s, to), At(s, other));
    for (int c = std::min(to, other); c <= std::max(to, other); ++c)
      if (At(s, c) >= LanePlanner::kBlocked) arrival = std::max(arrival, LanePlanner::kBlocked);
    return arrival;
  }
  float Next(float from, float maxPerStep, float moveCost, float lead) {
    const int reach = std::max(1, static_cast<int>(std::floor(maxPerStep / kCell)));
    auto leadOf = [&](int moved) { return static_cast<int>(std::lround(lead * moved)); };
    std::vector<float> best(static_cast<size_t>(cells), 0.0f), next(best.size());
    for (int s = kSteps - 1; s >= 1; --s) {
      for (int c = 0; c < cells; ++c) {
        float cheapest = 3 * LanePlanner::kBlocked;
        for (int d = -reach; d <= reach; ++d) {
          const int to = c + d;
          if (to < 0 || to >= cells) continue;
          cheapest =
              std::min(cheapest, best[static_cast<size_t>(to)] + Arrive(s + 1, to, leadOf(d)) +
                                     moveCost * static_cast<float>(std::abs(d)) * kCell);
        }
        next[static_cast<size_t>(c)] = cheapest;
      }
      std::swap(best, next);
    }
    const int at =
        std::clamp(static_cast<int>(std::lround((from - kLowest) / kCell)), 0, cells - 1);
    float bestX = X(at), bestCost = 4 * LanePlanner::kBlocked;
    for (int c = std::max(0, at - reach); c <= std::min(cells - 1, at + reach); ++c) {
      const float total = best[static_cast<size_t>(c)] + Arrive(1, c, leadOf(c - at)) +
                          moveCost * std::fabs(X(c) - from);
      if (total < bestCost) bestCost = total, bestX = X(c);
    }
    return bestX;
  }
};

TEST(LanePlanner, GivesTheCheapestPathsNextPlaceExactly) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> place(-4, 4), amount(0, 50);
  for (int plan = 0; plan < 300; ++plan) {
    SCOPED_TRACE("plan " + std::to_string(plan));
    LanePlanner planner(kLowest, kHighest, kCell, kSteps);
    Plain plain;
    ASSERT_EQ(planner.cells(), plain.cells);
    for (int m = 0; m < plan % 25; ++m) {
      const int step = 1 + static_cast<int>(random() % kSteps);
      const float x0 = place(random), x1 = x0 + amount(random) / 20;
      const bool wall = random() % 3 == 0;
      const float cost = wall ? LanePlanner::kBlocked : amount(random);
      planner.Mark(step, x0, x1, cost);
      planner.Ramp(step, x0, x0 - 0.5f, 3);
    }
    planner.PreferMiddle(0, 0.3f);
    // The plain search reads the table the marks made.
    for (int s = 0; s <= kSteps; ++s)
      for (int c = 0; c < plain.cells; ++c) plain.At(s, c) = planner.CostAt(s, c);
    const float from = place(random) * 0.8f, perStep = 0.2f + amount(random) / 50;
    const float lead = static_cast<float>(plan % 7) * 0.9f;  // up to swings past either end
    EXPECT_EQ(planner.Next(from, perStep, 1, lead), plain.Next(from, perStep, 1, lead));
  }
}

TEST(LanePlanner, GoesRoundAWallAhead) {
  LanePlanner planner(kLowest, kHighest, kCell, kSteps);
  for (int s = 5; s <= 12; ++s) planner.Mark(s, -1.0f, 4.0f, LanePlanner::kBlocked);
  planner.PreferMiddle(0, 0.3f);
  const float next = planner.Next(0, 0.3f, 1, 8.0f / 3);
  EXPECT_LT(next, 0) << "toward the open side";
  EXPECT_GE(next, -0.3f - kCell) << "no farther than a step's move";
}

}  // namespace
}  // namespace runner
