// Actions as the screens use them: timing of the 0.25 s transitions at any frame rate, the
// order of a sequence and its callbacks, callbacks that remove their own node, endless
// repetition without drift, reverse and copy, stopping, waiting for the scene, frame animation.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/image/Texture2D.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/EngineProbes.h"

namespace {

using namespace eng;
using testsupport::ProbeLog;
using testsupport::ProbeNode;

// Frame rates at which 0.25 s is a whole number of frames.
constexpr float kFrameRates[] = {60, 144};

// Gives each test the fixture's clock and a node already in the running scene. The tests share one
// pattern: put an action on a node, advance time with frame() or step(), then compare the node's
// values, the callback counts or the probe logs with what the elapsed time calls for. An action's
// first frame shows its start, so its end comes one frame after its nominal duration; many checks
// below step for the duration plus 1/60 s or allow one dt for this reason.
class ActionTest : public testsupport::EngineFixture {
 protected:
  double now() const { return director()->getTotalTime(); }
  Node* addNode() {
    Node* n = Node::create();
    scene()->addChild(n);
    return n;
  }
};

// ---- timing

struct TimedCase {
  const char* name;
  // A factory and not an action, because the table is walked once per frame rate and each run
  // needs a new object.
  std::function<FiniteTimeAction*()> make;
  uint8_t startOpacity;
  std::function<float(const Node*)> value;  // what the action changes
  float start, end;
  float stepTolerance;  // opacities are whole numbers
};

const TimedCase kTimed[] = {
    {"MoveTo", [] { return MoveTo::create(0.25f, Vec2(100, 0)); }, 255, [](const Node* n) { return n->getPositionX(); },
     0, 100, 0.01f},
    {"MoveBy", [] { return MoveBy::create(0.25f, Vec2(100, 0)); }, 255, [](const Node* n) { return n->getPositionX(); },
     0, 100, 0.01f},
    {"FadeIn", [] { return FadeIn::create(0.25f); }, 0, [](const Node* n) { return float(n->getOpacity()); }, 0, 255,
     1.01f},
    {"FadeOut", [] { return FadeOut::create(0.25f); }, 255, [](const Node* n) { return float(n->getOpacity()); }, 255,
     0, 1.01f},
};

// At 60 fps 0.25 s is 15 frames and at 144 fps it is 36, so the end falls on a frame and the
// checks can be as tight as one dt.
TEST_F(ActionTest, TransitionActionsEndWithinOneFrameOfTheirDurationAndRunLinearly) {
  for (const TimedCase& c : kTimed) {
    for (float fps : kFrameRates) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(fps)) + " fps");
      const float dt = 1 / fps;
      Node* node = addNode();
      node->setOpacity(c.startOpacity);
      node->runAction(c.make());
      const double started = now();
      double endedAt = -1;
      std::vector<float> values;
      // Bounded by one second of frames, so an action that does not reach its end fails the
      // assertion below instead of looping on.
      for (int i = 0; i < int(fps) && endedAt < 0; ++i) {
        frame(dt);
        float v = c.value(node);
        values.push_back(v);
        if (std::fabs(v - c.end) < 1e-3f) endedAt = now() - started;
      }
      ASSERT_GE(endedAt, 0) << "never reached its end";
      EXPECT_GE(endedAt, 0.25 - 1e-4) << "reached its end too early";
      // At 60 fps the start frame and 15 moving frames put the end at 16/60 = 0.267 s, just inside
      // this limit.
      EXPECT_LE(endedAt, 0.25 + dt + 1e-4) << "reached its end more than a frame late";
      EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

      // Equal steps between the first frame that moves and the last (fades round to whole values).
      const float step = (c.end - c.start) * dt / 0.25f;
      // At 60 fps a move advances 100 / 15 = 6.67 per frame and a fade 255 / 15 = 17. The loop
      // leaves out the first pair of values and the last one, where a start frame or a clamped end
      // may give a shorter step.
      for (std::size_t i = 2; i + 1 < values.size(); ++i)
        EXPECT_NEAR(values[i] - values[i - 1], step, c.stepTolerance) << "frame " << i;
      node->removeFromParent();
    }
  }
}

// ---- sequences

