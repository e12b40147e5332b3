#pragma once
// One downloadable background of the background list: the service's id and the link to its
// picture. Reference-counted; create() returns a new one that is released at the end of the
// frame unless a list keeps it.
#include <string>

#include "engine/base/Ref.h"

class BgModel : public eng::Ref {
 public:
  static BgModel* create();

  int getId() const { return mId; }
  void setId(int id) { mId = id; }
  const std::string& getLink() const { return mLink; }
  void setLink(const std::string& link) { mLink = link; }

 private:
  BgModel() = default;

  int mId = -1;
  std::string mLink;
};
