// A plain port of the open command, the baseline of the open benchmark:
// load the picture, build W separately allocated columns of cells, then for
// every pixel in row order read it, convert it with RgbToLab and fprintf
// its trace line to a stream opened with "w".
//
//   plain_open PICTURE.bmp TRACE
#include <cstdio>
#include <memory>
#include <vector>

#include "grid/Inpaint.h"
#include "grid/RgbToLab.h"
#include "platform/PictureFiles.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: plain_open PICTURE TRACE\n");
    return 2;
  }
  using namespace fillfront;
  FILE* trace = std::fopen(argv[2], "w");
  if (trace == nullptr) return 1;
  const Picture picture = LoadPictureFromFile(argv[1], UINT64_MAX);
  const int w = picture.Width(), h = picture.Height();
  std::vector<std::unique_ptr<Inpaint[]>> grid;
  for (int x = 0; x < w; ++x) grid.emplace_back(new Inpaint[h]);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor c = picture.pixels.Pixel(x, y);
      Inpaint& cell = grid[x][y];
      RgbToLab(cell, RedOf(c), GreenOf(c), BlueOf(c));
      std::fprintf(trace, " (%d , %d)_b = %f  ,  %f  ,  %f  \r\n", x, y, cell.L, cell.A, cell.B);
    }
  std::fclose(trace);
  return 0;
}