TEST_F(ActionTest, SequenceRunsItsPartsInOrderAndEachCallbackWhenThePartsBeforeItHaveEnded) {
  struct Seen {
    std::string name;
    double at;
    float x;
    int opacity;
  };
  std::vector<Seen> seen;
  Node* node = addNode();
  // The callbacks write to seen by reference, so it must outlive the step() below; the name is
  // kept as a pointer, which is enough for string literals.
  auto note = [&](const char* name) {
    return CallFunc::create([&seen, this, node, name] {
      seen.push_back({name, now(), node->getPositionX(), node->getOpacity()});
    });
  };
  node->runAction(Sequence::create(note("first"), MoveBy::create(0.1f, Vec2(10, 0)), note("moved"),
                                   FadeTo::create(0.1f, 0), note("faded"), DelayTime::create(0.05f), note("end")));
  step(0.5f);

  ASSERT_EQ(seen.size(), 4u);
  const double dt = 1.0 / 60;
  // Running sums of the parts before each callback: nothing, the 0.1 s move, the 0.1 s fade, then
  // the 0.05 s delay.
  const double ends[] = {0, 0.1, 0.2, 0.25};
  const char* names[] = {"first", "moved", "faded", "end"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(seen[i].name, names[i]);
    EXPECT_GE(seen[i].at, ends[i] - 1e-4);
    EXPECT_LE(seen[i].at, ends[i] + dt + 1e-4);
  }
  EXPECT_EQ(seen[0].x, 0);
  EXPECT_EQ(seen[1].x, 10) << "the move is complete when the callback after it runs";
  EXPECT_EQ(seen[1].opacity, 255) << "the fade after the callback has not begun";
  EXPECT_EQ(seen[2].opacity, 0);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The removal happens while the layer's own sequence is being stepped, so the engine has to
// survive losing the node and its actions in the middle of that step. By the time the checks run,
// layer points to a destroyed node; they therefore read only the local counters and the logs,
// which the shared pointers keep alive.
TEST_F(ActionTest, ACallbackThatRemovesItsOwnNodeWithCleanupEndsEverythingOfThatNode) {
  // As the screen manager's transition ends do: the layer's own sequence removes the layer.
  auto layerLog = std::make_shared<ProbeLog>(), childLog = std::make_shared<ProbeLog>();
  ProbeNode* layer = ProbeNode::create(layerLog);
  scene()->addChild(layer);
  layer->addChild(ProbeNode::create(childLog));
  // The child has an endless action of its own, so its release shows that cleanup reaches down the
  // tree and not only to the removed node.
  layer->getChildren()[0]->runAction(RepeatForever::create(RotateBy::create(1, 360)));
  int ticks = 0, ticksAtRemoval = -1, exits = 0, removed = 0, after = 0;
  std::size_t movesAtRemoval = 0;
  layer->schedule([&](float) { ++ticks; }, 0.05f, "tick");
  layer->setOnExitCallback([&] { ++exits; });
  layer->runAction(Sequence::create(FadeOut::create(0.25f), CallFunc::create([&] {
                                      // Snapshots taken at the moment of removal. Any later tick
                                      // or move makes the final numbers differ from them.
                                      ticksAtRemoval = ticks;
                                      movesAtRemoval = layerLog->positions.size();
                                      scene()->removeChild(layer, true);
                                      ++removed;
                                    }),
                                    CallFunc::create([&] { ++after; })));
  layer->runAction(MoveBy::create(1, Vec2(100, 0)));  // steps after the sequence, same frame
  // Four times the length of the fade, which leaves plenty of frames in which something not
  // stopped would show itself.
  step(1);

  EXPECT_EQ(removed, 1);
  EXPECT_EQ(after, 0) << "nothing of the sequence runs after the removal";
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(ticks, ticksAtRemoval) << "scheduled callbacks stopped";
  EXPECT_EQ(layerLog->positions.size(), movesAtRemoval) << "the node's other action stopped";
  EXPECT_TRUE(layerLog->dead) << "released once nothing keeps it";
  EXPECT_TRUE(childLog->dead);
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(ActionTest, RemoveSelfEndsItsSequence) {
  auto log = std::make_shared<ProbeLog>();
  ProbeNode* node = ProbeNode::create(log);
  scene()->addChild(node);
  int after = 0;
  // The last callback sits behind the removal in the same sequence, so it would run only if the
  // sequence went on after its node was gone.
  node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
  step(0.5f);
  EXPECT_TRUE(log->dead);
  EXPECT_EQ(after, 0);
}

// ---- repetition

TEST_F(ActionTest, RepeatForeverKeepsItsPeriodOverManyRounds) {
  // At 45 fps a round of 0.25 s is 11.25 frames and ends between two of them. If the leftover were
  // dropped, each round would take 12 frames, or 0.267 s, and the error would pass one frame by
  // the second round after the first.
  for (float fps : {45.f, 60.f, 144.f}) {
    SCOPED_TRACE(std::to_string(int(fps)) + " fps");
    const float dt = 1 / fps;
    Node* node = addNode();
    std::vector<double> rounds;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { rounds.push_back(now()); }))));
    const double started = now();
    step(10, dt);
    // Ten seconds hold 40 rounds at most; the lower bound leaves room for the start frame and for
    // rounding.
    ASSERT_GE(rounds.size(), 38u);
    EXPECT_LE(rounds.size(), 40u);
    EXPECT_GE(rounds[0] - started, 0.25 - 1e-4);
    // Each round is measured from the first one, not from the one before, so that small errors
    // adding up are caught.
    for (std::size_t k = 1; k < rounds.size(); ++k)
      ASSERT_NEAR(rounds[k] - rounds[0], 0.25 * k, dt + 1e-4) << "round " << k;
    node->removeFromParent();
  }
}

