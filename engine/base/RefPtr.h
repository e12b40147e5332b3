#pragma once
// RefPtr: an owning handle of a counted object: retains what it holds, releases it when it lets go.
#include <cstddef>
#include <utility>

#include "engine/base/Ref.h"

namespace eng {

// An owning pointer: retains what it holds.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : mPtr(p) {
    if (mPtr) mPtr->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.mPtr) {}
  RefPtr(RefPtr&& o) noexcept : mPtr(o.mPtr) { o.mPtr = nullptr; }
  ~RefPtr() {
    if (mPtr) mPtr->release();
  }
  // reset retains the new pointer before releasing the old one, so self-assignment is safe.
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
  RefPtr& operator=(const RefPtr& o) {
    reset(o.mPtr);
    return *this;
  }
  RefPtr& operator=(RefPtr&& o) noexcept {
    if (this != &o) {
      T* old = mPtr;
      mPtr = o.mPtr;
      o.mPtr = nullptr;
      if (old) old->release();
    }
    return *this;
  }
  RefPtr& operator=(T* p) {
    reset(p);
    return *this;
  }
  void reset(T* p = nullptr) {
    if (p) p->retain();
    T* old = mPtr;
    mPtr = p;
    if (old) old->release();
  }
  T* get() const { return mPtr; }
  T* operator->() const { return mPtr; }
  T& operator*() const { return *mPtr; }
  explicit operator bool() const { return mPtr != nullptr; }
  bool operator==(const T* p) const { return mPtr == p; }

 private:
  T* mPtr = nullptr;
};

}  // namespace eng
