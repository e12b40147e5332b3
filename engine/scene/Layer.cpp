#include "engine/scene/Layer.h"

#include <cairo.h>

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Renderer.h"

namespace eng {

Scene::Scene() {
  mIgnoreAnchor = true;
  mAnchorPoint = Vec2(0.5f, 0.5f);
  mContentSize = Director::getInstance()->getWinSize();
}

Scene* Scene::create() {
  auto* s = new Scene();
  s->autorelease();
  return s;
}

Layer::Layer() {
  mIgnoreAnchor = true;
  mAnchorPoint = Vec2(0.5f, 0.5f);
  mContentSize = Director::getInstance()->getWinSize();
}

Layer::~Layer() { setKeyboardEnabled(false); }

Layer* Layer::create() {
  auto* l = new Layer();
  l->autorelease();
  return l;
}

void Layer::setKeyboardEnabled(bool enabled) {
  auto* dispatcher = Director::getInstance()->getEventDispatcher();
  if (enabled == (mKeyboardListener != nullptr)) return;
  if (!enabled) {
    if (dispatcher) dispatcher->removeEventListener(mKeyboardListener);
    mKeyboardListener->release();
    mKeyboardListener = nullptr;
    return;
  }
  mKeyboardListener = EventListenerKeyboard::create();
  mKeyboardListener->retain();
  mKeyboardListener->onKeyPressed = [this](KeyCode key, Event*) { onLayerKeyPressed(int(key)); };
  mKeyboardListener->onKeyReleased = [this](KeyCode key, Event*) { onLayerKeyReleased(int(key)); };
  dispatcher->addEventListenerWithSceneGraphPriority(mKeyboardListener, this);
}

LayerColor* LayerColor::create(const Color4B& color) {
  Size win = Director::getInstance()->getWinSize();
  return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* l = new LayerColor();
  l->mColor = Color3B(color.r, color.g, color.b);
  l->mOpacity = color.a;
  l->mContentSize = Size(width, height);
  l->autorelease();
  return l;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) {
  if (alpha <= 0) return;
  cairo_t* cr = renderer.context();
  cairo_save(cr);
  if (renderer.setTransform(nodeToWorld)) {
    cairo_rectangle(cr, 0, 0, mContentSize.width, mContentSize.height);
    cairo_set_source_rgba(cr, mColor.r / 255.0, mColor.g / 255.0, mColor.b / 255.0, alpha);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace eng
