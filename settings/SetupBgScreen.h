#pragma once
// The background setup: a large preview steps through the eight built-in backgrounds and then
// through backgrounds fetched page by page from the background-list service; a row near the
// top asks the host's photo library instead; OK stores the previewed picture under
// "KeyBackground" for both lock screens. A tap or a swipe to the left steps forward, a swipe
// to the right steps back. A page and its first picture load behind the spinner, which back
// closes, giving the load up; a failure shows a toast. A later picture loads while the user
// goes on: it is shown only if the user still waits at its place. The screen never reads the
// stored key: it opens on the first built-in with nothing chosen.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ParserData/BgModel.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Event.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Touch.h"
#include "settings/SettingsScreen.h"

namespace eng {
class Label;
class MenuItemImage;
}  // namespace eng

class SetupBgScreen : public SettingsScreen {
 public:
  // The preview takes touches ending strictly between these heights; the library row those
  // between the next two. The buttons below and above belong to the menu.
  static constexpr float kPreviewBottom = 200, kPreviewTop = 1000;
  static constexpr float kLibraryTop = 1100;
  static constexpr int kBuiltInCount = 8;
  static constexpr float kNetworkToastSeconds = 3.0f;
  static constexpr float kPickFailedToastSeconds = 2.0f;
  static constexpr float kCloseDelay = 1.0f;

  static SetupBgScreen* create();

  BaseLayer* onCreateLayer() override;
  void onLayerCreated() override;
  void onDestroy() override;
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

  // Requests page mPageIndex of the background list.
  void loadDataForPathIMG(int page);
  // The list and picture callbacks (main thread).
  void beforLoadBackground();
  void loadBackgroundFail();
  void loadBackgroundComplete(const char* text);
  void loadImgBgComplete(const std::string& path);
  // The picker's answer: on the host's thread, then on the main thread.
  void getImgFromLibrary(const std::string& path);
  void createImgForLibrary();

  void btOkClick(eng::Ref* sender);
  void finishScreen();

  // What the screen shows and holds, for the screen tests.
  const std::vector<std::string>& listPathBg() const { return mListPathBg; }
  int indexBg() const { return mIndexBg; }
  int indexModel() const { return mIndexModel; }
  int pageIndex() const { return mPageIndex; }
  std::size_t modelCount() const { return mListModel.size(); }
  const std::string& pathSelect() const { return mPathSelect; }
  eng::Sprite* preview() const { return mSpPreview; }

 protected:
  SetupBgScreen() : SettingsScreen({}) {}
  ~SetupBgScreen() override;

 private:
  void buildLibraryRow(BaseLayer* layer);
  void buildHint(BaseLayer* layer);
  // Places the hint and its arrow between the step arrows (built after them).
  void placeHint();
  void buildButtons(BaseLayer* layer, eng::MenuItemImage* back);
  void buildPreview(BaseLayer* layer);
  void buildArrows(BaseLayer* layer);
  void blinkArrows();
  void stepForward();
  void stepBack();
  void showEntry();
  void fetchPicture();
  void pictureFailed();
  // The back key or the back button over the spinner: the page (or its first picture) is given
  // up and the screen stays on the entry it showed.
  void cancelLoad(bool byButton);
  // Shows the picture at path on the preview, fitted to the screen; one that cannot be shown
  // gives the lock screens' own default, which is what they will show for it.
  void showOnPreview(const std::string& path);
  // Whether a loader's answer still concerns a live screen with its layer.
  bool canShow() const { return mLayer && !mIsDestroyed; }

  bool mIsDestroyed = false;
  // Set by the first OK: the screen is closing and takes no second choice.
  bool mIsConfirmed = false;
  eng::MenuItemImage* mBtOk = nullptr;  // the nodes belong to the layer
  eng::Label* mLbTouch = nullptr;
  eng::Sprite* mSpArrow = nullptr;
  eng::Sprite* mSpPreview = nullptr;
  eng::Sprite* mSpOkTick = nullptr;
  eng::Sprite* mSpNext = nullptr;
  eng::Sprite* mSpPrev = nullptr;
  eng::RefVector<eng::SpriteFrame> mListFrame;
  eng::RefVector<BgModel> mListModel;
  std::vector<std::string> mListPathBg;
  int mIndexBg = 0;
  eng::Vec2 mPosBegin, mPosEnd;
  eng::RefPtr<eng::Action> mActionNext, mActionPrev;
  std::string mPathSelect;
  // Written by the picker's answer on the host's thread, read on the main thread.
  std::mutex mPickedMutex;
  std::string mPathPicked;
  int mIsLoadingImage = 0;
  int mIndexModel = -1;
  int mPageIndex = 0;
  // The requests on their way (0: none, or answered from a cache).
  std::uint64_t mPageRequest = 0;
  std::uint64_t mPictureRequest = 0;
  // A picture is on its way, and whether the user waits for it at its place (one past the end
  // of the list); a step back or a photo from the library stops the waiting.
  bool mPictureInFlight = false;
  bool mAwaitingPicture = false;
  // Where the back button lies, for the spinner that covers it.
  eng::Rect mBackArea;
};
