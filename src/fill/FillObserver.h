#pragma once
#include "platform/Bitmap.h"

namespace fillfront {

// Hears a running fill: where its picture has changed, how far it has
// come, and whether to end it early.  One observer hears every stage; the
// fill asks nothing of it but these calls, and the plain observer (this
// class itself) watches nothing and never stops a fill.
class FillObserver {
 public:
  virtual ~FillObserver() = default;

  // Whether PictureChanged is worth calling: when nothing watches the
  // picture, the fill does not write the coarser levels' estimates into it.
  virtual bool WatchesPicture() const { return false; }
  // The picture holds the fill's current estimate within `changed` (right
  // and bottom exclusive).
  virtual void PictureChanged(const Rect& changed) { (void)changed; }

  // The fill has planned its levels: `levels` of them.
  virtual void Planned(int levels) { (void)levels; }
  // Level `level` (1 for the coarsest) begins.
  virtual void LevelBegun(int level) { (void)level; }
  // The share of the whole fill done, in thousandths: an estimate that
  // only grows.
  virtual void Advanced(int permille) { (void)permille; }

  // Whether to end the fill now.  Asked between the fill's steps, and by
  // the patch search between bands of rows from any of the fill's
  // threads: an answer must be safe to give from another thread.  Once it
  // is true the fill ends as soon as it can, with FillOutcome::Stopped.
  virtual bool StopRequested() const { return false; }
};

}  // namespace fillfront
