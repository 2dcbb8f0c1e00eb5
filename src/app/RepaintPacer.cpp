/*
 * Joins reported rectangles into one and empties it whenever it is handed out.
 */
#include "RepaintPacer.h"

fillfront::Rect RepaintPacer::Changed(const fillfront::Rect& rect, Clock::time_point now) {
  pending_ = fillfront::Union(pending_, rect);
  // Returning early leaves pending_ filled, so a later call still delivers this change.
  if (pending_.Empty() || now - last_ < interval_) return {};
  last_ = now;
  const fillfront::Rect due = pending_;
  pending_ = {};
  return due;
}

fillfront::Rect RepaintPacer::TakePending() {
  const fillfront::Rect pending = pending_;
  pending_ = {};
  return pending;
}
