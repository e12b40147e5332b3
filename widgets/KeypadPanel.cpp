/*
 * Builds the keypad's nodes under a parent and keeps the typed entry in step with what they show.
 * A touch start goes through touchTarget, whose result suits typeKey or, at the touch end,
 * releaseDelete. The lit dots match the length of mInput, and the delete labels show while it
 * holds a key. A full entry refuses further keys until it is shortened, cleared or rejected.
 */
#include "widgets/KeypadPanel.h"

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "util/Util.h"

namespace {

// A picture that cannot be loaded still gives a node, so every slot of the panel is filled.
eng::Sprite* makeSprite(const std::string& file) {
  if (eng::Sprite* sprite = eng::Sprite::create(file)) return sprite;
  return eng::Sprite::create();
}

eng::Label* makeDeleteLabel(int text, const char* name, const eng::Vec2& anchor, const eng::Vec2& position) {
  auto* label = eng::Label::createWithTTF(Res::getString(text), Fonts::kTitle, 42);
  label->setName(name);
  label->setAnchorPoint(anchor);
  label->setPosition(position);
  Util::reScaleSprite(label);
  label->setVisible(false);
  return label;
}

// Fade out 1 s, fade in 1 s, rest 0.5 s, for ever.
eng::Action* makeBlink() {
  return eng::RepeatForever::create(
      eng::Sequence::create(eng::FadeOut::create(1), eng::FadeIn::create(1), eng::DelayTime::create(0.5f)));
}

}  // namespace

// The panel is not a node: the parent keeps the sprites and labels, but not the panel itself, so a
// caller that needs it for longer must hold a reference.
KeypadPanel* KeypadPanel::create(eng::Node* parent, const Style& style) {
  auto* panel = new KeypadPanel();
  panel->autorelease();
  panel->build(parent, style);
  return panel;
}

void KeypadPanel::build(eng::Node* parent, const Style& style) {
  for (int l = 0; l < KeypadLayout::kCodeLength; ++l) {
    eng::Sprite* dot = makeSprite(Res::getImg(ResIds::kImgPinDot));
    dot->setName("dot" + std::to_string(l));
    dot->setPosition(KeypadLayout::dotPosition(l));
    dot->setOpacity(style.faintDotOpacity);
    Util::reScaleSprite(dot);
    parent->addChild(dot, 0);
    // This array holds plain pointers, unlike the lists of lit dots and flashes, so rejectEntry
    // counts on the parent still having its dots.
    mSpDots[l] = dot;

    eng::Sprite* dotOn = makeSprite(Res::getImg(ResIds::kImgPinDot));
    dotOn->setName("dotOn" + std::to_string(l));
    dotOn->setPosition(KeypadLayout::dotPosition(l));
    Util::reScaleSprite(dotOn);
    dotOn->setVisible(false);
    parent->addChild(dotOn, 0);
    mSpDotsOn.pushBack(dotOn);
  }

  mLbWrong = eng::Label::createWithTTF(Res::getString(ResIds::kTextWrongPassword), Fonts::kTitle, style.wrongTextSize);
  mLbWrong->setName("lbWrong");
  mLbWrong->setPosition(360, 940);
  mLbWrong->setTextColor(eng::Color4B(255, 0, 0, 255));
  Util::reScaleSprite(mLbWrong.get());
  mLbWrong->setVisible(false);
  parent->addChild(mLbWrong.get(), 0);
  // The wait message shares this label, so it can be handed over only once the label exists and
  // carries the wrong-code text.
  mWait.setLabel(mLbWrong.get(), mLbWrong->getString());

  KeypadLayout::addKeys(parent, mSpKeysOver);

  // Anchored at its lower right corner, so a longer translation grows leftwards from x 695 and not
  // off the screen.
  mLbDelete = makeDeleteLabel(ResIds::kTextDelete, "lbDelete", eng::Vec2(1, 0), KeypadLayout::deleteLabelPosition());
  parent->addChild(mLbDelete.get(), 0);
  mLbDeleteAll =
      makeDeleteLabel(ResIds::kTextDeleteAll, "lbDeleteAll", eng::Vec2(0, 0), KeypadLayout::deleteAllLabelPosition());
  parent->addChild(mLbDeleteAll.get(), 0);
}

