#include "BmpReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "LittleEndian.h"

// A Windows BMP file is a 14-byte file header ("BM", file size, two reserved
// words, offset of the pixel data) followed by a device-independent bitmap
// (DIB): an information header, optional colour masks, an optional palette
// and the pixel rows.  This decoder reads every DIB layout Windows and OS/2
// write:
//
//   header size  12   OS/2 1.x BITMAPCOREHEADER (16-bit sizes, BGR palette)
//                16   OS/2 2.x header cut short after the bit count
//                40   BITMAPINFOHEADER
//                52   with red, green and blue masks in the header
//                56   with an alpha mask as well
//                64   OS/2 2.x full header
//               108   BITMAPV4HEADER
//               124   BITMAPV5HEADER
//
// with 1, 2, 4 and 8 bits per pixel through a palette, 16 and 32 bits
// through colour masks (5-5-5 and 8-8-8 when none are given), 24 bits as
// B, G, R bytes, RLE8 and RLE4 compression, and OS/2 RLE24.  Alpha is
// ignored.  Colour channels of any width are scaled to 0..255 with rounding,
// so a 5-bit 31 reads 255.
//
// Decisions where a file is damaged or unusual:
//  - A palette index at or beyond the palette's end decodes as black.
//  - The palette holds biClrUsed entries (2^bits when 0), never more than
//    2^bits, and never more than fit between the headers and the pixel data.
//  - The file size in the file header, the reserved words and biSizeImage
//    are ignored; the pixel data offset must lie after the headers and
//    inside the file.
//  - Uncompressed pixel data must be complete (the last row's padding may be
//    missing); otherwise the file is refused as truncated.
//  - RLE data is clipped: pixels of a run that pass the end of the row are
//    dropped, a delta that moves past the last row ends the picture, and a
//    stream that ends without an end-of-bitmap marker (or in the middle of a
//    run) leaves the pixels it has not reached black.  Pixels that RLE data
//    skips are black.  RLE data stored top-down is refused.
//  - Colour masks must each be a single run of bits within the pixel; a
//    zero mask gives a channel that is always 0.

namespace fillfront {

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitfields = 6;
// In an OS/2 2.x header, 3 means Huffman 1D and 4 means RLE24.
constexpr std::uint32_t kOs2Huffman = 3;
constexpr std::uint32_t kOs2Rle24 = 4;

constexpr std::size_t kFileHeaderSize = 14;

[[noreturn]] void Fail(const std::string& message) { throw EInvalidGraphic(message); }

std::string Hex32(std::uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xFu];
  return s;
}

enum class Coding { Uncompressed, Rle8, Rle4, Rle24 };

// One colour channel of a 16- or 32-bit pixel.
struct ChannelMask {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;  // the channel's largest value; 0 for an absent channel
};

// What the information header (and the masks after it) say.
struct DibLayout {
  std::string kind;  // "BMP" or "Icon", the start of every message
  std::size_t headerOffset = 0;
  std::uint32_t headerSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // as stored: negative for top-down rows
  unsigned bitCount = 0;
  std::uint32_t compression = 0;
  Coding coding = Coding::Uncompressed;
  bool os2 = false;
  bool coreHeader = false;  // 12-byte header: 3-byte palette entries
  ChannelMask red, green, blue;
  bool defaultMasks = true;
  // Palette entries the header claims (biClrUsed, or 2^bits when 0).
  std::uint64_t paletteClaimed = 0;
  std::size_t paletteEntrySize = 4;
  // Offset just past the header and masks, where the palette starts.
  std::size_t tablesStart = 0;
};

ChannelMask MakeMask(const DibLayout& dib, std::uint32_t mask) {
  ChannelMask m;
  m.mask = mask;
  if (mask == 0) return m;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const std::uint32_t run = mask >> shift;
  if ((run & (run + 1u)) != 0) {
    Fail(dib.kind + " colour mask " + Hex32(mask) + " is not a single run of bits");
  }
  if (dib.bitCount < 32 && (mask >> dib.bitCount) != 0) {
    Fail(dib.kind + " colour mask " + Hex32(mask) + " uses bits beyond the " +
         std::to_string(dib.bitCount) + "-bit pixel");
  }
  m.shift = shift;
  m.max = run;
  return m;
}

