#pragma once
// A node type for the engine tests: it records every call of its (virtual) opacity and
// position setters and its own death into a log that it shares with the test, so a node
// that outlives the test's body still has somewhere to write.
#include <memory>
#include <vector>

#include "engine/scene/Node.h"

namespace testsupport {

struct ProbeLog {
  std::vector<int> opacities;
  std::vector<eng::Vec2> positions;
  bool dead = false;
};

class ProbeNode : public eng::Node {
 public:
  // keepOwnOpacity: the opacity setter does not pass the value on to the node's own opacity,
  // as a layer that fades its children instead of itself does.
  static ProbeNode* create(const std::shared_ptr<ProbeLog>& log, bool keepOwnOpacity = false) {
    auto* n = new ProbeNode(log, keepOwnOpacity);
    n->autorelease();
    return n;
  }
  ~ProbeNode() override { mLog->dead = true; }

  using eng::Node::setPosition;
  void setOpacity(uint8_t opacity) override {
    mLog->opacities.push_back(opacity);
    if (!mKeepOwnOpacity) eng::Node::setOpacity(opacity);
  }
  void setPosition(const eng::Vec2& position) override {
    mLog->positions.push_back(position);
    eng::Node::setPosition(position);
  }

 private:
  ProbeNode(std::shared_ptr<ProbeLog> log, bool keepOwnOpacity)
      : mLog(std::move(log)), mKeepOwnOpacity(keepOwnOpacity) {
    mLog->dead = false;
  }
  std::shared_ptr<ProbeLog> mLog;
  bool mKeepOwnOpacity;
};

}  // namespace testsupport