// Half a period is 22.5 frames at 45 fps, so the turning point falls between frames and the time
// left over has to carry into the next move. One frame covers 4.4 units, which makes the tolerance
// of 0.5 much finer than a lost frame.
TEST_F(ActionTest, RepeatForeverOfABackAndForthMoveStaysOnItsPath) {
  const float fps = 45, dt = 1 / fps;
  Node* node = addNode();
  node->runAction(
      RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(-100, 0)))));
  const double started = now();
  for (int i = 0; i < int(20 * fps); ++i) {
    frame(dt);
    // A triangle wave of period 1 s; the first frame shows the start.
    double phase = std::fmod(now() - started - dt, 1.0);
    // Phase 0.25 gives 50 on the way out and phase 0.75 gives 50 on the way back.
    double expected = phase < 0.5 ? 200 * phase : 200 * (1 - phase);
    ASSERT_NEAR(node->getPositionX(), expected, 0.5) << "at " << now() - started << " s";
  }
}

TEST_F(ActionTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
  Node* node = addNode();
  int calls = 0;
  node->runAction(
      Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })), 3));
  // The three rounds need 0.3 s; the rest of the second would reveal a fourth.
  step(1);
  EXPECT_EQ(calls, 3);
  EXPECT_FLOAT_EQ(node->getPositionX(), 30);
}

// ---- reverse and copy

struct State {
  // The defaults are the values of a new node, so State{} also serves as the state expected after
  // an action has been undone.
  float x = 0, y = 0, scale = 1, rotation = 0;
  int opacity = 255;
};

// Positions, scale and rotation are sums of float steps and get a tolerance; opacity is a whole
// number and must match exactly.
void expectState(const Node* n, const State& s) {
  EXPECT_NEAR(n->getPositionX(), s.x, 1e-3);
  EXPECT_NEAR(n->getPositionY(), s.y, 1e-3);
  EXPECT_NEAR(n->getScale(), s.scale, 1e-4);
  EXPECT_NEAR(n->getRotation(), s.rotation, 1e-3);
  EXPECT_EQ(n->getOpacity(), s.opacity);
}

// The forward action must last 0.2 s, because the test steps by fixed times to reach first its end
// and then the end of its reverse.
struct ReverseCase {
  const char* name;
  std::function<FiniteTimeAction*()> make;  // 0.2 s
  State afterForward;
};

