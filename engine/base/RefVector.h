/*
 * Keeps raw pointers in a vector and owns one reference for each entry, so an object listed twice
 * is retained twice. Removal takes the pointer out of the list before releasing it, so a
 * destructor that looks at the list no longer finds the entry. Null must not be added, since
 * entries are retained and released unchecked.
 */
#pragma once
// RefVector: an owning list of counted objects.
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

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
      // The copy retains the new elements before its destructor releases the old ones, so an
      // object in both lists stays alive.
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
  // index may run from 0 to size(), where size() appends.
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
    // Emptied before the first release, so a destructor that reaches back into this list does not
    // disturb the loop.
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
