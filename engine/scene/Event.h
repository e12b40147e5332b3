#pragma once
// Event: what a listener is handed with a touch or a key; it can be stopped from reaching listeners further down.

namespace eng {

class Node;

class Event {
 public:
  enum class Type { TOUCH, KEYBOARD };
  explicit Event(Type type) : mType(type) {}
  Type getType() const { return mType; }
  void stopPropagation() { mStopped = true; }
  bool isStopped() const { return mStopped; }
  Node* getCurrentTarget() const { return mCurrentTarget; }
  void setCurrentTarget(Node* node) { mCurrentTarget = node; }

 private:
  Type mType;
  bool mStopped = false;
  Node* mCurrentTarget = nullptr;
};

}  // namespace eng
