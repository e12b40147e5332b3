/*
 * Builds the header piece by piece into the layer it is given and hands back the pieces a screen
 * may need later. A picture comes from its path when one is given, otherwise from its index. One
 * that cannot be loaded is left out and the rest is still built, so the background and the back
 * button may come back null.
 */
#include "settings/SettingsHeader.h"

#include "app/Application.h"
#include "app/BaseLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "util/Util.h"

namespace {
using namespace ResIds;
}

SettingsHeader::Parts SettingsHeader::build(BaseLayer* layer, const Options& options,
                                            std::function<void(eng::Ref*)> onBack) {
  Parts parts;
  if ((parts.background = eng::Sprite::create(options.backgroundPath.empty() ? Res::getImg(options.backgroundImg)
                                                                             : options.backgroundPath))) {
    parts.background->setName("background");
    parts.background->setPosition(360, 600);
    Util::reScaleBackgroung(parts.background);
    // The pieces all go in at z 0, so the order of adding decides what covers what: the background
    // has to be first.
    layer->addChild(parts.background, 0);
  }
  if (auto* bar =
          eng::Sprite::create(options.titleBarPath.empty() ? Res::getImg(kImgTitleBar) : options.titleBarPath)) {
    bar->setName("titleBar");
    bar->setPosition(360, kTitleY);
    layer->addChild(bar, 0);
  }
  parts.title = eng::Label::createWithTTF(
      options.titleString.empty() ? Res::getString(options.titleText) : options.titleString, Fonts::kTitle, 48);
  parts.title->setName("title");
  parts.title->setPosition(options.titleX, kTitleY);
  Util::reScaleSprite(parts.title);
  layer->addChild(parts.title, 0);
  // A path is enough to get an icon, even with the index at -1.
  if (options.titleIconImg >= 0 || !options.titleIconPath.empty()) {
    if (auto* icon = eng::Sprite::create(options.titleIconPath.empty() ? Res::getImg(options.titleIconImg)
                                                                       : options.titleIconPath)) {
      icon->setName("titleIcon");
      // Scaled before it is placed, because the position below reads the scale. With the title at
      // 400 and 300 wide, and an icon 60 wide, both at scale 1, the icon's centre lands at 400 -
      // 150 - 30 = 220.
      Util::reScaleSprite(icon);
      // Just left of the title as both are shown: on a screen of another shape the correction
      // makes them narrower in design points than their pictures.
      icon->setPosition(parts.title->getPositionX() -
                            parts.title->getContentSize().width * parts.title->getScaleX() / 2 -
                            icon->getContentSize().width * icon->getScaleX() / 2,
                        kTitleY);
      layer->addChild(icon, 0);
    }
  }
  if ((parts.back =
           eng::MenuItemImage::create(Res::getImg(kImgBack), Res::getImg(kImgBackSelected), std::move(onBack)))) {
    parts.back->setName("btBack");
    parts.back->setPosition(50, kTitleY);
    Util::reScaleSprite(parts.back);
  }
  return parts;
}

void SettingsHeader::playClick() { eng::AudioEngine::getInstance()->playEffect(Res::getSound(kSoundClick)); }

bool SettingsHeader::isDialogOpen() { return !app::Application::getInstance()->getListDialog().empty(); }
