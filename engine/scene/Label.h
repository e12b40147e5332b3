#pragma once
// Label: text in a TTF font given by file path, shaped with pango. The layout is shaped once
// and again only when the text or its style changes; the content size is known without drawing.
#include <string>

#include "engine/scene/Node.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo_surface cairo_surface_t;

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
 public:
  // Glyphs may reach past the measured box: half the font size to spare.
  bool deviceBounds(const Renderer& renderer, const AffineTransform& toWorld, Rect& out) const override;
  // dimensions: 0 x 0 for a box that fits the text; a width > 0 wraps lines at that width.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size(0, 0), TextHAlignment hAlignment = TextHAlignment::LEFT,
                              TextVAlignment vAlignment = TextVAlignment::TOP);
  // Loads a font ahead of its first label (while pictures decode on other threads).
  static void preloadFont(const std::string& fontFile);
  ~Label() override;
  const char* kind() const override { return "Label"; }
  void fillInfo(NodeInfo& info) const override {
    info.text = mText;
    info.file = mFontFile;
  }

  void setString(const std::string& text);
  const std::string& getString() const { return mText; }
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return mTextColor; }
  void setColor(const Color3B& color) override;
  void setFontSize(float size);
  float getFontSize() const { return mFontSize; }
  void setAlignment(TextHAlignment h) {
    mHAlign = h;
    invalidate();
  }
  void setAlignment(TextHAlignment h, TextVAlignment v) {
    mHAlign = h;
    mVAlign = v;
    invalidate();
  }
  void setVerticalAlignment(TextVAlignment v) {
    mVAlign = v;
    invalidate();
  }
  TextHAlignment getHorizontalAlignment() const { return mHAlign; }
  void setDimensions(float width, float height);
  void setWidth(float width) { setDimensions(width, mDimensions.height); }
  // Wraps lines longer than width but, unlike a fixed width, keeps the box as wide as the
  // widest line: a short text stays narrow. 0 turns it off.
  void setMaxLineWidth(float width) {
    mMaxLineWidth = width;
    invalidate();
  }
  float getMaxLineWidth() const { return mMaxLineWidth; }
  // Distance between baselines, in points; 0 for the font's own.
  void setLineHeight(float height);
  float getLineHeight() const { return mLineHeight; }
  // The height of one line of this font and size, as the font itself spaces lines.
  float getFontLineHeight() const { return mFontLineHeight; }
  int getLineCount();
  // True when every character of the text has a glyph in the font.
  bool hasAllGlyphs();

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) override;
  void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
             bool parentCascades) override;
  // How many times the text was shaped, and drawn into the label's own picture (tests of the
  // caches).
  unsigned long shapeCount() const { return mShapes; }
  unsigned long rasterCount() const { return mRasters; }

 private:
  Label();
  // Shapes again at once, so the content size is always that of the current text.
  void invalidate() { layout(); }
  void layout();

  std::string mText, mFontFile;
  float mFontSize = 12;
  Size mDimensions;
  float mMaxLineWidth = 0;
  TextHAlignment mHAlign = TextHAlignment::LEFT;
  TextVAlignment mVAlign = TextVAlignment::TOP;
  float mLineHeight = 0;
  Color4B mTextColor{255, 255, 255, 255};
  PangoLayout* mLayout = nullptr;
  float mTextHeight = 0;
  float mFontLineHeight = 0;
  bool mDirty = true;
  unsigned long mShapes = 0;
  // The text drawn once at its drawn size, shown as a picture while the label is not turned
  // and its text, style, colour and size stay the same.
  bool drawRaster(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha, float offsetX, float offsetY);
  cairo_surface_t* mRaster = nullptr;
  double mRasterSx = 0, mRasterSy = 0;
  unsigned long mRasterShape = 0;
  Color4B mRasterColor;
  float mRasterX = 0, mRasterY = 0;  // the picture's top left, in layout points
  unsigned long mRasters = 0;
};

}  // namespace eng
