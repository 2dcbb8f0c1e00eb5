// JPEG files, encoded with libjpeg-turbo from the bitmap's rows.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "Exceptions.h"
#include "ImageWriters.h"
#include "JpegErrors.h"

namespace fillfront::detail {

namespace {

// Stands in for libjpeg's own emit_message, which would print warnings to stderr; errors still go
// through error_exit.
void JpegQuiet(j_common_ptr, int) {}

// Owns both the libjpeg state and the output buffer. jpeg_mem_dest allocates that buffer with
// malloc and jpeg_destroy_compress does not release it, so the destructor frees it separately,
// after success and failure alike.
struct Compressor {
  jpeg_compress_struct info{};
  JpegErrors errors{};
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  bool created = false;
  ~Compressor() {
    if (created) jpeg_destroy_compress(&info);
    std::free(bytes);
  }
};

// Only plain data in this frame: an error jumps back here.  The rows are
// R, G, B, X; the metadata markers follow the file's header.
bool Encode(Compressor* c, const Bitmap* bitmap, int quality, const PhotoMetadata* metadata) {
  // The error manager comes first because jpeg_create_compress can itself report an error.
  c->info.err = jpeg_std_error(&c->errors.manager);
  c->errors.manager.error_exit = JpegErrorExit;
  c->errors.manager.emit_message = JpegQuiet;
  if (setjmp(c->errors.jump) != 0) return false;
  // Set before creation, so that a jump out of a half-finished creation still leads to the destroy
  // call.
  c->created = true;
  jpeg_create_compress(&c->info);
  jpeg_mem_dest(&c->info, &c->bytes, &c->size);
  c->info.image_width = static_cast<JDIMENSION>(bitmap->Width());
  c->info.image_height = static_cast<JDIMENSION>(bitmap->Height());
  c->info.input_components = 4;
  c->info.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&c->info);
  jpeg_set_quality(&c->info, quality, TRUE);
  // Photographs keep their colour's full resolution at high quality.
  if (quality >= 90) {
    // Component 0 is the brightness, which the defaults sample 2 x 2 against 1 x 1 for the colour
    // components; making it 1 x 1 too leaves colour unreduced.
    c->info.comp_info[0].h_samp_factor = 1;
    c->info.comp_info[0].v_samp_factor = 1;
  }
  c->info.optimize_coding = TRUE;
  jpeg_start_compress(&c->info, TRUE);
  // A marker's 16-bit length counts its own two bytes, leaving 65533 for data; with the six-byte
  // prefix, an EXIF block of up to 65527 bytes fits.
  if (!metadata->exif.empty() && metadata->exif.size() + 6 <= 65533) {
    jpeg_write_m_header(&c->info, JPEG_APP0 + 1,
                        static_cast<unsigned>(metadata->exif.size() + 6));
    for (const char ch : {'E', 'x', 'i', 'f', '\0', '\0'})
      jpeg_write_m_byte(&c->info, static_cast<unsigned char>(ch));
    for (const std::uint8_t b : metadata->exif) jpeg_write_m_byte(&c->info, b);
  }
  if (!metadata->icc.empty())
    jpeg_write_icc_profile(&c->info, metadata->icc.data(),
                           static_cast<unsigned>(metadata->icc.size()));
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (c->info.next_scanline < c->info.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        const_cast<TColor*>(bitmap->Row(static_cast<int>(c->info.next_scanline))));
    jpeg_write_scanlines(&c->info, &row, 1);
  }
  jpeg_finish_compress(&c->info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality,
                                     const PhotoMetadata& metadata, const std::string& path) {
  Compressor c;
  if (!Encode(&c, &bitmap, quality, &metadata))
    throw EFileError("Cannot create file \"" + path + "\". " + c.errors.message);
  return std::vector<std::uint8_t>(c.bytes, c.bytes + c.size);
}

}  // namespace fillfront::detail
