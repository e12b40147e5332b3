#pragma once
// The wait after repeated wrong codes, told where a screen shows its wrong-code message:
// "Try again in N seconds", N the whole seconds left, rounded up, steady (not blinking) and
// counting down once a second. When the wait is over the label gets its ordinary text back and
// is hidden, and the screen is told, so that it can return to its ordinary state.
#include <string>

namespace eng {
class Label;
}

class WaitMessage {
 public:
  enum class Change { None, Ended };

  // The label (not owned: a child of the screen's layer) and the text it shows otherwise.
  void setLabel(eng::Label* label, const std::string& ordinaryText);
  // Brings the label up to date with the running wait. Ended, once, when a wait shown here has
  // run out.
  Change refresh();
  // Takes a shown wait off the label (the ordinary text back, hidden); the next refresh shows it
  // again while it runs.
  void hide();
  // Lets go of the label without touching it (its layer is going).
  void forget();
  bool isShowing() const { return mShown > 0; }
  // Seconds for which refresh() would change nothing: 0 when the label is behind the wait,
  // else until the countdown's next number (a still screen sleeps until then).
  double getQuietTime() const;

 private:
  eng::Label* mLabel = nullptr;
  std::string mOrdinaryText;
  float mScaleX = 1, mScaleY = 1;  // the label's own scale, before a text is fitted
  int mShown = 0;                  // the seconds shown; 0 while no wait is shown
};
