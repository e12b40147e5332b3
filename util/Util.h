#pragma once
// Fitting pictures to the design area and to the lock-item square, taking back the view's
// uneven stretch on a single node, and cutting pictures into discs.
#include <string>

#include "engine/base/Types.h"

namespace eng {
class ClippingNode;
class Node;
class Sprite;
}  // namespace eng

class Util {
 public:
  static constexpr float kDesignWidth = 720;
  static constexpr float kDesignHeight = 1200;
  static constexpr float kItemLockSize = 170;
  // The widest a line of text may show: the design area, 20 points clear of each edge.
  static constexpr float kTextRoom = 680;
  static constexpr unsigned kDiscSegments = 5000;

  // Scale so that the node covers the whole screen keeping its own proportions on screen (in
  // screen pixels, not design points); placed at the centre, what overflows one axis is cut.
  static void reScaleBackgroung(eng::Node* node);
  // Uniform scale so that the node covers the 170 x 170 lock-item square.
  static void reScaleItemLock(eng::Node* node);
  // Shrinks back the node's axis the view stretches more (after the node's own rotation: a
  // picture turned a quarter has its x axis upright), so the node keeps its own proportions on
  // screen. Works on the current scale: apply it once, after the last uniform scale, with the
  // node's rotation set; its parents are scaled uniformly.
  static void reScaleSprite(eng::Node* node);
  // For a level line meant to span the screen (a separator): its length stretches with the
  // design area; only its thickness is taken back, so it shows as thick as a picture would.
  static void reScaleLevelLine(eng::Node* node);
  // Screen pixels per design point at which everything fitted with reScaleSprite shows: the
  // smaller of the view's two factors (one without a view).
  static float pictureScale();
  // An offset in design points from a picture fitted with reScaleSprite to a part of it (a mark
  // on its corner), as far as it shows: taken back as the picture is, so it keeps to the picture.
  static eng::Vec2 shownOffset(const eng::Vec2& offset);
  // The node's width in design points as it shows once the view's stretch is taken back: the
  // room it takes beside another node on the same row (an icon and its label).
  static float shownWidth(const eng::Node* node);
  // For a line segment laid along its own x axis (anchored at one end, its length in design
  // points, already turned towards direction): keeps the length unscaled, so the segment still
  // ends where it should however the view stretches each axis, and scales its thickness so that
  // it shows on screen as thick as reScaleSprite keeps a level picture, whatever the direction.
  static void reScaleLine(eng::Node* node, float directionX, float directionY);
  // Shrinks the node uniformly, when its width as it shows (content width x horizontal scale)
  // is more than maxWidth, so that it is maxWidth wide; a node that fits is left alone.
  static void fitWidth(eng::Node* node, float maxWidth);
  // A new clipping node showing the sprite cut to a disc of radius r (centred on its position).
  static eng::ClippingNode* createCircleImage(eng::Sprite* sprite, float r);
  // The shorter side, in pixels, at which a picture cut to a disc of radius r is kept: the
  // disc's diameter on this output at a scale of 1 (the grids draw it smaller).
  static int circleImageShortSide(float r);
  // The same for a picture fitted to the lock-item square (its shorter side covers it).
  static int itemLockShortSide();
  // The box, in pixels, that a background fitted with reScaleBackgroung covers: the screen.
  static eng::Size backgroundCoverSize();
  // The same from a picture file; null when the picture cannot be loaded.
  static eng::ClippingNode* createCircleImage(const std::string& path, float r);

 private:
  // Scale that makes a w x h box cover a boxW x boxH box; 0 when the node has no size.
  static float coverScale(float w, float h, float boxW, float boxH);
};
