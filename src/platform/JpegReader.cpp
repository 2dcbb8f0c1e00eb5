// JPEG files, decoded with libjpeg-turbo straight into the bitmap's rows.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "Exceptions.h"
#include "JpegErrors.h"
#include "PhotoFiles.h"

namespace fillfront::detail {

namespace {

// Warnings that mean the picture's data is cut short or damaged end the
// decoding as errors do: a truncated photograph is refused rather than shown
// half grey.  Others (extra bytes between markers, say, which cameras
// write) are let pass.
void JpegEmitMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
      JpegErrorExit(info);
    default:
      break;
  }
}

// Owns the decompressor from its creation on, so that whatever leaves the
// decoder (a jump turned into an exception, a failed allocation) frees it.
struct Decompressor {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  bool created = false;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

// Stage 1: the header, with the markers that hold the metadata kept.
bool ReadHeader(Decompressor* d, const std::uint8_t* bytes, std::size_t size) {
  d->info.err = jpeg_std_error(&d->errors.manager);
  d->errors.manager.error_exit = JpegErrorExit;
  d->errors.manager.emit_message = JpegEmitMessage;
  if (setjmp(d->errors.jump) != 0) return false;
  // Destroying a decompressor whose creation failed half way is safe.
  d->created = true;
  jpeg_create_decompress(&d->info);
  jpeg_mem_src(&d->info, bytes, static_cast<unsigned long>(size));
  jpeg_save_markers(&d->info, JPEG_APP0 + 1, 0xFFFF);  // EXIF
  jpeg_save_markers(&d->info, JPEG_APP0 + 2, 0xFFFF);  // ICC profile
  jpeg_read_header(&d->info, TRUE);
  return true;
}

// The ICC profile, which jpeg_read_icc_profile assembles from its pieces
// into memory of its own.
bool ReadIcc(Decompressor* d, JOCTET** icc, unsigned* length) {
  if (setjmp(d->errors.jump) != 0) return false;
  if (!jpeg_read_icc_profile(&d->info, icc, length)) {
    *icc = nullptr;
    *length = 0;
  }
  return true;
}

// Stage 2: every row, into `rows` (one pointer per row, each with room for
// the output's components).
bool ReadRows(Decompressor* d, JSAMPROW* rows) {
  if (setjmp(d->errors.jump) != 0) return false;
  jpeg_start_decompress(&d->info);
  while (d->info.output_scanline < d->info.output_height)
    jpeg_read_scanlines(&d->info, rows + d->info.output_scanline,
                        d->info.output_height - d->info.output_scanline);
  jpeg_finish_decompress(&d->info);
  return true;
}

constexpr const char* kKind = "JPEG";

}  // namespace

DecodedPicture DecodeJpeg(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                          std::uint64_t maxPixels) {
  Decompressor d;
  if (!ReadHeader(&d, bytes, size)) Corrupt(kKind, name, d.errors.message);
  const int width = static_cast<int>(d.info.image_width);
  const int height = static_cast<int>(d.info.image_height);
  RefuseTooLarge(kKind, name, d.info.image_width, d.info.image_height, maxPixels);

  DecodedPicture picture;
  for (jpeg_saved_marker_ptr m = d.info.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 &&
        std::memcmp(m->data, "Exif\0\0", 6) == 0 && picture.metadata.exif.empty())
      picture.metadata.exif.assign(m->data + 6, m->data + m->data_length);
  }
  JOCTET* icc = nullptr;
  unsigned iccLength = 0;
  if (!ReadIcc(&d, &icc, &iccLength)) Corrupt(kKind, name, d.errors.message);
  if (icc != nullptr) {
    try {
      picture.metadata.icc.assign(icc, icc + iccLength);
    } catch (...) {
      std::free(icc);
      throw;
    }
    std::free(icc);
  }

  // Four-colour pictures come out as CMYK and are turned into RGB below;
  // every other kind (grey, YCbCr, RGB) comes out as R, G, B, X.
  const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
  d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
  picture.pixels = Bitmap(width, height);
  std::vector<JSAMPROW> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] = reinterpret_cast<JSAMPROW>(picture.pixels.Row(y));
  if (!ReadRows(&d, rows.data())) Corrupt(kKind, name, d.errors.message);

  // Adobe's CMYK files store the inks inverted (255 = no ink).
  const bool inverted = d.info.saw_Adobe_marker;
  for (int y = 0; y < height; ++y) {
    TColor* row = picture.pixels.Row(y);
    if (!cmyk) {
      for (int x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;
      continue;
    }
    const std::uint8_t* inks = reinterpret_cast<const std::uint8_t*>(row);
    for (int x = 0; x < width; ++x) {
      int c = inks[4 * x], m = inks[4 * x + 1], ye = inks[4 * x + 2], k = inks[4 * x + 3];
      if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        ye = 255 - ye;
        k = 255 - k;
      }
      // Now 255 means no ink: each colour is what its ink and black leave.
      row[x] = RGB((c * k + 127) / 255, (m * k + 127) / 255, (ye * k + 127) / 255);
    }
  }
  return picture;
}

}  // namespace fillfront::detail
