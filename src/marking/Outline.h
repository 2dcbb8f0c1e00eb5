#pragma once
#include <cstdint>

#include "grid/Workspace.h"

namespace fillfront {

enum class MouseButton { Left, Right, Middle };

// A button press on the source view: whatever the button, the pen width
// becomes 1 and the pen moves to (x, y).  Nothing is drawn.
void PressOnSource(Workspace& ws, std::int32_t x, std::int32_t y);

// A mouse move over the source view.  With the left button held, a red
// one-pixel line is drawn from the pen position to (x, y) (its end pixel
// left for the next move).  Then Label8 shows "x,y" and Edit1 to Edit3 the
// R, G, B of the pixel under the mouse (255 each outside the picture).
// On a picture that is not a bitmap, the canvas use raises; Label8 has been
// updated by then when no button is held.
void MoveOnSource(Workspace& ws, bool leftHeld, std::int32_t x, std::int32_t y);

}  // namespace fillfront
