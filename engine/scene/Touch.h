#pragma once
// Touch: one finger's touch, in design points (origin bottom left), with where it started and where it was last.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Touch : public Ref {
 public:
  static Touch* create(int id, const Vec2& location);
  int getID() const { return mId; }
  Vec2 getLocation() const { return mLocation; }
  Vec2 getPreviousLocation() const { return mPrevious; }
  Vec2 getStartLocation() const { return mStart; }
  Vec2 getDelta() const { return mLocation - mPrevious; }
  void moveTo(const Vec2& location) {
    mPrevious = mLocation;
    mLocation = location;
  }

 private:
  int mId = 0;
  Vec2 mLocation, mPrevious, mStart;
};

}  // namespace eng