// value * 255 / max, rounded to nearest.
std::uint32_t ScaleChannel(std::uint32_t pixel, const ChannelMask& m) {
  if (m.max == 0) return 0;
  const std::uint64_t v = (pixel & m.mask) >> m.shift;
  if (m.max == 255) return static_cast<std::uint32_t>(v);
  return static_cast<std::uint32_t>((v * 255u + m.max / 2u) / m.max);
}

TColor MaskedColour(std::uint32_t pixel, const DibLayout& dib) {
  return RGB(static_cast<int>(ScaleChannel(pixel, dib.red)),
             static_cast<int>(ScaleChannel(pixel, dib.green)),
             static_cast<int>(ScaleChannel(pixel, dib.blue)));
}

bool IsKnownHeaderSize(std::uint32_t hs) {
  switch (hs) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124:
      return true;
    default:
      return false;
  }
}

DibLayout ReadDibHeader(const std::uint8_t* data, std::size_t size, std::size_t offset,
                        const std::string& kind) {
  DibLayout dib;
  dib.kind = kind;
  dib.headerOffset = offset;
  if (offset > size || size - offset < 4) {
    Fail(kind + " file is truncated: the information header is missing");
  }
  const std::uint8_t* h = data + offset;
  const std::uint32_t hs = Get32(h);
  if (!IsKnownHeaderSize(hs)) {
    Fail(kind + " header size " + std::to_string(hs) + " is not a known BMP header");
  }
  if (size - offset < hs) {
    Fail(kind + " file is truncated: the information header needs " + std::to_string(hs) +
         " bytes but only " + std::to_string(size - offset) + " are present");
  }
  dib.headerSize = hs;
  dib.coreHeader = hs == 12;
  dib.os2 = hs == 12 || hs == 16 || hs == 64;
  unsigned planes = 0;
  std::uint32_t clrUsed = 0;
  if (dib.coreHeader) {
    dib.width = Get16(h + 4);
    dib.height = Get16(h + 6);
    planes = Get16(h + 8);
    dib.bitCount = Get16(h + 10);
    dib.paletteEntrySize = 3;
  } else {
    dib.width = GetS32(h + 4);
    dib.height = GetS32(h + 8);
    planes = Get16(h + 12);
    dib.bitCount = Get16(h + 14);
    if (hs >= 20) dib.compression = Get32(h + 16);
    if (hs >= 36) clrUsed = Get32(h + 32);
  }
  if (dib.width == 0 || dib.height == 0) Fail(kind + " width or height is zero");
  if (dib.width < 0) Fail(kind + " width " + std::to_string(dib.width) + " is negative");
  if (planes != 1) {
    Fail(kind + " header gives " + std::to_string(planes) + " colour planes; only 1 is valid");
  }

  const std::uint32_t comp = dib.compression;
  if (!dib.os2 && (comp == kBiJpeg || comp == kBiPng)) {
    Fail(kind + " with embedded JPEG/PNG data is not supported");
  }
  if (dib.os2 && comp == kOs2Huffman) {
    Fail(kind + " with OS/2 Huffman 1D compression is not supported");
  }
  const unsigned bits = dib.bitCount;
  bool bitfields = false;
  if (comp == kBiRgb) {
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 &&
        bits != 32) {
      Fail(kind + " bit count " + std::to_string(bits) + " is not supported");
    }
  } else if (comp == kBiRle8) {
    if (bits != 8) {
      Fail(kind + " RLE8 compression needs 8 bits per pixel, not " + std::to_string(bits));
    }
    dib.coding = Coding::Rle8;
  } else if (comp == kBiRle4) {
    if (bits != 4) {
      Fail(kind + " RLE4 compression needs 4 bits per pixel, not " + std::to_string(bits));
    }
    dib.coding = Coding::Rle4;
  } else if (dib.os2 && comp == kOs2Rle24) {
    if (bits != 24) {
      Fail(kind + " RLE24 compression needs 24 bits per pixel, not " + std::to_string(bits));
    }
    dib.coding = Coding::Rle24;
  } else if (!dib.os2 && (comp == kBiBitfields || comp == kBiAlphaBitfields)) {
    if (bits != 16 && bits != 32) {
      Fail(kind + " colour masks need 16 or 32 bits per pixel, not " + std::to_string(bits));
    }
    bitfields = true;
  } else {
    Fail(kind + " compression type " + std::to_string(comp) + " is not supported");
  }
  if (dib.coding != Coding::Uncompressed && dib.height < 0) {
    Fail(kind + " with RLE compression cannot be stored top-down");
  }

  std::size_t tables = offset + hs;
  std::uint32_t masks[3] = {0, 0, 0};
  if (bitfields) {
    dib.defaultMasks = false;
    if (hs >= 52) {
      for (int i = 0; i < 3; ++i) masks[i] = Get32(h + 40 + 4 * i);
    } else {
      const std::size_t maskBytes = comp == kBiAlphaBitfields ? 16 : 12;
      if (size - tables < maskBytes) {
        Fail(kind + " file is truncated: the colour masks are missing");
      }
      for (int i = 0; i < 3; ++i) masks[i] = Get32(data + tables + 4 * i);
      tables += maskBytes;
    }
  } else if (bits == 16) {
    masks[0] = 0x7C00u;
    masks[1] = 0x03E0u;
    masks[2] = 0x001Fu;
  } else {
    masks[0] = 0x00FF0000u;
    masks[1] = 0x0000FF00u;
    masks[2] = 0x000000FFu;
  }
  if (bits == 16 || bits == 32) {
    dib.red = MakeMask(dib, masks[0]);
    dib.green = MakeMask(dib, masks[1]);
    dib.blue = MakeMask(dib, masks[2]);
  }
  dib.tablesStart = tables;
  if (dib.coreHeader) {
    dib.paletteClaimed = bits <= 8 ? (1u << bits) : 0;
  } else {
    dib.paletteClaimed = clrUsed != 0 ? clrUsed : (bits <= 8 ? (1u << bits) : 0);
  }
  return dib;
}

