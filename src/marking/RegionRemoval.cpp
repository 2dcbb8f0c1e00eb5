#include "RegionRemoval.h"

#include <algorithm>

namespace fillfront {

namespace {

enum class RowState { Outside, OnRun, Inside };

// `painted` (storedW x storedH) records which pixels were painted white,
// `whole` (w x h) which would be in a result as large as the source.
void RowPass(const Bitmap& src, Bitmap& dst, int w, int h, std::uint8_t* painted,
             std::uint8_t* whole) {
  // The source view is the working area's size, so every read of the source
  // within it is a pixel; only the result can be smaller.
  const int storedW = std::min(w, dst.Width());
  RowState state = RowState::Outside;
  for (int y = 0; y < h; ++y) {
    const TColor* in = src.Row(y);
    TColor* out = y < dst.Height() ? dst.Row(y) : nullptr;
    std::uint8_t* mark = out != nullptr ? painted + static_cast<std::size_t>(y) * storedW : nullptr;
    std::uint8_t* wholeMark = whole + static_cast<std::size_t>(y) * w;
    int lastRed = -1;  // column of the row's last red pixel
    for (int x = w - 1; x >= 0; --x)
      if (in[x] == kRed) {
        lastRed = x;
        break;
      }
    for (int x = 0; x < w; ++x) {
      const bool p = in[x] == kRed;
      const bool n = x + 1 < w && in[x + 1] == kRed;
      bool white = false;
      switch (state) {
        case RowState::Outside:
        case RowState::OnRun:
          if (!p) break;  // (OnRun only ever meets red pixels)
          if (n)
            state = RowState::OnRun;
          else
            state = lastRed > x ? RowState::Inside : RowState::Outside;
          break;
        case RowState::Inside:
          if (p)
            state = RowState::Outside;
          else
            white = true;
          break;
      }
      wholeMark[x] = white;
      if (out != nullptr && x < storedW) {
        out[x] = white ? kWhite : in[x];
        mark[x] = white;
      }
    }
  }
}

void ColumnPass(const Bitmap& src, Bitmap& dst, int w, int h, std::uint8_t* painted,
                std::uint8_t* whole) {
  const int storedW = std::min(w, dst.Width());
  const int storedH = std::min(h, dst.Height());
  // Walk rows top to bottom with one flag per column; the same visits as
  // column after column, in an order that reads memory a row at a time.
  std::vector<char> outlineSeen(static_cast<std::size_t>(std::max(storedW, 0)), 0);
  for (int y = 0; y < storedH; ++y) {
    const TColor* in = src.Row(y);
    TColor* out = dst.Row(y);
    std::uint8_t* mark = painted + static_cast<std::size_t>(y) * storedW;
    for (int x = 0; x < storedW; ++x) {
      if (outlineSeen[x]) continue;
      if (out[x] == kWhite) {
        out[x] = in[x];
        mark[x] = 0;
      } else if (out[x] == kRed)
        outlineSeen[x] = 1;
    }
  }
  // The same pass over the whole working area, where a painted pixel is
  // white and every other one is the source's: a result pixel is red
  // exactly where the source's is.
  std::fill(outlineSeen.begin(), outlineSeen.end(), 0);
  outlineSeen.resize(static_cast<std::size_t>(std::max(w, 0)), 0);
  for (int y = 0; y < h; ++y) {
    const TColor* in = src.Row(y);
    std::uint8_t* mark = whole + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (outlineSeen[x]) continue;
      if (in[x] == kRed)
        outlineSeen[x] = 1;
      else
        mark[x] = 0;
    }
  }
}

}  // namespace

RemovedRegion RemoveRegion(const Canvas& source, Canvas& result, int w, int h) {
  RemovedRegion removed;
  removed.width = std::max(0, std::min(w, result.GetBitmap().Width()));
  removed.height = std::max(0, std::min(h, result.GetBitmap().Height()));
  removed.painted.assign(static_cast<std::size_t>(removed.width) * removed.height, 0);
  const Bitmap& src = source.GetBitmap();
  removed.holeWidth = std::max(0, std::min(w, src.Width()));
  removed.holeHeight = std::max(0, std::min(h, src.Height()));
  removed.hole.assign(static_cast<std::size_t>(removed.holeWidth) * removed.holeHeight, 0);
  RowPass(src, result.GetBitmap(), removed.holeWidth, removed.holeHeight, removed.painted.data(),
          removed.hole.data());
  ColumnPass(src, result.GetBitmap(), removed.holeWidth, removed.holeHeight,
             removed.painted.data(), removed.hole.data());
  // The outline itself is part of the hole.  A painted pixel lies between
  // red ones of its row, so the red pixels' box holds the whole hole.
  Rect box{removed.holeWidth, removed.holeHeight, 0, 0};
  for (int y = 0; y < removed.holeHeight; ++y) {
    const TColor* in = src.Row(y);
    std::uint8_t* mark = removed.hole.data() + static_cast<std::size_t>(y) * removed.holeWidth;
    for (int x = 0; x < removed.holeWidth; ++x)
      if (in[x] == kRed) {
        mark[x] = 1;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
        box.top = std::min(box.top, y);
        box.bottom = y + 1;
      }
  }
  removed.holeBox = box.Empty() ? Rect{} : box;
  result.MarkAllChanged();
  return removed;
}

void RemoveRegion(Workspace& ws) {
  // The source is read first, so a picture that is not a bitmap fails
  // before the result view is touched.
  Canvas& source = ws.Image1.GetCanvas();
  Canvas& result = ws.Image2.GetCanvas();
  ws.removed = RemoveRegion(source, result, ws.W(), ws.H());
  ws.removed->madeHole = ws.removed->hole;
  ws.filled.reset();
}

void ClearCanvases(Workspace& ws) {
  ws.removed.reset();
  ws.filled.reset();
  Rect r{0, 0, ws.Image1.Width(), ws.Image1.Height()};
  ws.Image1.GetCanvas().FillRect(r);
  r = Rect{0, 0, ws.Image1.Width(), ws.Image1.Height()};
  ws.Image2.GetCanvas().FillRect(r);
}

}  // namespace fillfront
