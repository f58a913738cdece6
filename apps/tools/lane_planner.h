// LanePlanner: the built-in player's plan of where to be across the course
// over the next moments. Time runs in steps of a few frames, the runner's x
// in cells of a fixed width between the drag's limits. The player marks
// where the runner must not be at each step (a red wall's span widened by the
// body's width) and what a place costs (a blade, the edge of a wall); the
// planner then finds, from the runner's x, the cheapest path through every
// step that moves at most as far per step as the finger can steer, and gives
// the x to reach by the next step. A path through a blocked cell costs more
// than any other, a late block less than an early one, so with no way
// through it still takes the one that leaves the most time to find one.
#pragma once

#include <cstddef>
#include <vector>

namespace runner {

class LanePlanner {
 public:
  // Cost of a place a red wall takes; a path through one ends the level.
  static constexpr float kBlocked = 1e6f;

  // x from lowest to highest in cells of `cell`, steps 1 to `steps` ahead
  // (step 0 is now).
  LanePlanner(float lowest, float highest, float cell, int steps);

  int steps() const { return steps_; }
  int cells() const { return cells_; }
  float XOf(int cell) const { return lowest_ + static_cast<float>(cell) * cell_; }

  // Forgets the marks of the last plan.
  void Clear();
  // Adds `cost` to the cells whose x is strictly between x0 and x1 at
  // `step`; kBlocked marks them blocked (once: a second wall adds nothing).
  void Mark(int step, float x0, float x1, float cost);
  void Add(int step, int cell, float cost) { At(step, cell) += cost; }
  // Adds a cost that falls from `cost` at x0 to nothing at x1 (either way).
  void Ramp(int step, float x0, float x1, float cost);
  // Adds `weight` * x^2 at every step: it drifts back to the middle, where
  // both sides stay in reach.
  void PreferMiddle(float middle, float weight);

  bool Blocked(int step, float x) const;
  // What the marks made a cell cost at a step (for tests and tools).
  float CostAt(int step, int cell) const { return At(step, cell); }

  // The x to be at by step 1 on the cheapest path from `from`, moving at
  // most maxPerStep a step and paying moveCost per unit moved. The body
  // swings ahead of the runner in the way it moves: `lead` times the step's
  // move, and the path pays for every place between.
  float Next(float from, float maxPerStep, float moveCost, float lead);

 private:
  float& At(int step, int cell) { return cost_[static_cast<std::size_t>(step * cells_ + cell)]; }
  float At(int step, int cell) const {
    return cost_[static_cast<std::size_t>(step * cells_ + cell)];
  }
  int CellOf(float x) const;
  // The cost of reaching `cell` at `step` with the body swung `lead` cells on
  // (for step 1, whose blocked counts Next keeps; RelaxStep does the rest).
  float Arrive(int step, int cell, int lead) const;
  // Every move of at most `reach` cells into `step`, from every cell: next_
  // from best_.
  void RelaxStep(int step, int reach);

  float lowest_, cell_;
  int cells_, steps_;
  std::vector<float> cost_;  // (steps + 1) x cells
  std::vector<float> best_, next_;
  std::vector<int> blockedBefore_;  // steps 0 and 1: blocked cells left of each
  std::vector<int> leads_;          // per move, the body's swing in cells
  std::vector<float> moves_;        // per move, its cost
  // One step's row, the best costs and the blocked counts, padded by pad_
  // cells on each side (see RelaxStep).
  int pad_ = 0;
  std::vector<float> rowPad_, bestPad_;
  std::vector<int> blockedPad_;
};

}  // namespace runner