const ReverseCase kReverse[] = {
    {"MoveBy", [] { return MoveBy::create(0.2f, Vec2(50, 20)); }, {50, 20, 1, 0, 255}},
    {"ScaleBy", [] { return ScaleBy::create(0.2f, 2); }, {0, 0, 2, 0, 255}},
    {"RotateBy", [] { return RotateBy::create(0.2f, 90); }, {0, 0, 1, 90, 255}},
    {"FadeOut", [] { return FadeOut::create(0.2f); }, {0, 0, 1, 0, 0}},
    {"Sequence",
     [] { return Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), FadeOut::create(0.1f)); },
     {10, 0, 1, 0, 0}},
};

// Both directions run in one sequence on a new node. The reverse is made before the forward action
// has run, so it can depend only on how the action was defined and not on where a node happened to
// be.
TEST_F(ActionTest, ReverseUndoesTheAction) {
  for (const ReverseCase& c : kReverse) {
    SCOPED_TRACE(c.name);
    Node* node = addNode();
    FiniteTimeAction* forward = c.make();
    auto* back = static_cast<FiniteTimeAction*>(forward->reverse());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), forward->getDuration());
    node->runAction(Sequence::create(forward, back));
    // The start frame plus 0.2 s stops exactly where the forward part is complete and the reverse
    // has not yet changed anything.
    step(0.2f + 1.f / 60);
    expectState(node, c.afterForward);
    step(0.3f);
    expectState(node, State{});
    node->removeFromParent();
  }
}

TEST_F(ActionTest, AReversedSequenceRunsItsPartsBackwards) {
  Node* node = addNode();
  // The node is placed where the forward sequence would have left it, moved by 10 and faded out,
  // so the reversed one should bring it back to 0 and 255.
  node->setPosition(10, 0);
  node->setOpacity(0);
  node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), FadeOut::create(0.1f))->reverse());
  step(0.1f + 1.f / 60);
  EXPECT_EQ(node->getOpacity(), 255) << "the fade comes first";
  EXPECT_FLOAT_EQ(node->getPositionX(), 10) << "the move has not begun";
  step(0.2f);
  EXPECT_FLOAT_EQ(node->getPositionX(), 0);
}

TEST_F(ActionTest, ActionsWithoutAReverseSayNull) {
  EXPECT_EQ(MoveTo::create(0.1f, Vec2(1, 1))->reverse(), nullptr);
  // One part without a reverse is enough to make the whole sequence return null, so callers must
  // check the result before running it.
  EXPECT_EQ(Sequence::create(MoveBy::create(0.1f, Vec2(1, 1)), MoveTo::create(0.1f, Vec2(0, 0)))->reverse(), nullptr);
  EXPECT_NE(dynamic_cast<FadeOut*>(FadeIn::create(0.1f)->reverse()), nullptr);
  EXPECT_NE(dynamic_cast<FadeIn*>(FadeOut::create(0.1f)->reverse()), nullptr);
}

TEST_F(ActionTest, ACloneRunsOnItsOwnFromTheStartOfItsNewTarget) {
  Node* a = addNode();
  Node* b = addNode();
  b->setPosition(0, 50);
  int calls = 0;
  auto* move = MoveBy::create(0.2f, Vec2(100, 0));
  auto* seq = Sequence::create(move, CallFunc::create([&] { ++calls; }));
  a->runAction(seq);
  step(0.1f);
  // The copy is made while the original is about halfway. If it carried over the progress, b would
  // not travel the full 100; if it carried over the start, b would lose its y of 50.
  b->runAction(seq->clone());
  step(0.5f);
  EXPECT_FLOAT_EQ(a->getPositionX(), 100);
  EXPECT_FLOAT_EQ(b->getPositionX(), 100);
  EXPECT_FLOAT_EQ(b->getPositionY(), 50);
  EXPECT_EQ(calls, 2) << "the copy calls the same function";
}

TEST_F(ActionTest, RepeatForeverCopiesAndReversesItsInnerAction) {
  Node* a = addNode();
  Node* b = addNode();
  Node* c = addNode();
  auto* spin = RepeatForever::create(RotateBy::create(1, 90));
  a->runAction(spin);
  b->runAction(spin->clone());
  RepeatForever* back = spin->reverse();
  ASSERT_NE(back, nullptr);
  c->runAction(back);
  // 2.5 s at 90 degrees a second is 225. The start frame costs 1.5 degrees at 60 fps, which the
  // tolerance of 2 covers. Rotation is not wrapped into a single turn, so the reverse reads -225.
  step(2.5f);
  EXPECT_NEAR(a->getRotation(), 225, 2);
  EXPECT_NEAR(b->getRotation(), 225, 2);
  EXPECT_NEAR(c->getRotation(), -225, 2);
  EXPECT_EQ(RepeatForever::create(MoveTo::create(1, Vec2(0, 0)))->reverse(), nullptr);
}

