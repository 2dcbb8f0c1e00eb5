// Fills a square hole in a striped picture with fillfront's library and
// writes the result as a PPM file:  fill_example OUT.ppm
#include <fillfront/fill.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fill_example OUT.ppm\n";
    return 2;
  }
  const int width = 160, height = 120;
  // Both buffers run row by row without padding, three bytes a pixel in rgb and one in mask.
  std::vector<std::uint8_t> rgb(width * height * 3), mask(width * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Columns 0 to 7 are one colour, 8 to 15 the other; only red and blue swap.
      const bool stripe = (x / 8) % 2 == 0;
      std::uint8_t* p = &rgb[(y * width + x) * 3];
      p[0] = stripe ? 200 : 40, p[1] = 120, p[2] = stripe ? 40 : 200;
      if (x >= 60 && x < 100 && y >= 40 && y < 80) mask[y * width + x] = 255;  // the hole
    }

  try {
    // The braces pass bare pointers, so rgb and mask must outlive the call.
    const fillfront::Image filled = fillfront::FillHoles(
        {rgb.data(), width, height, 3}, {mask.data(), width, height}, {.grow = 2},
        [](double share) {
          // The carriage return makes each percentage overwrite the last.
          std::cerr << "\rfilling " << static_cast<int>(share * 100) << " %";
          return true;  // false would stop the fill
        });
    std::cerr << '\n';
    // Binary mode keeps newline translation on some platforms from altering pixel bytes equal to
    // 10.
    std::ofstream out(argv[1], std::ios::binary);
    out << "P6\n" << filled.width << ' ' << filled.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(filled.rgb.data()),
              static_cast<std::streamsize>(filled.rgb.size()));
    std::cout << "filled " << filled.width << " x " << filled.height << " into " << argv[1]
              << '\n';
  } catch (const fillfront::FillError& e) {
    std::cerr << "fill_example: " << e.what() << '\n';
    // A failed fill exits with 1, wrong usage with 2.
    return 1;
  }
  return 0;
}
