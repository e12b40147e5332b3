/*
 * Makes autoreleased root nodes whose size is read from the director once, at construction.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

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

}  // namespace eng
