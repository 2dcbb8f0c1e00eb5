// PNG files, decoded with libpng straight into the bitmap's rows.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "Exceptions.h"
#include "PhotoFiles.h"

namespace fillfront::detail {

namespace {

// What libpng's callbacks reach: the bytes still to read and the text of
// an error.  libpng reports an error through PngError, which must not
// return; it jumps back to the stage that called libpng, whose frame holds
// only plain data.
struct PngSource {
  const std::uint8_t* next;
  std::size_t left;
  char error[160];
};

void PngRead(png_structp png, png_bytep out, std::size_t length) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->left) png_error(png, "the file ends before the picture does");
  std::memcpy(out, source->next, length);
  source->next += length;
  source->left -= length;
}

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->error, sizeof source->error, "%s", message);
  png_longjmp(png, 1);
}

// Warnings concern ancillary data that the picture does without.
void PngWarning(png_structp, png_const_charp) {}

struct Decoder {
  PngSource source{};
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Whether the file has an alpha channel or a transparent colour.
  bool hasAlpha = false;
  ~Decoder() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
};

// Stage 1: the chunks before the pixels, and the transformations that give
// 8-bit R, G, B, A (the alpha byte is 255 where the file has no alpha).
bool ReadHeader(Decoder* d) {
  d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d->source, PngError, PngWarning);
  if (d->png == nullptr) return false;
  d->info = png_create_info_struct(d->png);
  if (d->info == nullptr) return false;
  if (setjmp(png_jmpbuf(d->png)) != 0) return false;
  png_set_read_fn(d->png, &d->source, PngRead);
  // The picture's size is checked against memory by the caller, which
  // allows sides up to what the format does.
  png_set_user_limits(d->png, 0x7FFFFFFFu, 0x7FFFFFFFu);
  // A corrupt ancillary chunk loses that chunk, not the picture.
  png_set_crc_action(d->png, PNG_CRC_WARN_DISCARD, PNG_CRC_ERROR_QUIT);
  png_read_info(d->png, d->info);
  d->hasAlpha = (png_get_color_type(d->png, d->info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                png_get_valid(d->png, d->info, PNG_INFO_tRNS) != 0;
  png_set_expand(d->png);    // palette, grey below 8 bits, transparent colour
  png_set_scale_16(d->png);  // 16-bit samples rounded to 8
  png_set_gray_to_rgb(d->png);
  png_set_add_alpha(d->png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(d->png);
  png_read_update_info(d->png, d->info);
  return true;
}

bool ReadRows(Decoder* d, png_bytepp rows) {
  if (setjmp(png_jmpbuf(d->png)) != 0) return false;
  png_read_image(d->png, rows);
  // The chunks after the pixels (EXIF may be among them); a picture whose
  // end is damaged is still whole.
  if (setjmp(png_jmpbuf(d->png)) != 0) return true;
  png_read_end(d->png, d->info);
  return true;
}

constexpr const char* kKind = "PNG";

}  // namespace

DecodedPicture DecodePng(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                         std::uint64_t maxPixels) {
  Decoder d;
  d.source.next = bytes;
  d.source.left = size;
  if (!ReadHeader(&d)) {
    if (d.png == nullptr || d.info == nullptr) throw EOutOfMemory();
    Corrupt(kKind, name, d.source.error);
  }
  const png_uint_32 width = png_get_image_width(d.png, d.info);
  const png_uint_32 height = png_get_image_height(d.png, d.info);
  RefuseTooLarge(kKind, name, width, height, maxPixels);
  const bool hasAlpha = d.hasAlpha;

  DecodedPicture picture;
  picture.pixels = Bitmap(static_cast<int>(width), static_cast<int>(height));
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = reinterpret_cast<png_bytep>(picture.pixels.Row(static_cast<int>(y)));
  if (!ReadRows(&d, rows.data())) Corrupt(kKind, name, d.source.error);

  if (hasAlpha) picture.alpha.resize(static_cast<std::size_t>(width) * height);
  for (png_uint_32 y = 0; y < height; ++y) {
    TColor* row = picture.pixels.Row(static_cast<int>(y));
    if (hasAlpha) {
      std::uint8_t* a = picture.alpha.data() + static_cast<std::size_t>(y) * width;
      for (png_uint_32 x = 0; x < width; ++x) a[x] = static_cast<std::uint8_t>(row[x] >> 24);
    }
    for (png_uint_32 x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;
  }

  png_charp iccName = nullptr;
  int compression = 0;
  png_bytep icc = nullptr;
  png_uint_32 iccLength = 0;
  if (png_get_iCCP(d.png, d.info, &iccName, &compression, &icc, &iccLength) != 0 && icc != nullptr)
    picture.metadata.icc.assign(icc, icc + iccLength);
  png_uint_32 exifLength = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(d.png, d.info, &exifLength, &exif) != 0 && exif != nullptr)
    picture.metadata.exif.assign(exif, exif + exifLength);
  return picture;
}

}  // namespace fillfront::detail
