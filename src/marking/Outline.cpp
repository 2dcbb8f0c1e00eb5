/*
 * Turns mouse presses and moves into strokes on the source view's canvas; the pen position kept
 * there links a press to the drags that follow.
 */
#include "Outline.h"

#include "platform/NumText.h"

namespace fillfront {

void PressOnSource(Workspace& ws, std::int32_t x, std::int32_t y) {
  Canvas& canvas = ws.Image1.GetCanvas();
  canvas.pen.Width = 1;
  canvas.MoveTo(x, y);
}

void MoveOnSource(Workspace& ws, bool leftHeld, std::int32_t x, std::int32_t y) {
  if (leftHeld) {
    Canvas& canvas = ws.Image1.GetCanvas();
    canvas.pen.Color = kRed;
    canvas.LineTo(x, y);
  }
  ws.readouts.Label8 = IntToStr(x) + "," + IntToStr(y);
  // Sampled after the stroke, so the readouts reflect the updated canvas.
  const TColor c = ws.Image1.GetCanvas().Pixel(x, y);
  ws.readouts.Edit1 = IntToStr(RedOf(c));
  ws.readouts.Edit2 = IntToStr(GreenOf(c));
  ws.readouts.Edit3 = IntToStr(BlueOf(c));
}

}  // namespace fillfront