// Where the pixel rows of a DIB lie and how many there are.
struct DibPlacement {
  std::int64_t rows = 0;          // |height| for a BMP; half of it for an icon
  bool topDown = false;
  std::size_t pixelOffset = 0;    // where the rows begin
  std::size_t paletteEnd = 0;     // the palette may not extend past this offset
};

// Width below 2^31 and at most 32 bits per pixel: the stride is below 2^34.
std::uint64_t RowStride(std::int64_t width, unsigned bits) {
  return ((static_cast<std::uint64_t>(width) * bits + 31u) / 32u) * 4u;
}

// The bytes of pixel data all rows need: every row but the last with its
// padding, the last without.  UINT64_MAX when that does not fit in 64 bits.
std::uint64_t PixelBytesNeeded(std::int64_t width, unsigned bits, std::int64_t rows) {
  const std::uint64_t stride = RowStride(width, bits);
  const std::uint64_t fullRows = static_cast<std::uint64_t>(rows - 1);
  if (fullRows != 0 && stride > UINT64_MAX / fullRows) return UINT64_MAX;
  const std::uint64_t lastRow = (static_cast<std::uint64_t>(width) * bits + 7u) / 8u;
  const std::uint64_t before = stride * fullRows;
  return before > UINT64_MAX - lastRow ? UINT64_MAX : before + lastRow;
}

void CheckPictureSize(const DibLayout& dib, std::int64_t rows, std::uint64_t maxPixels) {
  const std::uint64_t w = static_cast<std::uint64_t>(dib.width);
  const std::uint64_t h = static_cast<std::uint64_t>(rows);
  // w and h are below 2^32, so the product cannot overflow.
  if (w > static_cast<std::uint64_t>(INT_MAX) || h > static_cast<std::uint64_t>(INT_MAX) ||
      w * h > maxPixels) {
    Fail(dib.kind + " picture of " + std::to_string(w) + " x " + std::to_string(h) +
         " pixels is too large for this machine's memory");
  }
}

