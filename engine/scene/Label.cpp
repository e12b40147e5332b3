/*
 * Lays out text with pango and paints it through cairo. Setters that affect the shape of the text
 * call invalidate(), and layout() runs again when visit(), draw() or a text query finds mDirty
 * set. Each layout raises mShapes, which tells drawRaster() that its cached picture is out of
 * date. draw() tries that picture first and falls back to drawing the layout directly when the
 * label is turned, mirrored or too large. The text library is reached through pango(); without it
 * the label keeps its given size and draws nothing.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/FontCache.h"
#include "engine/scene/PangoLibrary.h"
#include "engine/scene/Renderer.h"

namespace eng {
namespace {
// Sets the layout's font: the family of the font file at a size in points.
void setFont(PangoLayout* layout, const FontCache::Font& font, float size) {
  PangoFontDescription* desc = pango().pango_font_description_new();
  pango().pango_font_description_set_family(desc, font.family.c_str());
  // An absolute size is in the layout's own units, not in points at a screen resolution: 48 is
  // passed as 48 * 1024.
  pango().pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  pango().pango_layout_set_font_description(layout, desc);
  pango().pango_font_description_free(desc);
}
}  // namespace

Label::Label() { mAnchorPoint = Vec2(0.5f, 0.5f); }

Label::~Label() {
  if (mLayout) pango().g_object_unref(mLayout);
  if (mRaster) cairo_surface_destroy(mRaster);
}

bool Label::deviceBounds(const Renderer& renderer, const AffineTransform& toWorld, Rect& out) const {
  // The last argument grows with the font, whose ink may reach past the box: font size 40 at
  // scales 2 and 1.5 gives 2 + 40 * 2 / 2 = 42.
  out = boxBounds(renderer, toWorld, 2 + mFontSize * std::max(renderer.scaleX(), renderer.scaleY()) / 2);
  return true;
}

void Label::preloadFont(const std::string& fontFile) {
  // Measuring a character opens the font file and sets up its face, the costly part of a
  // first label.
  const FontCache::Font& font = FontCache::getInstance()->fontForFile(fontFile);
  if (!font.context) return;
  PangoLayout* layout = pango().pango_layout_new(font.context);
  setFont(layout, font, 48);
  pango().pango_layout_set_text(layout, "0", -1);
  PangoRectangle logical;
  pango().pango_layout_get_extents(layout, nullptr, &logical);
  pango().g_object_unref(layout);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  auto* l = new Label();
  l->mText = text;
  l->mFontFile = fontFile;
  l->mFontSize = fontSize;
  l->mDimensions = dimensions;
  l->mHAlign = hAlignment;
  l->mVAlign = vAlignment;
  // Laid out at once, so the content size is right before the caller places the label.
  l->layout();
  l->autorelease();
  return l;
}

void Label::setString(const std::string& text) {
  if (text == mText) return;
  mText = text;
  invalidate();
}

void Label::setTextColor(const Color4B& color) {
  // A colour is no part of the layout, so nothing is laid out again; drawRaster() compares the
  // colour and repaints its picture.
  if (color.r != mTextColor.r || color.g != mTextColor.g || color.b != mTextColor.b || color.a != mTextColor.a)
    markDirty();
  mTextColor = color;
  mColor = Color3B(color.r, color.g, color.b);
}

void Label::setColor(const Color3B& color) {
  Node::setColor(color);
  if (color.r != mTextColor.r || color.g != mTextColor.g || color.b != mTextColor.b) markDirty();
  // Color3B has no alpha, so the one set through setTextColor() is kept.
  mTextColor = Color4B(color.r, color.g, color.b, mTextColor.a);
}

void Label::setFontSize(float size) {
  if (size == mFontSize) return;
  mFontSize = size;
  invalidate();
}

void Label::setDimensions(float width, float height) {
  mDimensions = Size(width, height);
  invalidate();
}

void Label::setLineHeight(float height) {
  mLineHeight = height;
  invalidate();
}

// The order of the steps matters: the spacing is worked out from the first line's height, and the
// size is measured only after the spacing is set.
void Label::layout() {
  mDirty = false;
  markDirty();
  ++mShapes;
  const FontCache::Font& font = FontCache::getInstance()->fontForFile(mFontFile);
  if (!font.context) {
    // No text library: a label of its given size that draws nothing.
    Node::setContentSize(Size(std::max(0.f, mDimensions.width), std::max(0.f, mDimensions.height)));
    return;
  }
  if (!mLayout) mLayout = pango().pango_layout_new(font.context);
  setFont(mLayout, font, std::max(1.f, mFontSize));
  pango().pango_layout_set_text(mLayout, mText.c_str(), -1);
  // A fixed width wins over the maximum line width; -1 turns wrapping off. WORD_CHAR breaks inside
  // a word only when the word alone is too wide.
  if (mDimensions.width > 0) {
    pango().pango_layout_set_width(mLayout, int(mDimensions.width * PANGO_SCALE));
    pango().pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD_CHAR);
  } else if (mMaxLineWidth > 0) {
    pango().pango_layout_set_width(mLayout, int(mMaxLineWidth * PANGO_SCALE));
    pango().pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD_CHAR);
  } else {
    pango().pango_layout_set_width(mLayout, -1);
  }
  pango().pango_layout_set_alignment(mLayout, mHAlign == TextHAlignment::CENTER  ? PANGO_ALIGN_CENTER
                                              : mHAlign == TextHAlignment::RIGHT ? PANGO_ALIGN_RIGHT
                                                                                 : PANGO_ALIGN_LEFT);
  pango().pango_layout_set_spacing(mLayout, 0);
  {
    PangoLayoutIter* iter = pango().pango_layout_get_iter(mLayout);
    PangoRectangle line;
    pango().pango_layout_iter_get_line_extents(iter, nullptr, &line);
    pango().pango_layout_iter_free(iter);
    mFontLineHeight = line.height / float(PANGO_SCALE);
    // Spacing between lines so that baselines are mLineHeight apart (negative packs them).
    if (mLineHeight > 0) pango().pango_layout_set_spacing(mLayout, int(mLineHeight * PANGO_SCALE) - line.height);
  }
  PangoRectangle ink, logical;
  pango().pango_layout_get_extents(mLayout, &ink, &logical);
  float w = logical.width / float(PANGO_SCALE), h = logical.height / float(PANGO_SCALE);
  if (mDimensions.width > 0) w = mDimensions.width;
  // The height of the text itself is kept before the box height replaces it; draw() needs both to
  // align vertically.
  mTextHeight = h;
  if (mDimensions.height > 0) h = mDimensions.height;
  Node::setContentSize(Size(std::ceil(w), std::ceil(h)));
}

int Label::getLineCount() {
  if (mDirty) layout();
  return mLayout ? pango().pango_layout_get_line_count(mLayout) : 0;
}

bool Label::hasAllGlyphs() {
  if (mDirty) layout();
  return mLayout && pango().pango_layout_get_unknown_glyphs_count(mLayout) == 0;
}

void Label::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                  bool parentCascades) {
  // A change of text or style shows in the size before the transform is taken.
  if (mDirty) layout();
  Node::visit(renderer, parentToWorld, parentOpacity, parentCascades);
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) {
  if (mDirty) layout();
  if (!mLayout || mText.empty() || alpha <= 0) return;
  float offsetY = 0;
  // In a box 100 high with text 40 high, the offset from the top is 30 for CENTER and 60 for
  // BOTTOM; otherwise it stays 0.
  if (mDimensions.height > 0) {
    if (mVAlign == TextVAlignment::CENTER) offsetY = (mContentSize.height - mTextHeight) / 2;
    if (mVAlign == TextVAlignment::BOTTOM) offsetY = mContentSize.height - mTextHeight;
  }
  float offsetX = 0;
  if (mDimensions.width <= 0) {
    // An unwrapped layout's logical box may start left of 0 for some scripts; lines wrapped
    // at a maximum width start where the widest one is placed inside that width.
    PangoRectangle logical;
    pango().pango_layout_get_extents(mLayout, nullptr, &logical);
    offsetX = -logical.x / float(PANGO_SCALE);
  }
  if (drawRaster(renderer, nodeToWorld, alpha, offsetX, offsetY)) return;
  cairo_t* cr = renderer.context();
  cairo_save(cr);
  if (renderer.setTransformFlipped(nodeToWorld, mContentSize.height)) {
    cairo_move_to(cr, offsetX, offsetY);
    cairo_set_source_rgba(cr, mTextColor.r / 255.0, mTextColor.g / 255.0, mTextColor.b / 255.0,
                          alpha * mTextColor.a / 255.0);
    pango().pango_cairo_show_layout(cr, mLayout);
  }
  cairo_restore(cr);
}

// Paints the label from a picture kept between frames and returns false when the caller must draw
// the layout itself. The picture holds the text colour but not alpha, so a fade reuses it.
bool Label::drawRaster(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha, float offsetX,
                       float offsetY) {
  const AffineTransform d = renderer.toDevice(nodeToWorld);
  // The picture is placed without turning it: b and c must be near zero, a positive, and d
  // negative because node y points up and device y down.
  if (std::fabs(d.b) > 1e-6 || std::fabs(d.c) > 1e-6 || !(d.a > 0) || !(d.d < 0)) return false;
  const double sx = d.a, sy = -d.d;
  // The picture depends on layout, scale and colour; the position is not compared, so a moving
  // label keeps its picture.
  const bool same = mRaster && mRasterShape == mShapes && std::fabs(sx - mRasterSx) < 1e-9 &&
                    std::fabs(sy - mRasterSy) < 1e-9 && mRasterColor.r == mTextColor.r &&
                    mRasterColor.g == mTextColor.g && mRasterColor.b == mTextColor.b && mRasterColor.a == mTextColor.a;
  if (!same) {
    // The picture covers the ink (accents reach above the line box) and the line box.
    PangoRectangle ink, logical;
    pango().pango_layout_get_extents(mLayout, &ink, &logical);
    // One unit of margin on each side leaves room for antialiased edges.
    const double x0 = std::min(ink.x, logical.x) / double(PANGO_SCALE) - 1;
    const double y0 = std::min(ink.y, logical.y) / double(PANGO_SCALE) - 1;
    const double x1 = std::max(ink.x + ink.width, logical.x + logical.width) / double(PANGO_SCALE) + 1;
    const double y1 = std::max(ink.y + ink.height, logical.y + logical.height) / double(PANGO_SCALE) + 1;
    const int w = int(std::ceil((x1 - x0) * sx)), h = int(std::ceil((y1 - y0) * sy));
    // Giving up here leaves the old picture and its keys untouched, so they still match each
    // other.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
    if (mRaster) cairo_surface_destroy(mRaster);
    mRaster = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(mRaster);
    cairo_scale(cr, sx, sy);
    cairo_translate(cr, -x0, -y0);
    cairo_move_to(cr, 0, 0);
    cairo_set_source_rgba(cr, mTextColor.r / 255.0, mTextColor.g / 255.0, mTextColor.b / 255.0, mTextColor.a / 255.0);
    pango().pango_cairo_show_layout(cr, mLayout);
    cairo_destroy(cr);
    mRasterSx = sx;
    mRasterSy = sy;
    mRasterShape = mShapes;
    mRasterColor = mTextColor;
    mRasterX = float(x0);
    mRasterY = float(y0);
    ++mRasters;
  }
  // The box's top left on the device, then the layout's origin inside it.
  const double left = d.tx + (offsetX + mRasterX) * sx;
  // The box's top edge is at node y = height: with ty 500, d.d -2 and height 40 it lands at 500 -
  // 80 = 420.
  const double top = d.ty + d.d * mContentSize.height + (offsetY + mRasterY) * sy;
  renderer.paintPicture(mRaster, int(std::lround(left)), int(std::lround(top)), alpha);
  return true;
}

}  // namespace eng
