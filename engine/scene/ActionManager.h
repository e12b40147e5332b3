#pragma once
// Runs the actions of every node, once a frame, in the order the targets first got an action.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace eng {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager();
  ~ActionManager();
  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  void removeActionByTag(int tag, Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, const Node* target) const;
  std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  void update(float dt);
  // Whether any action runs that must be stepped frame by frame: on a target that is not
  // paused, and not one that only changes the look of a node nobody can see (the loop may
  // sleep; the action catches up by the time passed at the next frame).
  bool hasRunningActions() const;

 private:
  struct Element {
    RefPtr<Node> target;  // a node with actions stays alive until they are removed
    std::vector<RefPtr<Action>> actions;
    bool paused = false;
  };
  Element* find(const Node* target);
  const Element* find(const Node* target) const;
  void prune();
  std::vector<Element> mElements;
  int mUpdating = 0;
};

}  // namespace eng
