#pragma once
// Scale9Sprite: a picture stretched to any size with its corners kept and its edges and centre
// stretched. It is composed once into a surface of its drawn size, then drawn as one picture,
// so no seams show however it is rotated.
#include <string>

#include "platform/Node.h"
#include "platform/Texture2D.h"

typedef struct _cairo_surface cairo_surface_t;

namespace eng {

class Scale9Sprite : public Node {
 public:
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

  RefPtr<Texture2D> mTexture;
  std::string mFile;
  Rect mInsets;
  Size mOriginalSize;
  cairo_surface_t* mComposed = nullptr;
  int mComposedW = 0, mComposedH = 0;
};

}  // namespace eng