std::vector<TColor> ReadPalette(const std::uint8_t* data, const DibLayout& dib,
                                std::size_t paletteEnd) {
  std::vector<TColor> palette;
  if (dib.bitCount > 8 || paletteEnd <= dib.tablesStart) return palette;
  const std::uint64_t room = (paletteEnd - dib.tablesStart) / dib.paletteEntrySize;
  const std::uint64_t count =
      std::min<std::uint64_t>({dib.paletteClaimed, std::uint64_t{1} << dib.bitCount, room});
  palette.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* e = data + dib.tablesStart + i * dib.paletteEntrySize;
    palette.push_back(RGB(e[2], e[1], e[0]));
  }
  return palette;
}

void DecodeUncompressed(const std::uint8_t* data, const DibLayout& dib,
                        const DibPlacement& place, const std::vector<TColor>& palette,
                        Bitmap& out, std::vector<std::uint8_t>* alpha) {
  const unsigned bits = dib.bitCount;
  const std::int64_t w = dib.width;
  const std::int64_t rows = place.rows;
  // DecodeDib has checked that every row is present.
  const std::uint64_t stride = RowStride(w, bits);
  const bool fast32 = bits == 32 && dib.red.max == 255 && dib.green.max == 255 &&
                      dib.blue.max == 255;
  for (std::int64_t r = 0; r < rows; ++r) {
    const std::uint8_t* src = data + place.pixelOffset + static_cast<std::uint64_t>(r) * stride;
    const std::int64_t y = place.topDown ? r : rows - 1 - r;
    TColor* dst = out.Row(static_cast<int>(y));
    std::uint8_t* alphaRow =
        alpha != nullptr ? alpha->data() + static_cast<std::size_t>(y * w) : nullptr;
    switch (bits) {
      case 1:
      case 2:
      case 4:
      case 8: {
        const unsigned indexMask = (1u << bits) - 1u;
        for (std::int64_t x = 0; x < w; ++x) {
          const std::uint64_t bit = static_cast<std::uint64_t>(x) * bits;
          const unsigned index = (src[bit >> 3] >> (8u - bits - (bit & 7u))) & indexMask;
          dst[x] = index < palette.size() ? palette[index] : kBlack;
        }
        break;
      }
      case 16:
        for (std::int64_t x = 0; x < w; ++x) dst[x] = MaskedColour(Get16(src + 2 * x), dib);
        break;
      case 24:
        for (std::int64_t x = 0; x < w; ++x) {
          const std::uint8_t* p = src + 3 * x;
          dst[x] = RGB(p[2], p[1], p[0]);
        }
        break;
      case 32:
        for (std::int64_t x = 0; x < w; ++x) {
          const std::uint32_t v = Get32(src + 4 * x);
          if (fast32) {
            dst[x] = RGB(static_cast<int>((v & dib.red.mask) >> dib.red.shift),
                         static_cast<int>((v & dib.green.mask) >> dib.green.shift),
                         static_cast<int>((v & dib.blue.mask) >> dib.blue.shift));
          } else {
            dst[x] = MaskedColour(v, dib);
          }
          if (alphaRow != nullptr) alphaRow[x] = static_cast<std::uint8_t>(v >> 24);
        }
        break;
      default:
        break;
    }
  }
}

