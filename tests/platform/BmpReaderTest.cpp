/*
 * Checks DecodeBmp, which turns the bytes of a BMP file into a Bitmap or throws EInvalidGraphic
 * with a message. Many inputs are made in memory: a Dib describes header, masks, palette and
 * stored pixels, small helpers fill in the usual kinds, and BuildBmp lays them out as a file. Case
 * tables pair such files with the colours or the message expected, and cut or corrupt data is made
 * from the same builders. The last part decodes the bmpsuite files under FILLFRONT_TEST_DATA and
 * compares them with reference images that Qt loads, or with listed refusals.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/BmpReader.h"
#include "platform/Exceptions.h"
#include "support/Bytes.h"

namespace fillfront {
namespace {

using testing::Bytes;
using testing::FromRows;
using testing::Put16;
using testing::Put32;
using testing::ReadBytes;
using testing::Rows;

// 16777216 pixels: room for the pictures that must decode, yet far below the 4900000000 of the
// 70000 x 70000 case, which must be refused.
constexpr std::uint64_t kManyPixels = 1u << 24;

// ------------------------------------------------------------ BMP builder


// A DIB as the test wants it stored.  Palette colours are TColor values
// (written B, G, R and, except for the 12-byte header, a zero byte).
// Masks go into the header when it has room for them (52 bytes and more),
// otherwise right after it.
struct Dib {
  std::uint32_t headerSize = 40;
  std::int32_t width = 1;
  // Positive heights store the bottom row first; a negative one stores the rows top-down.
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  // 0 stands for the full table of the bit depth, so 256 colours at 8 bits.
  std::uint32_t clrUsed = 0;
  std::vector<std::uint32_t> masks;
  std::vector<TColor> palette;
  // Must already be in file order with its row padding, as BuildBmp appends it unchanged;
  // PaddedRows does the padding.
  Bytes pixels;                               // as stored
  std::optional<std::uint32_t> pixelOffset;  // default: right after the palette
};

// Lays out the 14-byte file header, the information header, masks that do not fit into it, the
// palette, a gap if one is asked for, and the pixels. Nothing is checked for sense, so a test can
// set any field wrongly and get a file that is broken in just that place.
Bytes BuildBmp(const Dib& d) {
  Bytes info;
  Put32(info, d.headerSize);
  // The 12-byte header has 16-bit sides and ends after the bit count, so compression and clrUsed
  // are not stored for it.
  if (d.headerSize == 12) {
    Put16(info, static_cast<std::uint32_t>(d.width));
    Put16(info, static_cast<std::uint32_t>(d.height));
    Put16(info, d.planes);
    Put16(info, d.bits);
  } else {
    Put32(info, static_cast<std::uint32_t>(d.width));
    Put32(info, static_cast<std::uint32_t>(d.height));
    Put16(info, d.planes);
    Put16(info, d.bits);
    // Each field is written only if the header reaches past it. A 16-byte header thus ends after
    // the bit count, and its file carries neither compression nor clrUsed, whatever the Dib says.
    if (d.headerSize >= 20) Put32(info, d.compression);
    if (d.headerSize >= 24) Put32(info, 0);     // image size
    if (d.headerSize >= 28) Put32(info, 2835);  // x pixels per metre
    if (d.headerSize >= 32) Put32(info, 2835);
    if (d.headerSize >= 36) Put32(info, d.clrUsed);
    if (d.headerSize >= 40) Put32(info, 0);  // colours important
  }
  Bytes masksAfter;
  for (std::size_t i = 0; i < d.masks.size(); ++i) {
    // Headers of 52 to 55 bytes have room for three masks and longer ones for four, from byte 40
    // on: red at 40, green at 44, blue at 48, alpha at 52. With a 40-byte header they go to
    // masksAfter.
    if (d.headerSize >= 52 && i < (d.headerSize >= 56 ? 4u : 3u)) {
      const std::size_t at = 40 + 4 * i;
      if (info.size() < at + 4) info.resize(at + 4, 0);
      info[at] = static_cast<std::uint8_t>(d.masks[i]);
      info[at + 1] = static_cast<std::uint8_t>(d.masks[i] >> 8);
      info[at + 2] = static_cast<std::uint8_t>(d.masks[i] >> 16);
      info[at + 3] = static_cast<std::uint8_t>(d.masks[i] >> 24);
    } else {
      Put32(masksAfter, d.masks[i]);
    }
  }
  // Fills the header with zeros up to its claimed size, for example from 40 to 124 bytes. The max
  // keeps it from ever cutting off what is already written.
  info.resize(std::max<std::size_t>(info.size(), d.headerSize), 0);
  Bytes palette;
  for (TColor c : d.palette) {
    palette.push_back(static_cast<std::uint8_t>(BlueOf(c)));
    palette.push_back(static_cast<std::uint8_t>(GreenOf(c)));
    palette.push_back(static_cast<std::uint8_t>(RedOf(c)));
    if (d.headerSize != 12) palette.push_back(0);
  }
  // Where the pixels start if the test does not say otherwise: a 40-byte header with eight palette
  // entries gives 14 + 40 + 32 = 86.
  const std::uint32_t natural =
      static_cast<std::uint32_t>(14 + info.size() + masksAfter.size() + palette.size());
  const std::uint32_t offset = d.pixelOffset.value_or(natural);
  Bytes file = {'B', 'M'};
  Put32(file, offset + static_cast<std::uint32_t>(d.pixels.size()));
  Put32(file, 0);
  Put32(file, offset);
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), masksAfter.begin(), masksAfter.end());
  file.insert(file.end(), palette.begin(), palette.end());
  // An offset past the palette leaves a gap of zeros. One that is too small, such as 20, cuts
  // nothing: the pixels still follow the palette and only the header field points elsewhere.
  if (file.size() < offset) file.resize(offset, 0);
  file.insert(file.end(), d.pixels.begin(), d.pixels.end());
  return file;
}

// Rows of bytes in file order, each padded to a multiple of 4 bytes.
Bytes PaddedRows(const std::vector<Bytes>& rows) {
  Bytes out;
  for (const Bytes& r : rows) {
    out.insert(out.end(), r.begin(), r.end());
    // The outer % 4 makes a full row add nothing: 3 bytes get 1, 5 bytes get 3, and 4 bytes get 0
    // instead of 4.
    out.resize(out.size() + (4 - r.size() % 4) % 4, 0);
  }
  return out;
}

Bytes Le16(std::initializer_list<std::uint16_t> values) {
  Bytes b;
  for (auto v : values) Put16(b, v);
  return b;
}
Bytes Le32(std::initializer_list<std::uint32_t> values) {
  Bytes b;
  for (auto v : values) Put32(b, v);
  return b;
}

std::string Describe(const Bitmap& b) {
  std::ostringstream s;
  s << b.Width() << " x " << b.Height() << ":";
  for (int y = 0; y < b.Height(); ++y) {
    s << "\n ";
    for (int x = 0; x < b.Width(); ++x) {
      // Exactly enough for a space, six hex digits and the closing zero. A larger value would be
      // cut by snprintf, not written past the end.
      char buf[8];
      std::snprintf(buf, sizeof buf, " %06X", b.Pixel(x, y));
      s << buf;
    }
  }
  return s.str();
}

Bitmap Decode(const Bytes& file, std::uint64_t maxPixels = kManyPixels) {
  return DecodeBmp(file.data(), file.size(), maxPixels);
}

// Palette colours used throughout.
constexpr TColor K = kBlack;
constexpr TColor W = kWhite;
// The eight colours differ from each other, and within each the three channels differ too, so a
// wrong index or swapped red and blue cannot pass.
constexpr TColor C0 = RGB(0x11, 0x22, 0x33);
constexpr TColor C1 = RGB(0xF0, 0x10, 0x20);
constexpr TColor C2 = RGB(0x30, 0xE0, 0x40);
constexpr TColor C3 = RGB(0x50, 0x60, 0xD0);
constexpr TColor C4 = RGB(0x70, 0x80, 0x90);
constexpr TColor C5 = RGB(0xA0, 0xB0, 0xC0);
constexpr TColor C6 = RGB(0x01, 0x02, 0x03);
constexpr TColor C7 = RGB(0xFE, 0xFD, 0xFC);
const std::vector<TColor> kPalette8 = {C0, C1, C2, C3, C4, C5, C6, C7};

// ------------------------------------------------- decoded colour tables

struct DecodeCase {
  std::string name;
  Bytes file;
  Rows expected;
};

std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.name; }

Dib Paletted(std::uint32_t headerSize, std::uint16_t bits, std::int32_t w, std::int32_t h,
             Bytes pixels) {
  Dib d;
  d.headerSize = headerSize;
  d.bits = bits;
  d.width = w;
  d.height = h;
  d.palette = kPalette8;
  // The 12-byte header has no field for the count. There, and with the 16-byte header, only the
  // distance from palette to pixels tells that eight entries are stored.
  d.clrUsed = headerSize == 12 ? 0 : static_cast<std::uint32_t>(kPalette8.size());
  d.pixels = std::move(pixels);
  return d;
}

std::vector<DecodeCase> PalettedCases() {
  // Stored rows are given bottom first and expected rows top first. In the first case 0xBF begins
  // with the bits 1, 0, 1 and is the bottom row C1, C0, C1; 0x7F begins with 0, 1, 1 and is the
  // top row.
  std::vector<DecodeCase> cases;
  // 1 bit: the bits after the third pixel of each row are set and ignored.
  cases.push_back({"Pal1Width3", BuildBmp(Paletted(40, 1, 3, 2, PaddedRows({{0xBF}, {0x7F}}))),
                   {{C0, C1, C1}, {C1, C0, C1}}});
  // The leftmost pixel is in the highest bits: 0xE4 is 11 10 01 00, so indices 3, 2, 1, 0, and the
  // fifth pixel comes from the top two bits of 0xC0.
  cases.push_back({"Pal2Width5", BuildBmp(Paletted(40, 2, 5, 1, PaddedRows({{0xE4, 0xC0}}))),
                   {{C3, C2, C1, C0, C3}}});
  // With three pixels of 4 bits the low half of the second byte is unused: 0x01 0x20 gives 0, 1,
  // 2.
  cases.push_back({"Pal4Width3", BuildBmp(Paletted(40, 4, 3, 2, PaddedRows({{0x01, 0x20}, {0x76, 0x50}}))),
                   {{C7, C6, C5}, {C0, C1, C2}}});
  cases.push_back({"Pal8Width5BottomUp",
                   BuildBmp(Paletted(40, 8, 5, 2, PaddedRows({{0, 1, 2, 3, 4}, {5, 6, 7, 0, 1}}))),
                   {{C5, C6, C7, C0, C1}, {C0, C1, C2, C3, C4}}});
  // The negative height keeps the stored order, so the first stored row is also the first expected
  // one.
  cases.push_back({"Pal8TopDown",
                   BuildBmp(Paletted(40, 8, 3, -2, PaddedRows({{0, 1, 2}, {5, 6, 7}}))),
                   {{C0, C1, C2}, {C5, C6, C7}}});
  cases.push_back({"Pal8Os2CoreHeaderThreeBytePalette",
                   BuildBmp(Paletted(12, 8, 3, 2, PaddedRows({{0, 1, 2}, {7, 6, 5}}))),
                   {{C7, C6, C5}, {C0, C1, C2}}});
  cases.push_back({"Pal8Os2Header16",
                   BuildBmp(Paletted(16, 8, 3, 2, PaddedRows({{0, 1, 2}, {7, 6, 5}}))),
                   {{C7, C6, C5}, {C0, C1, C2}}});
  cases.push_back({"Pal8Os2Header64",
                   BuildBmp(Paletted(64, 8, 3, 2, PaddedRows({{0, 1, 2}, {7, 6, 5}}))),
                   {{C7, C6, C5}, {C0, C1, C2}}});
  cases.push_back({"Pal8V4Header",
                   BuildBmp(Paletted(108, 8, 3, 2, PaddedRows({{0, 1, 2}, {7, 6, 5}}))),
                   {{C7, C6, C5}, {C0, C1, C2}}});
  cases.push_back({"Pal8V5Header",
                   BuildBmp(Paletted(124, 8, 3, 2, PaddedRows({{0, 1, 2}, {7, 6, 5}}))),
                   {{C7, C6, C5}, {C0, C1, C2}}});
  // Indices at or past the palette's end read black.
  {
    // The nibbles are 2, 5, 15 and 0. With five colours the last valid index is 4, so 5 tests the
    // first one past the end and 15 the largest a nibble can hold.
    Dib d = Paletted(40, 4, 4, 1, PaddedRows({{0x25, 0xF0}}));
    d.palette = {C0, C1, C2, C3, C4};
    d.clrUsed = 5;
    cases.push_back({"Pal4IndexBeyondPaletteIsBlack", BuildBmp(d), {{C2, K, K, C0}}});
  }
  // The header claims 256 colours (clrUsed 0) but the pixels start after
  // two: only those two are the palette, so index 2 is black rather than
  // colours read from the pixel bytes.
  {
    Dib d = Paletted(40, 8, 3, 1, PaddedRows({{1, 2, 0}}));
    d.palette = {C0, C1};
    d.clrUsed = 0;
    cases.push_back({"Pal8PaletteEndsAtPixelData", BuildBmp(d), {{C1, K, C0}}});
  }
  // Unused bytes between palette and pixels.
  {
    Dib d = Paletted(40, 8, 2, 1, PaddedRows({{3, 4}}));
    // The palette ends at 86 and the pixels start at 96. A decoder that went on from the palette's
    // end would read the zero filling as index 0 instead of 3 and 4.
    d.pixelOffset = 14 + 40 + 8 * 4 + 10;
    cases.push_back({"Pal8GapBeforePixels", BuildBmp(d), {{C3, C4}}});
  }
  return cases;
}

Dib Direct(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression,
           std::vector<std::uint32_t> masks, std::int32_t w, std::int32_t h, Bytes pixels) {
  Dib d;
  d.headerSize = headerSize;
  d.bits = bits;
  d.compression = compression;
  d.masks = std::move(masks);
  d.width = w;
  d.height = h;
  d.pixels = std::move(pixels);
  return d;
}

constexpr std::uint32_t kBitfields = 3;
constexpr std::uint32_t kAlphaBitfields = 6;

std::vector<DecodeCase> DirectColourCases() {
  std::vector<DecodeCase> cases;
  // 5-5-5: a 5-bit channel value v reads round(v * 255 / 31); the top bit
  // is unused.
  cases.push_back({"Rgb16Default555",
                   BuildBmp(Direct(40, 16, 0, {}, 6, 1,
                                   PaddedRows({Le16({0x7FFF, 0x7C00, 0x03E0, 0x0010, 0x0421, 0x8000})}))),
                   {{W, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 132), RGB(8, 8, 8), K}}});
  // Green has six bits here, so its full value is 63: 0x0400 holds green 32, and 32 * 255 / 63 =
  // 129.5 reads as 130. Blue 1 of 31 reads as 8.
  const std::vector<std::uint32_t> m565 = {0xF800, 0x07E0, 0x001F};
  const Rows rows565 = {{W, RGB(0, 255, 0), RGB(0, 130, 0), RGB(255, 0, 0), RGB(0, 0, 8)}};
  const Bytes px565 = PaddedRows({Le16({0xFFFF, 0x07E0, 0x0400, 0xF800, 0x0001})});
  cases.push_back({"Rgb16Bitfields565", BuildBmp(Direct(40, 16, kBitfields, m565, 5, 1, px565)), rows565});
  // The same pixels with the masks inside the 124-byte header, where BuildBmp puts them, instead
  // of after it.
  cases.push_back({"Rgb16Bitfields565InV5Header",
                   BuildBmp(Direct(124, 16, kBitfields, m565, 5, 1, px565)), rows565});
  {
    // Masks, then a palette the 16-bit pixels do not use.
    Dib d = Direct(40, 16, kBitfields, m565, 5, 1, px565);
    // Three unused entries put 12 more bytes between masks and pixels, so the pixels start at 14 +
    // 40 + 12 + 12 = 78.
    d.palette = {C0, C1, C2};
    d.clrUsed = 3;
    cases.push_back({"Rgb16Bitfields565WithPalette", BuildBmp(d), rows565});
  }
  // The 5-5-5 layout given explicitly reads like the default.
  cases.push_back({"Rgb16BitfieldsDefault555",
                   BuildBmp(Direct(40, 16, kBitfields, {0x7C00, 0x03E0, 0x001F}, 2, 1,
                                   PaddedRows({Le16({0x7FFF, 0x0010})}))),
                   {{W, RGB(0, 0, 132)}}});
  // Unused byte (0xAB) ignored.
  cases.push_back({"Rgb32DefaultBgrx",
                   BuildBmp(Direct(40, 32, 0, {}, 2, 2,
                                   Bytes{0x30, 0x20, 0x10, 0xAB, 0x03, 0x02, 0x01, 0x00,
                                         0xFF, 0x00, 0x80, 0xAB, 0x00, 0x00, 0x00, 0xFF})),
                   {{RGB(0x80, 0x00, 0xFF), K}, {RGB(0x10, 0x20, 0x30), RGB(1, 2, 3)}}});
  // Red is the lowest byte, green the highest and blue the one below that, so 0x11223344 reads as
  // red 0x44, green 0x11, blue 0x22 and 0x33 belongs to no channel.
  cases.push_back({"Rgb32BitfieldsUnusualOrderInV2Header",
                   BuildBmp(Direct(52, 32, kBitfields, {0x000000FF, 0xFF000000, 0x00FF0000}, 1, 1,
                                   Le32({0x11223344}))),
                   {{RGB(0x44, 0x11, 0x22)}}});
  // 10-10-10 channels with a 2-bit alpha: v reads round(v * 255 / 1023).
  const std::vector<std::uint32_t> m1010102 = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
  // Green 512 gives 127.6 and reads 128. In the second pixel red 3 gives 0.75 and reads 1, while
  // blue 2 gives 0.499 and reads 0, which tells rounding from cutting off as well as from rounding
  // up.
  const Bytes px1010102 = Le32({(1023u << 20) | (512u << 10) | 0u | 0xC0000000u,
                                (3u << 20) | (0u << 10) | 2u});
  const Rows rows1010102 = {{RGB(255, 128, 0), RGB(1, 0, 0)}};
  cases.push_back({"Rgb32Bitfields1010102InV3Header",
                   BuildBmp(Direct(56, 32, kBitfields, m1010102, 2, 1, px1010102)), rows1010102});
  // In a 40-byte header all four masks follow it, 16 bytes in all, so the alpha mask has to be
  // skipped as well before the pixels.
  cases.push_back({"Rgb32AlphaBitfieldsAfterInfoHeader",
                   BuildBmp(Direct(40, 32, kAlphaBitfields, m1010102, 2, 1, px1010102)),
                   rows1010102});
  cases.push_back({"Rgb32BitfieldsInV4Header",
                   BuildBmp(Direct(108, 32, kBitfields, {0x0000FF00, 0x00FF0000, 0xFF000000}, 1, 1,
                                   Le32({0x11223344}))),
                   {{RGB(0x33, 0x22, 0x11)}}});
  // 24 bits at widths 1..4 cover every amount of row padding.
  for (std::int32_t w = 1; w <= 4; ++w) {
    // Rows of 3, 6, 9 and 12 bytes need 1, 2, 3 and 0 pad bytes. The stored rows are collected
    // bottom first, while expected is indexed by the row in the picture, so both come out of one
    // loop.
    std::vector<Bytes> fileRows;
    Rows expected(2);
    for (int y = 1; y >= 0; --y) {  // file order: bottom row first
      Bytes r;
      for (int x = 0; x < w; ++x) {
        // Red changes with x, green with y and blue with both, so shifted pixels, swapped rows and
        // swapped channels give different colours.
        const int red = 10 * x + 1, green = 100 + 20 * y, blue = 200 + x + y;
        r.insert(r.end(), {static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
                           static_cast<std::uint8_t>(red)});
        expected[static_cast<std::size_t>(y)].push_back(RGB(red, green, blue));
      }
      fileRows.push_back(r);
    }
    cases.push_back({"Rgb24Width" + std::to_string(w),
                     BuildBmp(Direct(40, 24, 0, {}, w, 2, PaddedRows(fileRows))), expected});
  }
  return cases;
}

Dib Rle(std::uint16_t bits, std::int32_t w, std::int32_t h, Bytes stream) {
  Dib d = Paletted(40, bits, w, h, std::move(stream));
  // Type 1 is RLE8 and type 2 is RLE4. The other fields, including the eight colours, come from
  // Paletted.
  d.compression = bits == 8 ? 1 : 2;
  return d;
}

std::vector<DecodeCase> RleCases() {
  // In these streams a nonzero byte is a run length followed by its value. After a 0, the next
  // byte is 0 for end of line, 1 for end of bitmap, 2 for a delta right and up, or the length of a
  // literal run, filled up to an even number of bytes. In the first case the run 2, 5 ends at x 2;
  // the delta 2, 1 leads to x 4 one row higher, where 1, 2 paints C2.
  std::vector<DecodeCase> cases;
  // Bottom row: a run, an odd literal run with its pad byte, end of line.
  // Middle row: a run, then a delta to the top row's fifth pixel, skipping
  // pixels that stay black.  Top row: one pixel, end of bitmap.
  cases.push_back({"Rle8RunsLiteralDeltaAndEnd",
                   BuildBmp(Rle(8, 6, 3,
                                Bytes{3, 1, 0, 3, 2, 3, 4, 0, 0, 0,
                                      2, 5, 0, 2, 2, 1,
                                      1, 2, 0, 1})),
                   {{K, K, K, K, C2, K}, {C5, C5, K, K, K, K}, {C1, C1, C1, C2, C3, C4}}});
  // A run longer than the row is cut at the row's end, not wrapped.
  cases.push_back({"Rle8RunPastRowEndIsClipped",
                   BuildBmp(Rle(8, 3, 2, Bytes{5, 1, 0, 0, 2, 2, 0, 1})),
                   {{C2, C2, K}, {C1, C1, C1}}});
  // The data stops after the end of line without an end of bitmap. This is accepted, and the top
  // row keeps its black.
  cases.push_back({"Rle8StreamWithoutEndLeavesBlack",
                   BuildBmp(Rle(8, 2, 2, Bytes{2, 1, 0, 0})),
                   {{K, K}, {C1, C1}}});
  // The literal promises four pixels but only two bytes follow; these are kept and the rest stays
  // black.
  cases.push_back({"Rle8LiteralRunCutByEndOfFile",
                   BuildBmp(Rle(8, 4, 1, Bytes{0, 4, 1, 2})),
                   {{C1, C2, K, K}}});
  // The delta 0, 5 leaves the two rows at the top, so the run 1, 2 after it must not be drawn.
  cases.push_back({"Rle8DeltaPastLastRowEndsPicture",
                   BuildBmp(Rle(8, 2, 2, Bytes{1, 1, 0, 2, 0, 5, 1, 2})),
                   {{K, K}, {C1, K}}});
  // What follows the end of bitmap, here the run 3, 4, is ignored.
  cases.push_back({"Rle8EarlyEndOfBitmap",
                   BuildBmp(Rle(8, 3, 2, Bytes{1, 3, 0, 1, 3, 4})),
                   {{K, K, K}, {C3, K, K}}});
  // RLE4 runs alternate the two nibbles; a 3-pixel literal fills two bytes.
  cases.push_back({"Rle4RunAndLiteral",
                   BuildBmp(Rle(4, 5, 2, Bytes{5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1})),
                   {{C3, C4, C5, K, K}, {C1, C2, C1, C2, C1}}});
  // From the bottom left the delta goes one right and one up, and the run of three alternates the
  // nibbles 6 and 7, giving 6, 7, 6.
  cases.push_back({"Rle4DeltaSkipsToBlack",
                   BuildBmp(Rle(4, 4, 2, Bytes{0, 2, 1, 1, 3, 0x67, 0, 1})),
                   {{K, C6, C7, C6}, {K, K, K, K}}});
  // A 5-pixel literal fills three bytes and a pad byte.
  cases.push_back({"Rle4OddLiteralIsPadded",
                   BuildBmp(Rle(4, 6, 1, Bytes{0, 5, 0x12, 0x34, 0x50, 0xEE, 1, 0x66, 0, 1})),
                   {{C1, C2, C3, C4, C5, C6}}});
  {
    // OS/2 RLE24: a run of one B, G, R value, then a 3-pixel literal (nine
    // bytes and a pad byte).
    Dib d = Direct(64, 24, 4, {}, 4, 1,
                   Bytes{1, 0x30, 0x20, 0x10, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0, 1});
    // Values are stored blue first: the run's 0x30, 0x20, 0x10 is red 0x10, green 0x20, blue 0x30,
    // and the literal's 1, 2, 3 is RGB(3, 2, 1).
    cases.push_back({"Os2Rle24", BuildBmp(d),
                     {{RGB(0x10, 0x20, 0x30), RGB(3, 2, 1), RGB(6, 5, 4), RGB(9, 8, 7)}}});
  }
  return cases;
}

class DecodeBmpColours : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBmpColours, GivesTheColoursTheFileDefines) {
  const Bitmap got = Decode(GetParam().file);
  const Bitmap want = FromRows(GetParam().expected);
  EXPECT_EQ(got, want) << "got " << Describe(got) << "\nwant " << Describe(want);
}

// The name becomes part of the test's name, so it must be unique within its table and made of
// letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Paletted, DecodeBmpColours, ::testing::ValuesIn(PalettedCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(DirectColour, DecodeBmpColours, ::testing::ValuesIn(DirectColourCases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(RunLength, DecodeBmpColours, ::testing::ValuesIn(RleCases()), CaseName);

// ------------------------------------------------------------ refusals

struct RefusalCase {
  std::string name;
  Bytes file;
  std::string message;  // the whole message, or a part of it when partial
  bool partial = false;
  std::uint64_t maxPixels = kManyPixels;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.name; }

// Takes the bytes by value, so the caller's file is unchanged and can be reused for other cases.
Bytes WithByte(Bytes b, std::size_t at, std::uint8_t v) {
  b[at] = v;
  return b;
}

std::vector<RefusalCase> RefusalCases() {
  // 70 bytes: 14 + 40 of headers and two rows of 6 bytes padded to 8. The cut and changed files
  // below start from this one.
  const Bytes good = BuildBmp(Direct(40, 24, 0, {}, 2, 2, PaddedRows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}})));
  // The Dib is a copy, so every case changes a fresh base and differs from a good file only in
  // what its lambda sets.
  auto with = [](Dib d, auto change) {
    change(d);
    return BuildBmp(d);
  };
  const Dib base = Direct(40, 24, 0, {}, 2, 2, PaddedRows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}));
  // The masks take bytes 54 to 65. Cutting the file at 60 leaves one and a half of them.
  const Bytes withMasks =
      BuildBmp(Direct(40, 16, kBitfields, {0xF800, 0x07E0, 0x001F}, 1, 1, Le16({0, 0})));
  // The numbers in the messages follow from the files. InfoHeaderCut keeps 30 - 14 = 16 header
  // bytes. PixelDataCut needs 8 + 6 = 14, because the padding of the last row is not required, and
  // has 16 - 3 = 13. PixelOffsetPastEnd is filled up to 4000 bytes, so its offset is the file's
  // very end. EmbeddedPng has a bit count of 0 as well but must be reported for its compression.
  // Types 3 and 4 depend on the header: with 64 bytes they mean Huffman and RLE24, with 40 masks
  // and JPEG.
  std::vector<RefusalCase> cases = {
      {"EmptyFile", {}, "Not a BMP file: missing the BM signature"},
      {"BadSignature", WithByte(good, 1, 'A'), "Not a BMP file: missing the BM signature"},
      {"FileHeaderOnly", Bytes(good.begin(), good.begin() + 14),
       "BMP file is truncated: the information header is missing"},
      {"InfoHeaderCut", Bytes(good.begin(), good.begin() + 30),
       "BMP file is truncated: the information header needs 40 bytes but only 16 are present"},
      {"UnknownHeaderSize", with(base, [](Dib& d) { d.headerSize = 41; }),
       "BMP header size 41 is not a known BMP header"},
      {"BitCount3", with(base, [](Dib& d) { d.bits = 3; }), "BMP bit count 3 is not supported"},
      {"BitCount64", with(base, [](Dib& d) { d.bits = 64; }), "BMP bit count 64 is not supported"},
      {"ZeroWidth", with(base, [](Dib& d) { d.width = 0; }), "BMP width or height is zero"},
      {"ZeroHeight", with(base, [](Dib& d) { d.height = 0; }), "BMP width or height is zero"},
      {"NegativeWidth", with(base, [](Dib& d) { d.width = -2; }), "BMP width -2 is negative"},
      {"TwoPlanes", with(base, [](Dib& d) { d.planes = 2; }),
       "BMP header gives 2 colour planes; only 1 is valid"},
      {"EmbeddedJpeg", with(base, [](Dib& d) { d.compression = 4; }),
       "BMP with embedded JPEG/PNG data is not supported"},
      {"EmbeddedPng", with(base, [](Dib& d) { d.compression = 5; d.bits = 0; }),
       "BMP with embedded JPEG/PNG data is not supported"},
      {"Os2Huffman", with(base, [](Dib& d) { d.headerSize = 64; d.compression = 3; d.bits = 1; }),
       "BMP with OS/2 Huffman 1D compression is not supported"},
      {"UnknownCompression", with(base, [](Dib& d) { d.compression = 7; }),
       "BMP compression type 7 is not supported"},
      {"Rle8With4Bits", with(base, [](Dib& d) { d.compression = 1; d.bits = 4; }),
       "BMP RLE8 compression needs 8 bits per pixel, not 4"},
      {"Rle4With8Bits", with(base, [](Dib& d) { d.compression = 2; d.bits = 8; }),
       "BMP RLE4 compression needs 4 bits per pixel, not 8"},
      {"RleTopDown", BuildBmp(Rle(8, 2, -2, Bytes{2, 1, 0, 1})),
       "BMP with RLE compression cannot be stored top-down"},
      {"BitfieldsWith24Bits",
       with(base, [](Dib& d) { d.compression = kBitfields; d.masks = {0xFF0000, 0xFF00, 0xFF}; }),
       "BMP colour masks need 16 or 32 bits per pixel, not 24"},
      {"MaskWithAGap",
       BuildBmp(Direct(40, 16, kBitfields, {0x7C00, 0x03E0, 0x0015}, 1, 1, Le16({0, 0}))),
       "BMP colour mask 0x00000015 is not a single run of bits"},
      {"MaskWiderThanPixel",
       BuildBmp(Direct(40, 16, kBitfields, {0x1F0000, 0x03E0, 0x001F}, 1, 1, Le16({0, 0}))),
       "BMP colour mask 0x001F0000 uses bits beyond the 16-bit pixel"},
      {"MasksMissing", Bytes(withMasks.begin(), withMasks.begin() + 60),
       "BMP file is truncated: the colour masks are missing"},
      {"PixelDataCut", Bytes(good.begin(), good.end() - 3),
       "BMP file is truncated: pixel data needs 14 bytes but only 13 are present"},
      {"PixelOffsetPastEnd", with(base, [](Dib& d) { d.pixelOffset = 4000; d.pixels.clear(); }),
       "BMP pixel data offset 4000 lies outside the file of 4000 bytes"},
      {"PixelOffsetInsideHeaders", with(base, [](Dib& d) { d.pixelOffset = 20; }),
       "BMP pixel data offset 20 lies inside the headers"},
  };
  // A file of a few dozen bytes claiming 70000 x 70000 pixels is refused for
  // its size before the missing pixel data is even looked at, for plain and
  // RLE pixels alike.
  cases.push_back({"HugeClaimedSize", with(base, [](Dib& d) { d.width = 70000; d.height = 70000; }),
                   "BMP picture of 70000 x 70000 pixels is too large for this machine's memory"});
  // The stream of two bytes is valid RLE and skipping pixels is allowed, so missing data cannot be
  // the reason here; only the size can refuse it.
  cases.push_back({"HugeClaimedSizeRle", BuildBmp(Rle(8, 70000, 70000, Bytes{0, 1})),
                   "too large", true});
  // Without a pixel limit, the largest sides a bitmap can have are refused
  // because the pixel data is missing, still before anything is allocated.
  cases.push_back({"LargestSidesWithoutLimit",
                   with(base, [](Dib& d) { d.width = 0x7FFFFFFF; d.height = -0x7FFFFFFF; }),
                   "BMP file is truncated: pixel data needs", true, ~std::uint64_t{0}});
  // The magnitude of INT32_MIN is 2147483648, one more than an int32 can hold. The message must
  // give it as a positive number, so the sign cannot be removed in 32 bits.
  cases.push_back({"HeightBeyondBitmapRange",
                   with(base, [](Dib& d) { d.width = 1; d.height = INT32_MIN; }),
                   "BMP picture of 1 x 2147483648 pixels is too large for this machine's memory",
                   false, ~std::uint64_t{0}});
  // maxPixels is the largest accepted width x height.
  cases.push_back({"OnePixelOverTheLimit", good,
                   "BMP picture of 2 x 2 pixels is too large for this machine's memory", false, 3});
  return cases;
}

class DecodeBmpRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DecodeBmpRefusal, ThrowsInvalidGraphicSayingWhatIsWrong) {
  const RefusalCase& c = GetParam();
  // The exception is caught by hand because its text is checked too. Another type of exception is
  // not caught here and fails the test.
  try {
    (void)DecodeBmp(c.file.data(), c.file.size(), c.maxPixels);
    FAIL() << "decoded without complaint";
  } catch (const EInvalidGraphic& e) {
    if (c.partial) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    } else {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

std::string RefusalName(const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Files, DecodeBmpRefusal, ::testing::ValuesIn(RefusalCases()), RefusalName);

// The counterpart of OnePixelOverTheLimit: the same four pixels pass with a limit of 4 and are
// refused with 3.
TEST(DecodeBmpLimit, ExactlyMaxPixelsIsAccepted) {
  const Bytes file = BuildBmp(Direct(40, 24, 0, {}, 2, 2, PaddedRows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}})));
  const Bitmap b = Decode(file, 4);
  // The first stored row is the bottom one, and its second pixel is the bytes 4, 5, 6, which are
  // blue, green, red.
  EXPECT_EQ(b.Pixel(1, 1), RGB(6, 5, 4));
}

// ------------------------------------------------------- truncated files

// Every prefix of a file, copied to a buffer of exactly that size so that
// the address sanitizer sees any read past its end.
template <typename Check>
void ForEveryPrefix(const Bytes& file, Check check) {
  // Runs from 0 bytes to one less than the whole file, so the complete file is never passed to
  // check.
  for (std::size_t n = 0; n < file.size(); ++n) {
    const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    check(n, prefix);
  }
}

TEST(DecodeBmpTruncated, EveryShorterUncompressedFileIsRefused) {
  // Width 4 at 24 bits has no row padding: every byte is needed.
  Bytes px;
  for (int i = 0; i < 24; ++i) px.push_back(static_cast<std::uint8_t>(i * 7));
  const Bytes file = BuildBmp(Direct(40, 24, 0, {}, 4, 2, px));
  // Shows that the whole file is good, so that the refusals below come from the cut alone.
  EXPECT_NO_THROW((void)Decode(file));
  ForEveryPrefix(file, [](std::size_t n, const Bytes& prefix) {
    EXPECT_THROW((void)Decode(prefix), EInvalidGraphic) << n << " bytes";
  });
}

TEST(DecodeBmpTruncated, CutRleDataKeepsWhatItReachedAndLeavesTheRestBlack) {
  for (const DecodeCase& c : RleCases()) {
    const Bitmap full = Decode(c.file);
    // Bytes 10 and 11 are the low half of the pixel offset field, enough for these files, whose
    // offsets are far below 65536.
    const std::size_t pixelOffset = c.file[10] | (c.file[11] << 8);
    ForEveryPrefix(c.file, [&](std::size_t n, const Bytes& prefix) {
      // With n equal to the offset the headers and palette are complete but there is not one pixel
      // byte, and this is still refused. One byte more and the picture must decode. The return
      // leaves the lambda only, so the next prefix is tried.
      if (n <= pixelOffset) {
        EXPECT_THROW((void)Decode(prefix), EInvalidGraphic) << c.name << ", " << n << " bytes";
        return;
      }
      const Bitmap part = Decode(prefix);
      ASSERT_EQ(part.Width(), full.Width());
      ASSERT_EQ(part.Height(), full.Height());
      for (int y = 0; y < full.Height(); ++y)
        for (int x = 0; x < full.Width(); ++x) {
          // A cut may lose pixels but must not invent any: each one is either as in the whole file
          // or still black. A run whose value byte is cut off must therefore paint nothing.
          const TColor p = part.Pixel(x, y);
          EXPECT_TRUE(p == full.Pixel(x, y) || p == kBlack)
              << c.name << ", " << n << " bytes, pixel " << x << "," << y;
        }
    });
  }
}

// Runs, deltas and literals that aim past the row and the picture, in a
// 3 x 2 picture: the decoder clips them and never writes outside.
TEST(DecodeBmpCorruptRle, RunsAndDeltasPastThePictureAreClipped) {
  const std::vector<Bytes> streams = {
      {255, 1, 255, 2, 0, 255, 1, 2, 3},  // long runs, a literal past the file's end
      {0, 2, 255, 255, 7, 1, 0, 0},       // delta far outside, then a run
      {0, 2, 3, 0, 0, 3, 1, 2, 3, 0},     // delta to the row end, then a literal past it
      {0, 0, 0, 0, 0, 0, 0, 0, 1, 1},     // more end-of-lines than rows
  };
  // The same bytes are tried at both depths, where they differ in meaning: a literal of 3 takes
  // three bytes and a pad byte at 8 bits, but two bytes at 4 bits.
  for (std::uint16_t bits : {std::uint16_t{4}, std::uint16_t{8}}) {
    for (const Bytes& s : streams) {
      const Bytes file = BuildBmp(Rle(bits, 3, 2, s));
      const Bitmap b = Decode(file);
      EXPECT_EQ(b.Width(), 3);
      EXPECT_EQ(b.Height(), 2);
      // A second decode would show pixels that the stream never sets and the decoder left
      // uninitialised.
      EXPECT_EQ(Decode(file), b) << "not deterministic";
    }
  }
  // The first stream fills the bottom row with its first run only.
  EXPECT_EQ(Decode(BuildBmp(Rle(8, 3, 2, streams[0]))), FromRows({{K, K, K}, {C1, C1, C1}}));
  // The third leaves both rows black: its pixels are all past the row end.
  EXPECT_EQ(Decode(BuildBmp(Rle(8, 3, 2, streams[2]))), FromRows({{K, K, K}, {K, K, K}}));
}

// ------------------------------------------------------------- bmpsuite

const std::string kSuite = std::string(FILLFRONT_TEST_DATA) + "/bmpsuite/";

struct SuiteCase {
  std::string bmp;                // e.g. "g/pal8.bmp"
  std::vector<std::string> refs;  // reference PNGs in html/; one must match
};

std::ostream& operator<<(std::ostream& os, const SuiteCase& c) { return os << c.bmp; }

std::string SuiteName(const ::testing::TestParamInfo<SuiteCase>& info) {
  std::string n;
  // g/pal8.bmp becomes g_pal8_bmp, as a test name cannot hold the slash or the dot. The cast is
  // needed because isalnum is undefined for negative char values.
  for (char ch : info.param.bmp) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
}

// The g/ lines of refmap.tsv: bmp path, reference images (comma-separated),
// quality mark, description.
std::vector<SuiteCase> GoodFiles() {
  std::vector<SuiteCase> cases;
  std::ifstream map(kSuite + "refmap.tsv");
  std::string line;
  // If the map cannot be opened the list is simply empty. EveryGoodFileHasAReference then reports
  // each file in g, so the loss does not go unnoticed.
  while (std::getline(map, line)) {
    std::istringstream fields(line);
    SuiteCase c;
    std::string refs;
    std::getline(fields, c.bmp, '\t');
    std::getline(fields, refs, '\t');
    // rfind with position 0 can match only at the very start, so this keeps just the paths that
    // begin with g/.
    if (c.bmp.rfind("g/", 0) != 0) continue;
    std::istringstream list(refs);
    std::string r;
    while (std::getline(list, r, ',')) c.refs.push_back(r);
    cases.push_back(c);
  }
  return cases;
}

// Empty when the reference matches; otherwise what differs.
std::string CompareWithReference(const Bitmap& b, const std::string& ref) {
  QImage image(QString::fromStdString(kSuite + "html/" + ref));
  if (image.isNull()) return ref + ": cannot be read";
  // This format has no alpha, so the comparison is by colour alone, whatever kind of PNG the
  // reference is.
  image = image.convertToFormat(QImage::Format_RGB32);
  // The sizes must agree before the loops, which read b at the coordinates of the image.
  if (image.width() != b.Width() || image.height() != b.Height()) {
    return ref + ": size " + std::to_string(image.width()) + " x " + std::to_string(image.height());
  }
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const TColor want = RGB(qRed(p), qGreen(p), qBlue(p));
      if (b.Pixel(x, y) != want) {
        // A long reference name only shortens the message, as snprintf stops at the size of the
        // buffer.
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s: pixel %d,%d is %06X, reference %06X", ref.c_str(), x, y,
                      b.Pixel(x, y), want);
        return buf;
      }
    }
  return "";
}

// Tries the references in turn and returns at the first that matches. The differences are
// collected on the way, so that a failure shows for each reference why it did not fit. A case
// without references fails.
void ExpectMatchesAReference(const SuiteCase& c) {
  const Bytes file = ReadBytes(kSuite + c.bmp);
  // Stops here with the file's name; empty data would otherwise end in a refusal about the BM
  // signature.
  ASSERT_FALSE(file.empty()) << c.bmp;
  const Bitmap b = Decode(file);
  std::string why;
  for (const std::string& ref : c.refs) {
    const std::string diff = CompareWithReference(b, ref);
    if (diff.empty()) return;
    why += "\n  " + diff;
  }
  ADD_FAILURE() << c.bmp << " matches no reference:" << why;
}

class BmpSuiteGood : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(BmpSuiteGood, MatchesTheReferenceExactly) { ExpectMatchesAReference(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Suite, BmpSuiteGood, ::testing::ValuesIn(GoodFiles()), SuiteName);

TEST(BmpSuite, EveryGoodFileHasAReference) {
  // Checks from the folder's side, since the list alone cannot show that a file is missing from
  // it.
  const std::vector<SuiteCase> listed = GoodFiles();
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite + "g")) {
    const std::string name = "g/" + entry.path().filename().string();
    ++seen;
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                            [&](const SuiteCase& c) { return c.bmp == name; }))
        << name << " is not in refmap.tsv";
  }
  // Without this an empty folder would pass, as the loop would have nothing to check.
  EXPECT_GT(seen, 0u) << "no files in " << kSuite << "g";
}

// Questionable and bad files this decoder reads exactly as the suite's
// reference shows them (for RLE files that skip pixels, the reference with
// black skipped pixels).
class BmpSuiteDecodedExactly : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(BmpSuiteDecodedExactly, MatchesTheReferenceExactly) { ExpectMatchesAReference(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Suite, BmpSuiteDecodedExactly,
    ::testing::Values(
        SuiteCase{"q/pal1p1.bmp", {"pal1p1.png"}}, SuiteCase{"q/pal2.bmp", {"pal2.png"}},
        SuiteCase{"q/pal2color.bmp", {"pal2color.png"}},
        SuiteCase{"q/pal4rletrns.bmp", {"pal4rletrns-b.png"}},
        SuiteCase{"q/pal4rlecut.bmp", {"pal4rlecut-b.png"}},
        SuiteCase{"q/pal8rletrns.bmp", {"pal8rletrns-b.png"}},
        SuiteCase{"q/pal8rlecut.bmp", {"pal8rlecut-b.png"}},
        SuiteCase{"q/pal8offs.bmp", {"pal8.png"}}, SuiteCase{"q/pal8oversizepal.bmp", {"pal8.png"}},
        SuiteCase{"q/pal8os2-hs.bmp", {"pal8.png"}}, SuiteCase{"q/pal8os2-sz.bmp", {"pal8.png"}},
        SuiteCase{"q/pal8os2sp.bmp", {"pal8.png"}}, SuiteCase{"q/pal8os2v2.bmp", {"pal8.png"}},
        SuiteCase{"q/pal8os2v2-16.bmp", {"pal8.png"}},
        SuiteCase{"q/pal8os2v2-40sz.bmp", {"pal8.png"}},
        SuiteCase{"q/pal8os2v2-sz.bmp", {"pal8.png"}}, SuiteCase{"q/rgb24rle24.bmp", {"pal8.png"}},
        SuiteCase{"q/rgb16faketrns.bmp", {"rgb16.png"}},
        SuiteCase{"q/rgb16-231.bmp", {"rgb16-231.png"}},
        SuiteCase{"q/rgb16-3103.bmp", {"rgb16-3103.png"}},
        SuiteCase{"q/rgb24largepal.bmp", {"rgb24.png"}}, SuiteCase{"q/rgb24prof.bmp", {"rgb24.png"}},
        SuiteCase{"q/rgb24lprof.bmp", {"rgb24.png"}}, SuiteCase{"q/rgb32h52.bmp", {"rgb24.png"}},
        SuiteCase{"q/rgb32-xbgr.bmp", {"rgb24.png"}},
        SuiteCase{"q/rgb32fakealpha.bmp", {"rgb24.png"}},
        SuiteCase{"q/rgb32-7187.bmp", {"rgb32-7187.png"}},
        SuiteCase{"b/rgb16-880.bmp", {"rgb16-880.png"}}),
    SuiteName);

// Questionable and bad files that are refused, with a part of the message.
struct SuiteRefusal {
  const char* bmp;
  const char* message;
};
// BmpSuiteQuestionableAndBad looks files up here by path. One that is listed must be refused with
// a message containing the text; one in q or b that is not listed must decode.
constexpr SuiteRefusal kSuiteRefusals[] = {
    {"q/pal1huffmsb.bmp", "Huffman 1D compression is not supported"},
    {"q/rgb24jpeg.bmp", "embedded JPEG/PNG data is not supported"},
    {"q/rgb24png.bmp", "embedded JPEG/PNG data is not supported"},
    {"q/rgba64.bmp", "bit count 64 is not supported"},
    {"b/badbitcount.bmp", "bit count 30000 is not supported"},
    {"b/badheadersize.bmp", "header size 66 is not a known BMP header"},
    {"b/badplanes.bmp", "30000 colour planes"},
    {"b/badwidth.bmp", "width -127 is negative"},
    {"b/reallybig.bmp", "too large"},
    {"b/rletopdown.bmp", "cannot be stored top-down"},
    {"b/shortfile.bmp", "truncated"},
};

std::vector<SuiteCase> QuestionableAndBadFiles() {
  std::vector<SuiteCase> cases;
  for (const char* dir : {"q", "b"}) {
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception. The list is made while the tests are being set up, when no test could report one.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kSuite + dir, ec)) {
      cases.push_back({std::string(dir) + "/" + entry.path().filename().string(), {}});
    }
  }
  // The order of a directory listing is not specified; sorting gives the tests the same order on
  // each run.
  std::sort(cases.begin(), cases.end(), [](const SuiteCase& a, const SuiteCase& b) { return a.bmp < b.bmp; });
  return cases;
}

// The outcome of one decode: the picture, or the refusal's message.
struct Outcome {
  // Just one of the two is filled: the picture after a decode, or the message after a refusal.
  std::optional<Bitmap> picture;
  std::string refusal;
};

Outcome DecodeOutcome(const Bytes& file) {
  Outcome o;
  try {
    o.picture = DecodeBmp(file.data(), file.size(), kManyPixels);
  } catch (const EInvalidGraphic& e) {
    o.refusal = e.Message();
    // An empty message would leave both members empty and tell nothing about the refusal.
    EXPECT_FALSE(o.refusal.empty());
  }
  return o;
}

class BmpSuiteQuestionableAndBad : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(BmpSuiteQuestionableAndBad, DecodesOrRefusesTheSameWayEveryTime) {
  const std::string& name = GetParam().bmp;
  const Bytes file = ReadBytes(kSuite + name);
  ASSERT_FALSE(file.empty()) << name;
  const Outcome first = DecodeOutcome(file);
  const Outcome second = DecodeOutcome(file);
  // Two refusals are equal here as well, both being empty, so the messages are compared
  // separately.
  EXPECT_TRUE(first.picture == second.picture) << name;
  EXPECT_EQ(first.refusal, second.refusal) << name;

  const auto* refusal = std::find_if(std::begin(kSuiteRefusals), std::end(kSuiteRefusals),
                                     [&](const SuiteRefusal& r) { return name == r.bmp; });
  if (refusal != std::end(kSuiteRefusals)) {
    EXPECT_FALSE(first.picture.has_value()) << name << " was decoded";
    EXPECT_NE(first.refusal.find(refusal->message), std::string::npos) << first.refusal;
  } else {
    ASSERT_TRUE(first.picture.has_value()) << name << ": " << first.refusal;
    // Every file in the suite is 127 pixels wide.
    EXPECT_EQ(first.picture->Width(), 127) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Suite, BmpSuiteQuestionableAndBad,
                         ::testing::ValuesIn(QuestionableAndBadFiles()), SuiteName);

TEST(BmpSuite, BadPaletteIndicesReadBlack) {
  // pal8badindex.bmp has a 101-colour palette; its pixels with larger
  // indices must come out black.  Compare with the same pixels read
  // through a palette padded with black by hand.
  Bytes file = ReadBytes(kSuite + "b/pal8badindex.bmp");
  // 54 bytes of headers, 101 * 4 = 404 of palette and 8192 of pixels, which is 64 rows of 127
  // pixels and a pad byte. The fixed positions below rest on this layout.
  ASSERT_EQ(file.size(), 8650u);
  const Bitmap asIs = Decode(file);
  const std::size_t pixelOffset = file[10] | (file[11] << 8);
  // Rebuild with 256 palette entries: the 101 of the file, then black.
  Bytes padded(file.begin(), file.begin() + 54);
  // Copies the file's palette, bytes 54 to 457, right behind the headers.
  padded.insert(padded.end(), file.begin() + 54, file.begin() + 54 + 101 * 4);
  // Grows the table to 1024 bytes. The added zeros are the black entries 101 to 255.
  padded.resize(54 + 256 * 4, 0);
  // Byte 32 of the information header, after the 14 bytes of the file header. Left at 101, the
  // added entries would not count as part of the palette.
  padded[46] = 0;  // colours used: 0 means 256
  padded[47] = padded[48] = padded[49] = 0;
  const std::uint32_t newOffset = 54 + 256 * 4;
  // The pixels now start at 1078, stored low byte first as 54 and 4, since 4 * 256 + 54 = 1078.
  padded[10] = static_cast<std::uint8_t>(newOffset);
  padded[11] = static_cast<std::uint8_t>(newOffset >> 8);
  padded[12] = padded[13] = 0;
  padded.insert(padded.end(), file.begin() + static_cast<std::ptrdiff_t>(pixelOffset), file.end());
  EXPECT_EQ(asIs, Decode(padded));
  // And the file does use indices past its palette.
  bool usesBadIndex = false;
  // The palette's indices are 0 to 100, so 101 is the first without a colour. Without such a byte
  // the two decodes would agree and prove nothing.
  for (std::size_t i = pixelOffset; i < file.size(); ++i) usesBadIndex |= file[i] >= 101;
  EXPECT_TRUE(usesBadIndex);
}

}  // namespace
}  // namespace fillfront
