/*
 * Mirrors the shared wrong-code countdown onto a borrowed label, with mShown, the number last
 * taken up, deciding when refresh() redraws, when the end is reported and how long getQuietTime()
 * lets the caller rest.
 */
#include "widgets/WaitMessage.h"

#include "engine/scene/Label.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "store/WrongCodeWait.h"
#include "util/Util.h"

void WaitMessage::setLabel(eng::Label* label, const std::string& ordinaryText) {
  mLabel = label;
  mOrdinaryText = ordinaryText;
  // Makes the next refresh() draw on the new label even if the number hasn't changed.
  mShown = 0;
  if (label) {
    mScaleX = label->getScaleX();
    mScaleY = label->getScaleY();
  }
}

double WaitMessage::getQuietTime() const {
  WrongCodeWait* wait = WrongCodeWait::getInstance();
  if (wait->secondsLeft() != mShown) return 0;
  return wait->secondsToNextChange();
}

WaitMessage::Change WaitMessage::refresh() {
  const int left = WrongCodeWait::getInstance()->secondsLeft();
  if (left > 0) {
    if (left != mShown && mLabel) {
      if (mShown == 0) {
        // A countdown that fades in and out cannot be read.
        mLabel->stopAllActions();
        mLabel->setOpacity(255);
        mLabel->setVisible(true);
      }
      mLabel->setString(Res::getString(ResIds::kTextTryAgainIn, left));
      // Starts from the label's own scale, so fits don't build up from 10 to 9 to 8.
      mLabel->setScale(mScaleX, mScaleY);
      Util::fitWidth(mLabel, Util::kTextRoom);
    }
    // Kept even without a label, so Ended is still reported.
    mShown = left;
    return Change::None;
  }
  if (mShown == 0) return Change::None;
  // Zeroes mShown, so the next refresh() returns None.
  hide();
  return Change::Ended;
}

void WaitMessage::hide() {
  if (mShown == 0) return;
  mShown = 0;
  if (!mLabel) return;
  mLabel->setVisible(false);
  mLabel->setString(mOrdinaryText);
  mLabel->setScale(mScaleX, mScaleY);
}

void WaitMessage::forget() {
  mLabel = nullptr;
  mShown = 0;
}
