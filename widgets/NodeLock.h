#pragma once
// One node of the 3 x 3 pattern grid: a lock item shown as a plain picture fitted to the
// 170 x 170 item square, or (kind 1) as a photo cut to a disc inside a frame.
#include <string>

#include "engine/scene/Node.h"

class NodeLock : public eng::Node {
 public:
  static constexpr int kKindPhoto = 1;
  static constexpr int kKindPicture = 2;

  // Null when a photo-look picture cannot be loaded; a plain picture that cannot be loaded
  // leaves the node empty but still there.
  static NodeLock* create(const std::string& path, int kind);
  const char* kind() const override { return "NodeLock"; }
  void fillInfo(eng::NodeInfo& info) const override { info.file = mPath; }

  // Radius of the photo disc inside the frame; 0 when the frame picture is missing.
  static float discRadius();

  const std::string& getPath() const { return mPath; }
  int getKind() const { return mKind; }
  bool isSelected() const { return mIsSelected; }
  void setSelected(bool selected) { mIsSelected = selected; }

  std::string mPath;
  int mKind = kKindPicture;
  bool mIsSelected = false;

 private:
  NodeLock() = default;
  bool init();
};
