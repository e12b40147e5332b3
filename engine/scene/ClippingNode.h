#pragma once
// ClippingNode: shows its children only inside the shape of its stencil node. The stencil's
// shapes cut, whatever their colour or opacity; it is never drawn itself.
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {

class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  const char* kind() const override { return "ClippingNode"; }

  void setStencil(Node* stencil);
  Node* getStencil() const { return mStencil.get(); }
  void setInverted(bool inverted) {
    if (inverted != mInverted) markDirty();
    mInverted = inverted;
  }
  bool isInverted() const { return mInverted; }
  // Kept for callers that set it; shapes cut without an alpha test here.
  void setAlphaThreshold(float threshold) { mAlphaThreshold = threshold; }
  float getAlphaThreshold() const { return mAlphaThreshold; }

  void onEnter() override;
  void onExit() override;
  void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
             bool parentCascades) override;

 private:
  ClippingNode() = default;
  RefPtr<Node> mStencil;
  bool mInverted = false;
  float mAlphaThreshold = 1;
};

}  // namespace eng
