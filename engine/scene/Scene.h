#pragma once
// Scene: the root of a screen's node tree, the node the director runs.
#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
 public:
  static Scene* create();
  const char* kind() const override { return "Scene"; }

 protected:
  Scene();
};

}  // namespace eng
