/*
 * Gates the ways back with mIsEnable and carries out the leaving. The flag starts off, goes on in
 * onLayerCreated and off again in leave. The back button and the back key both test it and both
 * end in goBack, which a screen may override.
 */
#include "settings/SettingsScreen.h"

#include "app/Application.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Event.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "util/Util.h"
#include "widgets/Toast.h"

void SettingsScreen::enableControl() {
  BaseScreen::enableControl();
  if (mLayer) mLayer->enableControl();
  if (mChoices.readinessFollowsControl) mIsEnable = true;
}

void SettingsScreen::disableControl() {
  BaseScreen::disableControl();
  if (mLayer) mLayer->disableControl();
  if (mChoices.readinessFollowsControl) mIsEnable = false;
}

void SettingsScreen::onLayerCreated() {
  enableControl();
  // Set here as well, because enableControl touches the flag only for screens that chose
  // readinessFollowsControl.
  mIsEnable = true;
}

void SettingsScreen::onKeyReleased(eng::KeyCode keyCode, eng::Event*) {
  if (keyCode != eng::KeyCode::KEY_BACK) return;
  // Over an open dialog the key does nothing here, even for a screen whose back button dismisses
  // dialogs.
  if (!mIsEnable || dialogOpen()) return;
  // Leaving may drop the last reference to this screen.
  eng::RefPtr<SettingsScreen> keep(this);
  goBack();
}

void SettingsScreen::btBackClick(eng::Ref*) {
  if (!mIsEnable) return;
  eng::RefPtr<SettingsScreen> keep(this);
  playClick();
  if (!dialogOpen()) {
    goBack();
    return;
  }
  if (!mChoices.backDismissesDialogs) return;
  // A copy, so that a dismissal that shortens the application's list cannot upset the loop. Three
  // dialogs go in the order 2, 1, 0.
  eng::RefVector<BaseDialog> dialogs = app::Application::getInstance()->getListDialog();
  for (std::size_t i = dialogs.size(); i-- > 0;) dialogs.at(i)->dismiss();
}

SettingsHeader::Parts SettingsScreen::buildHeader(BaseLayer* layer, const SettingsHeader::Options& options) {
  return SettingsHeader::build(layer, options, [this](eng::Ref* sender) { btBackClick(sender); });
}

eng::MenuItemImage* SettingsScreen::createOkButton(std::function<void(eng::Ref*)> onOk) {
  auto* ok =
      eng::MenuItemImage::create(Res::getImg(ResIds::kImgOk), Res::getImg(ResIds::kImgOkSelected), std::move(onOk));
  if (!ok) return nullptr;
  ok->setName("btOk");
  ok->setPosition(360, 100);
  Util::reScaleSprite(ok);
  ok->setEnabled(false);
  return ok;
}

eng::Menu* SettingsScreen::addMenu(BaseLayer* layer, const std::vector<eng::MenuItemImage*>& items) {
  std::vector<eng::MenuItemImage*> present;
  for (eng::MenuItemImage* item : items)
    if (item) present.push_back(item);
  auto* menu = eng::Menu::createWithArray(present);
  menu->setName("menu");
  menu->setPosition(0, 0);
  layer->addChild(menu, 0);
  return menu;
}

// On false the caller has to put its own state back: SetPinScreen returns to the first entry,
// SetupBgScreen turns its controls on again.
bool SettingsScreen::saveOrRevert(const char* screen) {
  auto* store = eng::UserDefault::getInstance();
  if (store->flush()) return true;
  eng::logWarning("%s: the change could not be saved (%s); the screen shows what is stored", screen,
                  store->lastError().c_str());
  store->discardPending();
  // The user would otherwise take the change for stored.
  Toast::show(app::Application::getInstance(), Res::getString(ResIds::kTextCouldNotSave), kSaveFailedToastSeconds);
  return false;
}

void SettingsScreen::leave() {
  // Set first, so that a touch handler still running, such as SetPinScreen::onTouchEnded, sees it
  // and does not turn mIsEnable back on. finish comes last because it may drop the last reference.
  mIsLeaving = true;
  disableControl();
  mIsEnable = false;
  finish();
}
