#pragma once
// The base of every settings screen: the shared header (background, title, back button), the
// enabling of screen and layer together, the readiness flag that gates the back button and the
// back key, and the way out. The back button clicks, the back key is silent, and neither acts
// while the screen is not ready or while a dialog is open. What differs between the screens is
// chosen here by each of them: whether the flag follows every enable and disable, what the back
// button does over an open dialog, and where "back" leads.
#include <functional>
#include <vector>

#include "app/BaseScreen.h"
#include "engine/scene/Event.h"
#include "settings/SettingsHeader.h"

namespace eng {
class Menu;
class MenuItemImage;
}  // namespace eng

class SettingsScreen : public BaseScreen {
 public:
  struct Choices {
    // The menu's flag goes on and off with its controls; a setup screen's only when its layer
    // is ready and when it leaves.
    bool readinessFollowsControl = false;
    // The menu's back button dismisses open dialogs (top one first) instead of leaving.
    bool backDismissesDialogs = false;
  };

  void enableControl() override;
  void disableControl() override;
  void onLayerCreated() override;
  void onKeyReleased(eng::KeyCode keyCode, eng::Event* event) override;
  // The settings screens show nothing through the periodic update.
  double getUpdateQuietTime() const override { return 1e9; }

  void btBackClick(eng::Ref* sender);

  // How long the toast saying that a change could not be saved stays.
  static constexpr float kSaveFailedToastSeconds = 2.0f;

  // Whether the back button and back key act now.
  bool isEnable() const { return mIsEnable; }

  static void playClick() { SettingsHeader::playClick(); }
  static bool dialogOpen() { return SettingsHeader::isDialogOpen(); }

 protected:
  explicit SettingsScreen(Choices choices) : mChoices(choices) {}

  // Adds the header to the layer; the back button (wired to btBackClick) comes back for the
  // screen to put into its menu.
  SettingsHeader::Parts buildHeader(BaseLayer* layer, const SettingsHeader::Options& options);
  // The "OK" button ("btOk") of the setup screens at (360, 100), off until the screen turns it
  // on; null when its picture cannot be loaded.
  eng::MenuItemImage* createOkButton(std::function<void(eng::Ref*)> onOk);
  // A menu at the origin holding the items given (null ones left out), added to the layer.
  static eng::Menu* addMenu(BaseLayer* layer, const std::vector<eng::MenuItemImage*>& items);
  // Flushes the store; when that fails (a store another program holds, a full disk) the
  // unsaved writes are given up, so nothing shows that was not stored, a toast tells the user
  // and a line naming the screen says why. True when saved.
  static bool saveOrRevert(const char* screen);
  // Where back leads: by default this screen finishes (see leave).
  virtual void goBack() { leave(); }
  // Leaves this screen for good: no more input, also while it slides away, then back to the
  // screen below.
  void leave();

  const Choices mChoices;
  // Taken only once the layer is ready, so back does nothing during a slide or fade.
  bool mIsEnable = false;
  bool mIsLeaving = false;
};
