#pragma once
// Intrusive reference counting with an autorelease pool that the director drains at the end
// of every frame: a new object that no list or parent keeps is released then.
#include <cstddef>
#include <utility>
#include <vector>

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

class AutoreleasePool {
 public:
  static AutoreleasePool* getInstance();
  void addObject(Ref* object) { mObjects.push_back(object); }
  // Releases every object added since the last drain (objects added while draining are kept
  // for the next one).
  void clear();
  std::size_t size() const { return mObjects.size(); }
  bool contains(const Ref* object) const;

 private:
  std::vector<Ref*> mObjects;
};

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

// An owning list: retains each element while it is in the list.
template <class T>
class RefVector {
 public:
  RefVector() = default;
  RefVector(const RefVector& o) : mItems(o.mItems) {
    for (T* p : mItems) p->retain();
  }
  RefVector& operator=(const RefVector& o) {
    if (this != &o) {
      RefVector copy(o);
      std::swap(mItems, copy.mItems);
    }
    return *this;
  }
  ~RefVector() { clear(); }

  void pushBack(T* p) {
    p->retain();
    mItems.push_back(p);
  }
  void insert(std::size_t index, T* p) {
    p->retain();
    mItems.insert(mItems.begin() + index, p);
  }
  void popBack() {
    T* p = mItems.back();
    mItems.pop_back();
    p->release();
  }
  void erase(std::size_t index) {
    T* p = mItems[index];
    mItems.erase(mItems.begin() + index);
    p->release();
  }
  // Removes the first element equal to p; false when there is none.
  bool eraseObject(const T* p) {
    for (std::size_t i = 0; i < mItems.size(); ++i)
      if (mItems[i] == p) {
        erase(i);
        return true;
      }
    return false;
  }
  void clear() {
    std::vector<T*> items;
    std::swap(items, mItems);
    for (T* p : items) p->release();
  }
  bool contains(const T* p) const {
    for (T* q : mItems)
      if (q == p) return true;
    return false;
  }
  T* at(std::size_t i) const { return mItems[i]; }
  T* front() const { return mItems.front(); }
  T* back() const { return mItems.back(); }
  std::size_t size() const { return mItems.size(); }
  bool empty() const { return mItems.empty(); }
  typename std::vector<T*>::const_iterator begin() const { return mItems.begin(); }
  typename std::vector<T*>::const_iterator end() const { return mItems.end(); }

 private:
  std::vector<T*> mItems;
};

}  // namespace eng
