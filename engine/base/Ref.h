#pragma once
// Ref: an object counted by its owners (intrusive reference counting). A new object is handed to
// the autorelease pool, which the director drains at the end of every frame: one that no list or
// parent keeps by then is released.

namespace eng {

class Ref {
 public:
  void retain() { ++mReferenceCount; }
  void release();
  Ref* autorelease();
  unsigned getReferenceCount() const { return mReferenceCount; }

  // Objects alive right now; tests use it to see that nothing leaks or dies too early.
  static long liveCount();

 protected:
  Ref();
  virtual ~Ref();

 private:
  unsigned mReferenceCount = 1;
};

}  // namespace eng
