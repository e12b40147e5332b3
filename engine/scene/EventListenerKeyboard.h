#pragma once
// EventListenerKeyboard: hears key presses and releases (the back key among them).
#include <functional>

#include "engine/scene/Event.h"
#include "engine/scene/EventListener.h"

namespace eng {

// The keys the engine tells apart; the back key is Escape on the desktop.
enum class KeyCode { KEY_NONE = 0, KEY_BACK = 6, KEY_ESCAPE = 6, KEY_ENTER = 35, KEY_SPACE = 59, KEY_OTHER = 1000 };

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;
};

}  // namespace eng
