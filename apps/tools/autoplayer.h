// AutoPlayer: a built-in player for --autoplay. It drives the pointer through
// the same path a finger takes (a PointerDriver on the UI event system, in
// pixels of the 1080 x 1920 reference screen, origin top left): when a level
// starts it waits a moment and presses, holds to run and drags to steer.
// It steers as a player who watches the course would: it sees the obstacles
// of the live level where they are now (red walls end the level, grey bars
// and blades cost a limb), how fast the course comes at it and how the
// sliding blocks and saws swing, and plans (LanePlanner) where the runner's
// body must be over the next two seconds to keep its whole width clear,
// moving the finger no faster than a quick drag and keeping it on the
// screen. When the level ends it lets go and taps the result screen's
// continue or try-again button, after buying what upgrades it can afford.
// It finds all of it through the content: the UI handler's events, the
// live level's movement components and obstacles.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "apps/tools/lane_planner.h"

#include "framework/core/events.h"
#include "platform/core/object.h"
#include "platform/core/subscriptions.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/scene/transform.h"
#include "platform/ui/pointer_driver.h"

namespace runner {

class AutoPlayer : public engine::Object {
 public:
  AutoPlayer(engine::Engine& engine, engine::ui::PointerDriver& pointer);
  ~AutoPlayer() override;

  // One decision per frame; call in the input stage.
  void Frame();

  // What the planner is told of the body and the course.
  // A part of the body still on the runner, relative to it.
  struct BodyPart {
    float left, right, low, high, back, front;
    bool comesOff = false;  // a limb a grey obstacle knocks off
  };
  // Where a red wall stands, across and along the course.
  struct WallSpan {
    float x0, x1, z0, z1;
  };

 private:
  enum class Phase { WaitingForLevel, AboutToRun, Running, Result };
  void OnLevelStarted();
  void OnLevelEnded();
  // Keeps up with the level: where its course and obstacles are.
  void Watch();
  void Steer();
  // Finds the obstacles of the level the runner is in.
  void WatchCourse(engine::Transform& runner);
  // Marks the planner with where the runner must not be, and what a place
  // costs, over the steps ahead.
  void MarkCourse(const engine::Transform& runner);

  bool TapResultButton();
  // Taps the index-th upgrade button of the open screen whose next level it
  // can pay for, if there is one.
  void TapUpgradeButton(int index);

  // A sliding obstacle's swing as watched: the turning points it was last
  // seen at give where it is at any time, a swing of the same width and
  // length each way. Until two are seen all it can tell is the span seen.
  struct Swing {
    double t[3] = {};  // the last three samples, the newest last
    float x[3] = {};
    int samples = 0;
    int turns = 0;
    double turnTime[2] = {};  // the last two turning points, the newest last
    float turnX[2] = {};
    float lowest = 0, highest = 0;  // the span seen
    void Add(double time, float at);
    bool known() const { return turns >= 2 && turnTime[1] > turnTime[0]; }
    float At(double time) const;
  };
  struct Obstacle {
    engine::Ref<engine::Collider> collider;
    bool fails = false;                         // red: touching it ends the level
    engine::Ref<engine::Transform> spinsAbout;  // a blade: it sweeps a disc
    bool slides = false;
    Swing swing;  // the centre's x, when it slides
  };
  std::vector<WallSpan> RedWalls() const;
  // Where obstacle `o` (its collider's bounds `b` as seen this frame) is
  // across the course during plan step `s`, when it meets `body` then; the
  // course comes `step` units a frame.
  std::optional<std::pair<float, float>> SweptSpan(const Obstacle& o, const engine::Bounds& b,
                                                   float step, int s, const BodyPart& body) const;
  // Where a sliding centre is across the course over the frames first to
  // last from now (the whole span seen while its swing is not yet known).
  std::pair<float, float> SwingSpan(const Swing& swing, int first, int last) const;
  void MarkObstacleStep(const Obstacle& o, const engine::Bounds& b, float step, int s,
                        const BodyPart& body, const std::vector<BodyPart>& parts,
                        const std::vector<WallSpan>& walls);
  void MarkReach(float runnerX);

  engine::Engine& engine_;
  engine::ui::PointerDriver& pointer_;
  engine::Subscriptions subscriptions_;
  Phase phase_ = Phase::WaitingForLevel;
  uint64_t phaseFrame_ = 0;  // the frame the phase began
  float pointerX_ = 540;

  // What it has seen of the level it plays.
  engine::Ref<engine::Transform> runner_;
  engine::Ref<engine::Transform> course_;  // the part of the level that moves
  std::vector<Obstacle> obstacles_;
  float courseZ_ = 0;
  float courseStep_ = 0;  // world units the course comes on a frame, as seen
  // How the runner answers the finger: world units per reference pixel, as seen.
  float unitsPerPixel_ = 0;
  float lastRunnerX_ = 0;
  float lastPush_ = 0;  // pixels the finger moved last frame
  std::optional<LanePlanner> planner_;
};

}  // namespace runner
