#pragma once
// Scale9Sprite: a picture stretched to any size with its corners kept and its edges and centre
// stretched. It is composed once into a surface of its drawn size, then drawn as one picture,
// so no seams show however it is rotated.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/image/Texture2D.h"
#include "engine/scene/Node.h"

typedef struct _cairo_surface cairo_surface_t;

namespace eng {

class Scale9Sprite : public Node {
 public:
  bool deviceBounds(const Renderer& renderer, const AffineTransform& toWorld, Rect& out) const override {
    out = boxBounds(renderer, toWorld, 2);
    return true;
  }
  // capInsets: the centre rectangle, in picture pixels (origin top left); an empty one means
  // the middle third on each axis. Null when the picture cannot be loaded.
  static Scale9Sprite* create(const std::string& file, const Rect& capInsets = Rect());
  ~Scale9Sprite() override;
  const char* kind() const override { return "Scale9Sprite"; }
  void fillInfo(NodeInfo& info) const override { info.file = mFile; }

  void setContentSize(const Size& size) override;
  void setPreferredSize(const Size& size) { setContentSize(size); }
  void setCapInsets(const Rect& insets);
  const Rect& getCapInsets() const { return mInsets; }
  const Size& getOriginalSize() const { return mOriginalSize; }

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) override;
  void appendClipShape(cairo_t* cr, const AffineTransform& nodeToDevice) const override;

 private:
  Scale9Sprite() { mAnchorPoint = Vec2(0.5f, 0.5f); }
  void compose(int width, int height);
  // Draws the composed picture through a copy already turned and placed on the device pixel
  // grid: a turned, filtered picture is the slowest thing to paint, so once its transform holds
  // for a frame it is painted into a copy and then copied as it stands. False when it cannot be
  // done, or while the transform changes from frame to frame.
  // Composed-picture pixels to device pixels.
  AffineTransform composedToDevice(const Renderer& renderer, const AffineTransform& nodeToWorld) const;
  bool drawTurnedCopy(Renderer& renderer, const AffineTransform& m, float alpha);

  RefPtr<Texture2D> mTexture;
  std::string mFile;
  Rect mInsets;
  Size mOriginalSize;
  cairo_surface_t* mComposed = nullptr;
  int mComposedW = 0, mComposedH = 0;
  cairo_surface_t* mTurned = nullptr;
  double mTurnedKey[6] = {0, 0, 0, 0, 0, 0};  // the device transform the copy was made for
  double mLastKey[6] = {0, 0, 0, 0, 0, 0};    // the one of the last drawing
  bool mHasLastKey = false;
  int mTurnedX = 0, mTurnedY = 0;  // where the copy goes on the device
  unsigned long mComposedCount = 0, mTurnedCount = 0;

 public:
  // How many times the picture was composed and turned into its copy (tests of the caches).
  unsigned long composeCount() const { return mComposedCount; }
  unsigned long turnCount() const { return mTurnedCount; }
};

}  // namespace eng