TEST_F(ActionTest, OneActionObjectCanBeRunAgainAfterItEnded) {
  // A screen keeps its transition actions and runs them each time it is shown.
  RefPtr<FiniteTimeAction> show = MoveTo::create(0.25f, Vec2(0, 0));
  // The RefPtrs hold the actions between rounds, when no sequence may be left that keeps them.
  RefPtr<FiniteTimeAction> fadeIn = FadeIn::create(0.25f);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Node* layer = addNode();
    // Each round has a new node at the far position, so both actions must read their start again
    // from the target they are given.
    layer->setPosition(-720, 0);
    layer->setOpacity(0);
    int ended = 0;
    layer->runAction(Sequence::create(show.get(), CallFunc::create([&] { ++ended; })));
    layer->runAction(Sequence::create(fadeIn.get(), CallFunc::create([&] { ++ended; })));
    step(0.25f + 1.f / 60);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_EQ(ended, 2);
    layer->removeFromParent();
    frame();
  }
}

// ---- stopping

TEST_F(ActionTest, StopAllActionsStopsEveryActionAndItsCallbacks) {
  Node* node = addNode();
  int calls = 0;
  node->runAction(MoveBy::create(1, Vec2(100, 0)));
  node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
  node->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ++calls; })));
  step(0.1f);
  EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
  // The count has to drop at once, without another frame passing.
  node->stopAllActions();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  const Vec2 at = node->getPosition();
  const float rotation = node->getRotation();
  // Passes the 0.2 s mark at which the stopped sequence would have called its function.
  step(1);
  EXPECT_EQ(node->getPosition(), at);
  EXPECT_EQ(node->getRotation(), rotation);
  EXPECT_EQ(calls, 0);

  // The node takes new actions afterwards.
  node->runAction(MoveBy::create(0.1f, Vec2(5, 0)));
  step(0.2f);
  EXPECT_FLOAT_EQ(node->getPositionX(), at.x + 5);
}

TEST_F(ActionTest, StopByTagAndByObjectStopOnlyThatAction) {
  Node* node = addNode();
  auto* move = MoveBy::create(1, Vec2(100, 0));
  auto* rotate = RotateBy::create(1, 90);
  auto* fade = FadeOut::create(1);
  // Only the fade has this tag, so it can be stopped by tag while the rotation is stopped by
  // pointer and the move is left to finish.
  fade->setTag(7);
  node->runAction(move);
  node->runAction(rotate);
  node->runAction(fade);
  EXPECT_EQ(node->getActionByTag(7), fade);
  step(0.1f);
  node->stopActionByTag(7);
  node->stopAction(rotate);
  EXPECT_EQ(node->getActionByTag(7), nullptr);
  const float rotation = node->getRotation();
  const int opacity = node->getOpacity();
  // With the 0.1 s already run, this takes the move past its 1 s even with the start frame.
  step(1);
  EXPECT_FLOAT_EQ(node->getPositionX(), 100);
  EXPECT_EQ(node->getRotation(), rotation);
  EXPECT_EQ(node->getOpacity(), opacity);
}

// ---- nodes outside the running scene