// RLE8, RLE4 and RLE24.  Rows run bottom-up.  A run is a count byte and a
// value (one index, two 4-bit indices used in turn, or B, G, R); a zero
// count starts an escape: 0 end of line, 1 end of bitmap, 2 delta (dx, dy),
// n >= 3 n literal pixels padded to an even number of bytes.
void DecodeRle(const std::uint8_t* data, std::size_t size, const DibLayout& dib,
               const DibPlacement& place, const std::vector<TColor>& palette, Bitmap& out) {
  const std::uint8_t* p = data + place.pixelOffset;
  const std::uint8_t* const end = data + size;
  const std::int64_t w = dib.width;
  const std::int64_t rows = place.rows;
  std::int64_t x = 0;
  std::int64_t y = 0;  // counted from the bottom row
  auto index = [&](unsigned i) { return i < palette.size() ? palette[i] : kBlack; };
  auto put = [&](TColor c) {
    if (x < w) out.Row(static_cast<int>(rows - 1 - y))[x] = c;
    ++x;
  };
  const std::size_t valueBytes = dib.coding == Coding::Rle24 ? 3 : 1;
  while (y < rows) {
    if (end - p < 1) return;
    const unsigned count = p[0];
    if (count > 0) {
      if (static_cast<std::size_t>(end - p) < 1 + valueBytes) return;
      const std::uint8_t* v = p + 1;
      p += 1 + valueBytes;
      // Pixels past the row end are dropped, so only the visible part is drawn.
      const std::int64_t visible = std::max<std::int64_t>(0, std::min<std::int64_t>(count, w - x));
      if (dib.coding == Coding::Rle8) {
        const TColor c = index(v[0]);
        for (std::int64_t i = 0; i < visible; ++i) put(c);
      } else if (dib.coding == Coding::Rle4) {
        const TColor c[2] = {index(v[0] >> 4), index(v[0] & 0xFu)};
        for (std::int64_t i = 0; i < visible; ++i) put(c[i & 1]);
      } else {
        const TColor c = RGB(v[2], v[1], v[0]);
        for (std::int64_t i = 0; i < visible; ++i) put(c);
      }
      x += count - visible;
      continue;
    }
    if (end - p < 2) return;
    const unsigned code = p[1];
    p += 2;
    if (code == 0) {
      x = 0;
      ++y;
    } else if (code == 1) {
      return;
    } else if (code == 2) {
      if (end - p < 2) return;
      x += p[0];
      y += p[1];
      p += 2;
    } else {
      std::size_t bytes = 0;
      switch (dib.coding) {
        case Coding::Rle8: bytes = code; break;
        case Coding::Rle4: bytes = (code + 1u) / 2u; break;
        default: bytes = 3u * code; break;
      }
      const std::size_t available = static_cast<std::size_t>(end - p);
      const std::size_t usable = std::min(bytes, available);
      for (unsigned i = 0; i < code; ++i) {
        if (dib.coding == Coding::Rle8) {
          if (i >= usable) return;
          put(index(p[i]));
        } else if (dib.coding == Coding::Rle4) {
          if (i / 2u >= usable) return;
          put(index((i & 1u) != 0 ? (p[i / 2u] & 0xFu) : (p[i / 2u] >> 4)));
        } else {
          if (3u * i + 3u > usable) return;
          const std::uint8_t* v = p + 3u * i;
          put(RGB(v[2], v[1], v[0]));
        }
      }
      const std::size_t padded = bytes + (bytes & 1u);
      if (padded > available) return;
      p += padded;
    }
  }
}

// Decodes the rows of a DIB into a bitmap; alpha, when given, receives the
// top byte of every 32-bit pixel (row after row, top row first).
Bitmap DecodeDib(const std::uint8_t* data, std::size_t size, const DibLayout& dib,
                 const DibPlacement& place, std::uint64_t maxPixels,
                 std::vector<std::uint8_t>* alpha) {
  if (place.rows <= 0) Fail(dib.kind + " width or height is zero");
  CheckPictureSize(dib, place.rows, maxPixels);
  if (place.pixelOffset < dib.tablesStart) {
    Fail(dib.kind + " pixel data offset " + std::to_string(place.pixelOffset) +
         " lies inside the headers");
  }
  if (place.pixelOffset >= size) {
    Fail(dib.kind + " pixel data offset " + std::to_string(place.pixelOffset) +
         " lies outside the file of " + std::to_string(size) + " bytes");
  }
  if (dib.coding == Coding::Uncompressed) {
    // Every row must be there; the last row's padding may be missing.
    const std::uint64_t needed = PixelBytesNeeded(dib.width, dib.bitCount, place.rows);
    if (size - place.pixelOffset < needed) {
      Fail(dib.kind + " file is truncated: pixel data needs " + std::to_string(needed) +
           " bytes but only " + std::to_string(size - place.pixelOffset) + " are present");
    }
  }
  const std::vector<TColor> palette = ReadPalette(data, dib, place.paletteEnd);
  Bitmap out(static_cast<int>(dib.width), static_cast<int>(place.rows), kBlack);
  if (dib.coding == Coding::Uncompressed) {
    if (alpha != nullptr) {
      if (dib.bitCount == 32) {
        alpha->assign(static_cast<std::size_t>(dib.width) * static_cast<std::size_t>(place.rows),
                      0);
      } else {
        alpha->clear();
        alpha = nullptr;
      }
    }
    DecodeUncompressed(data, dib, place, palette, out, alpha);
  } else {
    if (alpha != nullptr) alpha->clear();
    DecodeRle(data, size, dib, place, palette, out);
  }
  return out;
}

}  // namespace

