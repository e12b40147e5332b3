#pragma once
// ScrollViewDelegate: hears a scroll view scroll.

namespace eng {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  // The content moved: under the finger, by inertia, springing back or by the program.
  virtual void onScrolled(ScrollView* view) {}
  // The content came to rest after the finger let it go, or at the end of an animated offset.
  virtual void onScrollEnded(ScrollView* view) {}
};

}  // namespace eng
