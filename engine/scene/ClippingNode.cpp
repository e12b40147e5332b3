/*
 * Cuts a subtree to the outline of a separate stencil node: the stencil's shapes are gathered into
 * one cairo path, which becomes the clip while the children are drawn. The stencil is not added as
 * a child, so setStencil, onEnter and onExit hand it the enter and exit calls themselves.
 */
#include "engine/scene/ClippingNode.h"

#include <cairo.h>

#include "engine/scene/Renderer.h"

namespace eng {
namespace {
void appendStencil(cairo_t* cr, const Renderer& renderer, Node* node, const AffineTransform& parentToWorld) {
  if (!node->isVisible()) return;
  AffineTransform toWorld = parentToWorld * node->getNodeToParentTransform();
  node->appendClipShape(cr, renderer.toDevice(toWorld));
  for (Node* child : node->getChildren()) appendStencil(cr, renderer, child, toWorld);
}
}  // namespace

ClippingNode* ClippingNode::create() {
  auto* c = new ClippingNode();
  c->autorelease();
  return c;
}

ClippingNode* ClippingNode::create(Node* stencil) {
  ClippingNode* c = create();
  c->setStencil(stencil);
  return c;
}

void ClippingNode::setStencil(Node* stencil) {
  markDirty();
  if (mStencil && mRunning) mStencil->onExit();
  mStencil = stencil;
  if (mStencil && mRunning) mStencil->onEnter();
}

void ClippingNode::onEnter() {
  Node::onEnter();
  if (mStencil) mStencil->onEnter();
}

void ClippingNode::onExit() {
  if (mStencil) mStencil->onExit();
  Node::onExit();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                         bool parentCascades) {
  if (!mVisible) return;
  if (!mStencil) {
    // No stencil: nothing is shown unless inverted.
    if (mInverted) Node::visit(renderer, parentToWorld, parentOpacity, parentCascades);
    return;
  }
  cairo_t* cr = renderer.clipContext();
  AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
  cairo_save(cr);
  // The stencil's shapes are added in device coordinates, so no other transform may apply to the
  // path.
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  if (mInverted) {
    // With the even-odd rule, a point inside both this frame-sized rectangle and one stencil shape
    // counts as outside, which leaves the area around the shape.
    cairo_rectangle(cr, 0, 0, renderer.width(), renderer.height());
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  } else {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  }
  appendStencil(cr, renderer, mStencil.get(), toWorld);
  // A stencil that added no shape leaves an empty path here, which hides everything, or nothing
  // when inverted.
  cairo_clip(cr);
  Node::visit(renderer, parentToWorld, parentOpacity, parentCascades);
  // Lifts the clip again, so that nodes drawn later are not cut.
  cairo_restore(cr);
}

}  // namespace eng