Bitmap DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels) {
  if (size < 2 || data[0] != 'B' || data[1] != 'M') {
    Fail("Not a BMP file: missing the BM signature");
  }
  if (size < kFileHeaderSize) Fail("BMP file is truncated: the file header is incomplete");
  const DibLayout dib = ReadDibHeader(data, size, kFileHeaderSize, "BMP");
  DibPlacement place;
  place.rows = dib.height < 0 ? -dib.height : dib.height;
  place.topDown = dib.height < 0;
  place.pixelOffset = Get32(data + 10);
  // The palette lies between the headers and the pixel data.
  place.paletteEnd = std::min(place.pixelOffset, size);
  return DecodeDib(data, size, dib, place, maxPixels, nullptr);
}

namespace detail {

// Decodes one image of an icon file: a DIB whose header height counts the
// colour rows and the 1-bit AND mask rows below them, with the colour rows
// right after the palette and the mask rows right after the colour rows.
// Pixels the AND mask marks transparent, and for a 32-bit image whose alpha
// bytes are not all zero the pixels with alpha 0, are white.  An AND mask
// cut off by the end of the data is ignored.
Bitmap DecodeIconImage(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels) {
  const std::string kind = "Icon";
  const DibLayout dib = ReadDibHeader(data, size, 0, kind);
  if (dib.os2) {
    Fail(kind + " header size " + std::to_string(dib.headerSize) +
         " is not a Windows BITMAPINFOHEADER");
  }
  if (dib.compression != kBiRgb) {
    Fail(kind + " compression type " + std::to_string(dib.compression) + " is not supported");
  }
  if (dib.height < 0) Fail(kind + " height " + std::to_string(dib.height) + " is negative");
  DibPlacement place;
  place.rows = dib.height / 2;
  place.topDown = false;
  const std::uint64_t paletteBytes =
      (dib.bitCount <= 8 ? std::min<std::uint64_t>(dib.paletteClaimed, 1u << dib.bitCount)
                         : dib.paletteClaimed) *
      dib.paletteEntrySize;
  if (paletteBytes > size - dib.tablesStart) {
    Fail(kind + " file is truncated: the palette is incomplete");
  }
  place.pixelOffset = dib.tablesStart + static_cast<std::size_t>(paletteBytes);
  place.paletteEnd = place.pixelOffset;
  std::vector<std::uint8_t> alpha;
  Bitmap image = DecodeDib(data, size, dib, place, maxPixels, &alpha);

  const std::int64_t w = dib.width;
  const std::int64_t rows = place.rows;
  const bool alphaUsed =
      std::any_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a != 0; });
  if (alphaUsed) {
    for (std::int64_t y = 0; y < rows; ++y) {
      TColor* row = image.Row(static_cast<int>(y));
      for (std::int64_t x = 0; x < w; ++x) {
        if (alpha[static_cast<std::size_t>(y * w + x)] == 0) row[x] = kWhite;
      }
    }
  }
  // DecodeDib found all colour rows inside the data, so these sums stay
  // far below 2^64.
  const std::uint64_t maskOffset =
      place.pixelOffset + RowStride(w, dib.bitCount) * static_cast<std::uint64_t>(rows);
  const std::uint64_t maskStride = RowStride(w, 1);
  if (maskOffset <= size && size - maskOffset >= maskStride * static_cast<std::uint64_t>(rows)) {
    for (std::int64_t r = 0; r < rows; ++r) {
      const std::uint8_t* src = data + maskOffset + static_cast<std::uint64_t>(r) * maskStride;
      TColor* row = image.Row(static_cast<int>(rows - 1 - r));
      for (std::int64_t x = 0; x < w; ++x) {
        if (((src[x >> 3] >> (7 - (x & 7))) & 1) != 0) row[x] = kWhite;
      }
    }
  }
  return image;
}

}  // namespace detail

}  // namespace fillfront
