#pragma once
#include <chrono>

#include "platform/Colour.h"

// Paces the repaints of a view while a long pass writes into it: the pass
// reports every rectangle it changed, and the pacer hands them back, joined,
// once at least `interval` has passed since the pass began or since the
// last repaint.  The view is then painted often enough to be watched, and
// the pass does not spend its time painting after every small change.
class RepaintPacer {
 public:
  using Clock = std::chrono::steady_clock;

  RepaintPacer(Clock::duration interval, Clock::time_point start)
      : interval_(interval), last_(start) {}

  // Notes a rectangle that changed at `now`.  Returns what to repaint now:
  // everything changed since the last repaint once it is due, otherwise an
  // empty rectangle.  Nothing to repaint is no repaint: the interval then
  // still counts from the last one.
  fillfront::Rect Changed(const fillfront::Rect& rect, Clock::time_point now);

  // Everything noted since the last repaint, due or not, for a last repaint
  // when the pass has ended.  The interval is left as it was.
  fillfront::Rect TakePending();

 private:
  Clock::duration interval_;
  Clock::time_point last_;
  fillfront::Rect pending_;
};