KeypadLayout::Target KeypadPanel::touchTarget(const eng::Vec2& point) const {
  return KeypadLayout::touchTarget(point, mLbDeleteAll->isVisible(), mLbDelete->isVisible());
}

bool KeypadPanel::typeKey(int keyIndex) {
  if (mIsBusy || isFull()) return false;
  if (keyIndex < 0 || keyIndex >= KeypadLayout::kKeyCount) return false;
  mLbWrong->setVisible(false);
  setDeleteLabelsVisible(true);
  if (std::size_t(keyIndex) < mSpKeysOver.size()) KeypadLayout::flashKey(mSpKeysOver.at(keyIndex));
  // Key indices are stored, not digits: typing 1 and then 0 stores 0 and 9. Whoever compares the
  // entry with a code has to use the same form or go through digitOfKey.
  mInput.push_back(keyIndex);
  const std::size_t n = mInput.size();
  // The third key makes n 3 and lights dot 2.
  if (n - 1 < mSpDotsOn.size()) mSpDotsOn.at(n - 1)->setVisible(true);
  return true;
}

// The side is the one touchTarget gave at the touch start; its -1 matches neither corner, so a
// touch that began on a key deletes nothing. "Delete" on an empty entry still returns true.
bool KeypadPanel::releaseDelete(const eng::Vec2& point, int deleteSide) {
  // A delete acts only when the touch starts and ends in the same corner.
  if (KeypadLayout::isInDeleteAllArea(point) && deleteSide == 0) {
    clearEntry();
    return true;
  }
  if (KeypadLayout::isInDeleteArea(point) && deleteSide == 1) {
    if (!mInput.empty()) {
      const std::size_t last = mInput.size() - 1;
      if (last < mSpDotsOn.size()) mSpDotsOn.at(last)->setVisible(false);
      mInput.pop_back();
    }
    if (mInput.empty()) setDeleteLabelsVisible(false);
    return true;
  }
  return false;
}

// Leaves mIsBusy and the message alone, so rejectEntry can empty the entry while the dots are
// still shaking.
void KeypadPanel::clearEntry() {
  hideDotsOn();
  mInput.clear();
  setDeleteLabelsVisible(false);
}

void KeypadPanel::rejectEntry() {
  mIsBusy = true;
  for (std::size_t l = 0; l < mSpDots.size(); ++l) {
    if (!mSpDots[l]) continue;
    std::function<void()> done;
    // The shakes start together and all last 0.35 s, so one callback, on the last dot, is enough
    // to end the busy time.
    if (l + 1 == mSpDots.size()) {
      // Keys are taken again once the last dot is back. The callback keeps the panel alive: a
      // running action keeps its dot alive even when the panel's owner has let go of it.
      eng::RefPtr<KeypadPanel> self(this);
      done = [self]() { self->mIsBusy = false; };
    }
    mSpDots[l]->runAction(KeypadLayout::createShake(std::move(done)));
  }
  clearEntry();
  // typeKey hides the message, so a newly typed wrong code finds it hidden and starts the blink
  // afresh.
  if (!mLbWrong->isVisible()) startBlink();
}

void KeypadPanel::blinkMessage(const std::string& text) {
  mLbWrong->setString(text);
  Util::fitWidth(mLbWrong.get(), Util::kTextRoom);  // the Vietnamese touch hint is wider
  mLbWrong->setVisible(true);
  mLbWrong->runAction(makeBlink());
}

void KeypadPanel::hideMessage() {
  mWait.hide();
  mLbWrong->stopAllActions();
  mLbWrong->setVisible(false);
}

void KeypadPanel::startBlink() {
  mLbWrong->stopAllActions();
  // A blink stopped in mid-fade leaves the label partly transparent, so full opacity is restored
  // before the next cycle, which begins by fading out.
  mLbWrong->setOpacity(255);
  mLbWrong->setVisible(true);
  mLbWrong->runAction(makeBlink());
}

void KeypadPanel::hideDotsOn() {
  for (eng::Sprite* dot : mSpDotsOn) dot->setVisible(false);
}

void KeypadPanel::setDeleteLabelsVisible(bool visible) {
  mLbDelete->setVisible(visible);
  mLbDeleteAll->setVisible(visible);
}
