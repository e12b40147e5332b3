#pragma once
// EventListener: the base of the listeners the event dispatcher hands input to, by scene-graph priority.
#include "engine/base/Ref.h"

namespace eng {

class Node;

class EventListener : public Ref {
 public:
  bool isEnabled() const { return mEnabled; }
  void setEnabled(bool enabled) { mEnabled = enabled; }
  Node* getAssociatedNode() const { return mNode; }
  bool isRegistered() const { return mRegistered; }

 protected:
  friend class EventDispatcher;
  Node* mNode = nullptr;
  bool mEnabled = true;
  bool mRegistered = false;
  unsigned long mOrder = 0;
};

}  // namespace eng
