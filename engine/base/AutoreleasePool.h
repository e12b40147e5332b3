#pragma once
// AutoreleasePool: the objects handed to it are released at the end of the frame (or when it is cleared).
#include <vector>

namespace eng {

class Ref;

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

}  // namespace eng
