#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "FillLevel.h"
#include "FillObserver.h"
#include "FillPlan.h"
#include "FillWork.h"
#include "platform/Bitmap.h"

namespace fillfront {

// What the stages of the coarse-to-fine fill tell its one observer: a
// level's estimate shown in the filled picture, the share of the work
// done, and whether to stop.  The stages know levels only; this maps a
// level's pixels to the picture's.
class StageReport {
 public:
  // `filled` is the picture the fill writes (the hole's pixels only);
  // `hole` its mask; both, with the plan and the observer, outlive the
  // report.
  StageReport(const FillPlan& plan, const std::vector<std::uint8_t>& hole, Bitmap& filled,
              const FillOptions& options, FillObserver& observer);

  FillObserver& Observer() const { return observer_; }
  bool Stopping() const { return observer_.StopRequested(); }

  // Level l (0: the finest) begins.
  void BeginLevel(int l) { work_->BeginLevel(l); }
  // A patch of the coarsest level's start was placed over `changed` (the
  // level's coordinates): shown, and its hole pixels not placed before
  // counted done.
  void Placed(const FillLevel& top, const Rect& changed);
  // Before the start's first patch, the pixels of `painted` (1 each, over
  // the coarsest level) were painted (ArcBand.h): shown, and counted done.
  void Painted(const FillLevel& top, const std::vector<std::uint8_t>& painted);
  // A round of search and vote over level l is done: its estimate shown
  // over the hole, and the round counted.
  void RoundDone(const FillLevel& level, int l);
  // The last vote of the finest level (by the nearest patch): shown.
  void ShowHole(const FillLevel& level, int l) { Show(level, l, plan_.holeBox); }
  // The finest level's estimate is in the picture: the whole fill is done.
  void Finished();

 private:
  // Writes level l's estimate of the hole pixels within the picture's
  // rectangle `r` into the filled picture and tells the observer, if it
  // watches.
  void Show(const FillLevel& level, int l, Rect r);
  // The coarsest level's `box` (its coordinates) shown, and `fresh` of its
  // hole pixels counted done.
  void ShowStart(const FillLevel& top, const Rect& box, std::size_t fresh);

  const FillPlan& plan_;
  const std::vector<std::uint8_t>& hole_;
  Bitmap& filled_;
  FillObserver& observer_;
  std::unique_ptr<FillWork> work_;
  std::vector<std::uint8_t> placed_;  // the coarsest level's pixels placed so far
};

}  // namespace fillfront
