/*
 * Puts the lock screen's picture behind a layer's other content, using the default picture when
 * none is chosen or the chosen one cannot be loaded.
 */
#include "widgets/LockBackground.h"

#include "app/BaseLayer.h"
#include "engine/base/Log.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "util/Util.h"

// Asks with the same path and cover size that add uses first, so the two must change together; the
// fallback after a failed load is not considered here.
bool LockBackground::isDecoding(const std::string& chosenPath) {
  const std::string& path = chosenPath.empty() ? Res::getImg(ResIds::kImgDefaultLockBackground) : chosenPath;
  return eng::TextureCache::getInstance()->isDecoding(path, Util::backgroundCoverSize(), true);
}

eng::Sprite* LockBackground::add(BaseLayer* layer, const std::string& chosenPath) {
  // Kept only as large as it covers this screen, and only the part of it that shows.
  const eng::Size cover = Util::backgroundCoverSize();
  eng::Sprite* background = chosenPath.empty() ? nullptr : eng::Sprite::createCutToCover(chosenPath, cover);
  if (!background) background = eng::Sprite::createCutToCover(Res::getImg(ResIds::kImgDefaultLockBackground), cover);
  if (!background) {
    eng::logWarning("can not open file %s", Res::getImg(ResIds::kImgDefaultLockBackground).c_str());
    return nullptr;
  }
  background->setName("background");
  // The middle of the 720 x 1200 design area, so what overflows is cut equally on both sides.
  background->setPosition(360, 600);
  Util::reScaleBackgroung(background);
  layer->addChild(background, kZ);
  return background;
}
