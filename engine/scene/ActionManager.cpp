/*
 * Keeps the running actions grouped by target and steps them once per update, holding references
 * to both targets and actions. An update walks a copy of the lists, because a step may add, remove
 * or pause actions, and looks each one up again before stepping it. Slots emptied meanwhile stay
 * null until prune compacts the lists, once no update is running.
 */
#include "engine/scene/ActionManager.h"

#include <algorithm>

#include "engine/base/RefPtr.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Node.h"

namespace eng {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

// The pointer leads into mElements and holds only until that list changes.
ActionManager::Element* ActionManager::find(const Node* target) {
  for (auto& e : mElements)
    if (e.target.get() == target) return &e;
  return nullptr;
}
const ActionManager::Element* ActionManager::find(const Node* target) const {
  for (auto& e : mElements)
    if (e.target.get() == target) return &e;
  return nullptr;
}

namespace {
// Hidden itself or under a hidden parent.
bool unseen(const Node* node) {
  for (; node; node = node->getParent())
    if (!node->isVisible()) return true;
  return false;
}
}  // namespace

// The shortest quiet time among the actions that matter: with a cap of 1 s and actions quiet for
// 0.5 and 0.2 s it is 0.2. With none running it is the cap, and one that may change now makes it
// 0.
double ActionManager::getQuietTime(double cap) const {
  double quiet = cap;
  for (const auto& e : mElements) {
    if (e.paused) continue;
    const bool hidden = unseen(e.target.get());
    for (const auto& a : e.actions) {
      if (!a || (hidden && a->changesOnlyTheLook())) continue;
      quiet = std::min(quiet, double(a->getQuietTime()));
      if (quiet <= 0) return 0;
    }
  }
  return quiet;
}

// The paused argument counts only for a target not yet listed; a listed one keeps its current
// state.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  Element* e = find(target);
  if (!e) {
    mElements.push_back(Element{RefPtr<Node>(target), {}, paused});
    e = &mElements.back();
  }
  e->actions.emplace_back(action);
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
  for (auto& e : mElements)
    for (auto& a : e.actions)
      if (a.get() == action) {
        // Stopped before the slot is cleared, as the slot may hold the last reference.
        if (action->getTarget()) action->stop();
        a.reset();
      }
  prune();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* e = find(target);
  if (!e) return;
  // Stopping may release the last reference of something: work on a copy.
  std::vector<RefPtr<Action>> actions;
  std::swap(actions, e->actions);
  for (auto& a : actions)
    if (a && a->getTarget()) a->stop();
  prune();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (auto& a : e->actions)
    if (a && a->getTag() == tag) {
      // Held across the stop, since clearing the slot may drop the manager's last reference. Only
      // the first action with the tag is removed.
      RefPtr<Action> keep = a;
      a.reset();
      if (keep->getTarget()) keep->stop();
      break;
    }
  prune();
}

void ActionManager::removeAllActions() {
  // The list is emptied first, so calls back into the manager during the stops find nothing left.
  std::vector<Element> elements;
  std::swap(elements, mElements);
  for (auto& e : elements)
    for (auto& a : e.actions)
      if (a && a->getTarget()) a->stop();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  const Element* e = find(target);
  if (!e) return nullptr;
  for (auto& a : e->actions)
    if (a && a->getTag() == tag) return a.get();
  return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  const Element* e = find(target);
  if (!e) return 0;
  // Slots cleared during an update are still in the list and must not be counted.
  return std::count_if(e->actions.begin(), e->actions.end(), [](const RefPtr<Action>& a) { return bool(a); });
}

void ActionManager::pauseTarget(Node* target) {
  if (Element* e = find(target)) e->paused = true;
}
void ActionManager::resumeTarget(Node* target) {
  if (Element* e = find(target)) e->paused = false;
}

void ActionManager::prune() {
  // Waits for the outermost update, which prunes at its end.
  if (mUpdating) return;
  for (auto& e : mElements)
    e.actions.erase(std::remove_if(e.actions.begin(), e.actions.end(), [](const RefPtr<Action>& a) { return !a; }),
                    e.actions.end());
  // Erasing elements releases their targets; move them out first so a destructor that
  // touches the manager sees a consistent list.
  std::vector<Element> dead;
  for (auto it = mElements.begin(); it != mElements.end();) {
    if (it->actions.empty()) {
      dead.push_back(std::move(*it));
      it = mElements.erase(it);
    } else {
      ++it;
    }
  }
}

void ActionManager::update(float dt) {
  ++mUpdating;
  // Actions added during this update start stepping next frame.
  std::vector<std::pair<RefPtr<Node>, std::vector<RefPtr<Action>>>> work;
  for (auto& e : mElements)
    if (!e.paused) work.emplace_back(e.target, e.actions);
  for (auto& [target, actions] : work) {
    for (auto& action : actions) {
      if (!action) continue;
      Element* e = find(target.get());
      // An earlier action may have removed or paused the target; the rest of its actions are then
      // skipped for this frame.
      if (!e || e->paused) break;
      auto it = std::find_if(e->actions.begin(), e->actions.end(),
                             [&](const RefPtr<Action>& a) { return a.get() == action.get(); });
      if (it == e->actions.end()) continue;  // removed meanwhile
      action->step(dt);
      if (action->isDone()) {
        // Looked up again because the step may have changed mElements, leaving e pointing at the
        // wrong place.
        Element* again = find(target.get());
        if (again) {
          for (auto& a : again->actions)
            if (a.get() == action.get()) a.reset();
        }
        // Already out of the list at this point; the reference in work keeps it alive for the
        // stop.
        if (action->getTarget()) action->stop();
      }
    }
  }
  // Lowered before the call, as prune does nothing while an update is counted.
  --mUpdating;
  prune();
}

}  // namespace eng