TEST_F(ActionTest, ActionsOfANodeOutsideTheRunningSceneWaitUntilItEnters) {
  // The node has no parent yet, so the RefPtr is what keeps it alive through the wait.
  RefPtr<Node> node = Node::create();
  int calls = 0;
  node->runAction(MoveBy::create(0.25f, Vec2(100, 0)));
  node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })));
  // Longer than both actions, so time counted while outside the scene would have finished them.
  step(1);
  EXPECT_EQ(node->getPositionX(), 0);
  EXPECT_EQ(calls, 0);

  scene()->addChild(node.get());
  const double entered = now();
  double endedAt = -1;
  for (int i = 0; i < 60 && endedAt < 0; ++i) {
    frame();
    if (node->getPositionX() == 100) endedAt = now() - entered;
  }
  // The middle and the tolerance together span 0.25 s to 0.25 s plus one frame of 1/60.
  EXPECT_NEAR(endedAt, 0.25 + 1.0 / 120, 1.0 / 120 + 1e-4) << "the move runs its full time after entering";
  EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, ANodeRemovedWithoutCleanupPausesItsActionsAndResumesThemWhenAddedAgain) {
  Node* node = addNode();
  // The scene gives up its hold when the node is removed; this one keeps the node for adding
  // again.
  RefPtr<Node> keep(node);
  node->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
  step(0.25f);
  scene()->removeChild(node, false);
  const float x = node->getPositionX();
  EXPECT_GT(x, 20);
  EXPECT_LT(x, 80);
  step(1);
  EXPECT_EQ(node->getPositionX(), x);
  scene()->addChild(node);
  // About 0.45 s of the 0.5 s have now run. Had the second outside the scene counted, the move
  // would already be at 100.
  step(0.2f);
  EXPECT_LT(node->getPositionX(), 100);
  step(0.2f);
  EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

// ---- fades

TEST_F(ActionTest, AFadeStartsFromTheNodesOwnOpacityAndCallsItsSetterEachFrame) {
  // The first and last values are what the setter should receive, which need not be what
  // getOpacity() returns: with keepOwn the setter logs the call but leaves the node's value as it
  // was.
  struct Case {
    const char* name;
    bool keepOwn;  // the setter leaves the node's own value alone
    int own;       // the node's own opacity when the fade starts
    bool fadeIn;
    int first, last;
  };
  const Case cases[] = {
      {"fade-out from half", false, 128, false, 128, 0},
      {"fade-in from zero", false, 0, true, 0, 255},
      {"fade-out of a node that fades its children", true, 255, false, 255, 0},
      {"fade-in of a node that fades its children", true, 0, true, 0, 255},
      {"fade-in when the own value was left at 255", true, 255, true, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto log = std::make_shared<ProbeLog>();
    ProbeNode* node = ProbeNode::create(log, c.keepOwn);
    scene()->addChild(node);
    // The qualified call goes past the probe's setter, so the starting value is stored even with
    // keepOwn and does not enter the log.
    node->Node::setOpacity(uint8_t(c.own));
    node->runAction(c.fadeIn ? static_cast<Action*>(FadeIn::create(0.25f)) : FadeOut::create(0.25f));
    int frames = 0;
    // The limit of 60 frames stops a fade that does not end from hanging the test.
    while (node->getNumberOfRunningActions() > 0 && frames < 60) {
      frame();
      ++frames;
    }
    ASSERT_FALSE(log->opacities.empty());
    EXPECT_EQ(log->opacities.size(), std::size_t(frames)) << "one call of the setter per frame";
    EXPECT_EQ(log->opacities.front(), c.first);
    EXPECT_EQ(log->opacities.back(), c.last);
    for (std::size_t i = 1; i < log->opacities.size(); ++i) {
      if (c.fadeIn) {
        EXPECT_GE(log->opacities[i], log->opacities[i - 1]);
      } else {
        EXPECT_LE(log->opacities[i], log->opacities[i - 1]);
      }
    }
    if (c.keepOwn) {
      EXPECT_EQ(node->getOpacity(), c.own) << "the node's own value is the setter's business";
    }
    node->removeFromParent();
  }
}

TEST_F(ActionTest, AFadeInASequenceReadsTheOpacityWhenItsTurnComes) {
  auto log = std::make_shared<ProbeLog>();
  ProbeNode* node = ProbeNode::create(log);
  scene()->addChild(node);
  auto* fade = FadeOut::create(0.1f);
  node->runAction(Sequence::create(DelayTime::create(0.1f), fade));
  step(0.05f);
  node->setOpacity(100);  // changed after the sequence began, before the fade's turn
  // Drops the entry made by the line above, so that front() is the fade's own first call. A fade
  // that had read its start when the sequence began would give 255 there.
  log->opacities.clear();
  step(0.3f);
  ASSERT_FALSE(log->opacities.empty());
  EXPECT_EQ(log->opacities.front(), 100);
  EXPECT_EQ(log->opacities.back(), 0);
}

// ---- frame animation

class AnimateTest : public ActionTest {
 protected:
  // The 50 by 10 texture is cut into five frames side by side; frame 3, for example, starts at x =
  // 30.
  void SetUp() override {
    ActionTest::SetUp();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 50, 10);
    Texture2D* texture = Texture2D::createWithSurface(surface, Size(50, 10));
    for (int i = 0; i < 5; ++i) frames.pushBack(SpriteFrame::createWithTexture(texture, Rect(i * 10.f, 0, 10, 10)));
  }
  // Compares frame objects by identity, since all five have the same size and texture. Returns -1
  // for a frame that is not in the list.
  int shown(const Sprite* sprite) const {
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (frames.at(i) == sprite->getSpriteFrame()) return int(i);
    return -1;
  }
  // The frames shown, each with the time it first appeared.
  std::vector<std::pair<int, double>> play(Sprite* sprite, Action* action, float seconds, float dt) {
    // An entry is added only when the frame changes, so the same frame shown twice running counts
    // once and its time is that of its first appearance.
    std::vector<std::pair<int, double>> seen;
    sprite->runAction(action);
    const double started = now();
    // Adding 0.5 rounds to the nearest count: 0.6 s at 30 fps gives 18 frames even if the division
    // comes out just below 18.
    for (int i = 0; i < int(seconds / dt + 0.5f); ++i) {
      frame(dt);
      int index = shown(sprite);
      if (seen.empty() || seen.back().first != index) seen.emplace_back(index, now() - started);
    }
    return seen;
  }
  RefVector<SpriteFrame> frames;  // 0..3 animate; 4 is the sprite's own
};

TEST_F(AnimateTest, ShowsTheFramesInOrderEachForItsDelay) {
  for (float fps : {30.f, 60.f, 144.f}) {
    SCOPED_TRACE(std::to_string(int(fps)) + " fps");
    const float dt = 1 / fps;
    Sprite* sprite = Sprite::createWithSpriteFrame(frames.at(4));
    scene()->addChild(sprite);
    auto* animation = Animation::createWithSpriteFrames({frames.at(0), frames.at(1), frames.at(2), frames.at(3)}, 0.1f);
    auto seen = play(sprite, Animate::create(animation), 0.6f, dt);
    // Four entries also mean that the sprite's own frame 4 was not seen, neither before the first
    // frame nor after the last.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_LE(seen[0].second, dt + 1e-4) << "the first frame shows at once";
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(seen[i].first, i);
      const double since = seen[i].second - seen[0].second;
      EXPECT_GE(since, 0.1 * i - 1e-4) << "frame " << i << " too early";
      // At 144 fps a delay of 0.1 s is 14.4 frames, so a change can come up to one dt after its
      // exact time.
      EXPECT_LE(since, 0.1 * i + dt + 1e-4) << "frame " << i << " late";
    }
    sprite->removeFromParent();
  }
}

TEST_F(AnimateTest, RestoresTheOriginalFrameLoopsAndReverses) {
  const float dt = 1.f / 60;
  // Two loops of three frames at 0.1 s take 0.6 s, which leaves time within the 1 s of play for
  // the original frame to come back as the last entry.
  auto* animation = Animation::createWithSpriteFrames({frames.at(0), frames.at(1), frames.at(2)}, 0.1f, 2);
  animation->setRestoreOriginalFrame(true);
  Sprite* sprite = Sprite::createWithSpriteFrame(frames.at(4));
  scene()->addChild(sprite);
  auto seen = play(sprite, Animate::create(animation), 1, dt);
  std::vector<int> order;
  for (auto& s : seen) order.push_back(s.first);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2, 4}));

  auto* once = Animation::createWithSpriteFrames({frames.at(0), frames.at(1), frames.at(2)}, 0.1f);
  // This animation does not ask for the original frame, so the list ends with 0 and not with 4.
  seen = play(sprite, Animate::create(once)->reverse(), 0.5f, dt);
  order.clear();
  for (auto& s : seen) order.push_back(s.first);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
}

}  // namespace
