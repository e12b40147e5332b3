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
  // Seconds until a running action next changes something (0: at the next frame), at most
  // cap. Actions on paused targets do not count, nor those that only change the look of a
  // node nobody can see: the loop may sleep, and they catch up by the time passed.
  double getQuietTime(double cap) const;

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
