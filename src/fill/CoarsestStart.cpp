#include "CoarsestStart.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "StreakField.h"
#include "TexturePlane.h"
#include "grid/Grid.h"

namespace fillfront {

namespace {

// Hears the front-driven fill: each placed patch is copied into the level
// and reported.
class PlacedPatches : public FillObserver {
 public:
  PlacedPatches(FillLevel& top, const Bitmap& coarse, StageReport& report)
      : top_(top), coarse_(coarse), report_(report) {}
  bool WatchesPicture() const override { return true; }
  void PictureChanged(const Rect& c) override {
    for (int y = c.top; y < c.bottom; ++y)
      std::copy(coarse_.Row(y) + c.left, coarse_.Row(y) + c.right, top_.Row(y) + c.left);
    report_.Placed(top_, c);
  }
  bool StopRequested() const override { return report_.Stopping(); }

 private:
  FillLevel& top_;
  const Bitmap& coarse_;
  StageReport& report_;
};

}  // namespace

std::optional<OffsetField> StartCoarsest(FillLevel& top, const std::vector<std::uint8_t>& painted,
                                         const EdgeLead& lead,
                                         const FillOptions& options, FillRecord& record,
                                         StageReport& report) {
  // The hole as the front-driven fill sees it: without the painted bands.
  std::vector<std::uint8_t> hole = top.hole;
  for (std::size_t i = 0; i < painted.size(); ++i)
    if (painted[i] != 0) hole[i] = 0;
  Bitmap coarse(top.width, top.height);
  // White in the rest of the hole, as removal leaves it: the fill never
  // reads it, and its record shows it so.
  for (int y = 0; y < top.height; ++y) {
    TColor* in = top.Row(y);
    const std::uint8_t* gone = hole.data() + top.Index(0, y);
    TColor* out = coarse.Row(y);
    for (int x = 0; x < top.width; ++x) out[x] = gone[x] ? kWhite : in[x];
    // The level shows what the start has so far.
    std::copy_n(out, top.width, in);
  }
  report.Painted(top, painted);
  std::unique_ptr<Grid> grid = Grid::Build(top.width, top.height);
  PlacedPatches placed(top, coarse, report);
  // The edges that cross the hole guide the start's search too.
  ExemplarGuide guide;
  if (!top.guide.empty()) guide = {top.guide.data(), options.startGuideGain};
  // And how busy the picture is: by colour alone a patch of a blurred
  // region lies nearer to a target in a grain than any patch of the grain
  // (which differs from it pixel by pixel), and the start would copy the
  // blur into the grain.
  std::vector<std::uint8_t> busy;
  if (options.startTextureGain > 0) {
    busy = KnownBusyness(top, hole);
    guide.texture = busy.data();
    guide.textureWeight = options.startTextureGain;
  }
  std::vector<float> streaks;
  if (options.startStreakGain > 0) {
    streaks = StreakField(top);
    guide.streaks = streaks.data();
    guide.streakWeight = options.startStreakGain;
  }
  guide.everyQuadrant = options.startEveryQuadrant;
  if (!lead.order.empty()) {
    guide.lead = lead.order.data();
    guide.leadLine = lead.line.data();
  }
  const FillOutcome outcome = ExemplarFill(coarse, hole, top.width, top.height, *grid, top.width,
                                           top.height, record, options, placed, guide);
  if (outcome == FillOutcome::Stopped) return std::nullopt;
  if (outcome != FillOutcome::Filled) throw std::logic_error("coarsest level without a source patch");
  grid.reset();
  for (int y = 0; y < top.height; ++y) std::copy_n(coarse.Row(y), top.width, top.Row(y));

  // Each filled pixel was copied from a patch at some offset.
  OffsetField field(top.width, top.height);
  for (std::size_t i = 0; i < field.offset.size(); ++i) {
    const std::int32_t step = record.filledAt[i];
    if (step <= 0) continue;
    const FillStep& from = record.steps[static_cast<std::size_t>(step) - 1];
    field.offset[i] = Point{from.sourceX - from.x, from.sourceY - from.y};
  }
  return field;
}

}  // namespace fillfront
