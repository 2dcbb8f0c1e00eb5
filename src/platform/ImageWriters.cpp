#include "ImageWriters.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Exceptions.h"

namespace fillfront {

namespace {

// An output file opened with stdio.  Every write is checked; Close reports
// a failed flush (a full disk often shows only there).  When a write fails
// the partly written file is removed, if it is a regular file.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) Throw(errno);
  }
  ~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* bytes, std::size_t count) {
    if (count == 0) return;
    if (std::fwrite(bytes, 1, count, file_) != count) Fail();
  }
  void Write(const std::vector<std::uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }

  void Close() {
    if (std::fflush(file_) != 0) Fail();
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0) {
      const int error = errno;
      RemoveIfRegular();
      Throw(error);
    }
  }

 private:
  [[noreturn]] void Fail() {
    const int error = errno != 0 ? errno : EIO;
    std::fclose(file_);
    file_ = nullptr;
    RemoveIfRegular();
    Throw(error);
  }
  void RemoveIfRegular() {
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path_.c_str());
  }
  [[noreturn]] void Throw(int error) {
    throw EFileError("Cannot create file \"" + path_ + "\". " + std::strerror(error));
  }

  std::string path_;
  std::FILE* file_ = nullptr;
};

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

void RefuseEmpty(const Bitmap& bitmap, const std::string& path) {
  if (bitmap.Empty()) {
    throw EFileError("Cannot create file \"" + path + "\". The picture is empty");
  }
}

// ---------------------------------------------------------------- PNG

// What the PNG encoder hands back through libpng's callbacks.  libpng
// reports an error by calling the error function, which must not return;
// ours records the text and longjmps back to EncodePng.  A jump may pass
// over only trivially destructible objects, so this holds plain data and
// reaches the output vector, which lives in SavePngRgb's frame, through a
// pointer.
struct PngSink {
  std::vector<std::uint8_t>* bytes;
  bool outOfMemory;
  char error[160];
};

void PngWrite(png_structp png, png_bytep data, std::size_t length) {
  PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool failed = false;
  // No exception may leave this function: libpng's frames lie between it and
  // any handler.  A failure is turned into a libpng error outside the catch
  // block, so that the jump does not leave a handler unfinished.
  try {
    sink->bytes->insert(sink->bytes->end(), data, data + length);
  } catch (...) {  // std::bad_alloc or std::length_error
    failed = true;
  }
  if (failed) {
    sink->outOfMemory = true;
    png_error(png, "out of memory");
  }
}

void PngFlush(png_structp) {}

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  PngSink* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->error, sizeof sink->error, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are about ancillary data, which this writer does not write; the
// batch tool's standard error must carry nothing but its reports.
void PngWarning(png_structp, png_const_charp) {}

// Encodes the bitmap as an 8-bit RGB PNG into *sink->bytes, row by row
// through `row` (3 x width bytes).  Returns false, with the reason in
// sink->error, when libpng fails.  Only pointers and integers live in this
// frame, and the libpng handles are assigned before setjmp and read after a
// jump only to be freed.
bool EncodePng(const Bitmap& bitmap, png_byte* row, PngSink* sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, PngError, PngWarning);
  if (png == nullptr) {
    sink->outOfMemory = true;
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    sink->outOfMemory = true;
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, PngWrite, PngFlush);
  // libpng refuses sides above a million pixels unless told; the format
  // allows 2^31 - 1, as many as a bitmap can have.
  png_set_user_limits(png, 0x7FFFFFFFu, 0x7FFFFFFFu);
  const png_uint_32 width = static_cast<png_uint_32>(bitmap.Width());
  png_set_IHDR(png, info, width, static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const TColor* src = bitmap.Row(y);
    for (png_uint_32 x = 0; x < width; ++x) {
      row[3 * x] = static_cast<png_byte>(RedOf(src[x]));
      row[3 * x + 1] = static_cast<png_byte>(GreenOf(src[x]));
      row[3 * x + 2] = static_cast<png_byte>(BlueOf(src[x]));
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void SaveBmp24(const Bitmap& bitmap, const std::string& path) {
  RefuseEmpty(bitmap, path);
  const std::uint32_t width = static_cast<std::uint32_t>(bitmap.Width());
  const std::uint32_t height = static_cast<std::uint32_t>(bitmap.Height());
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3u + 3u) / 4u * 4u;
  const std::uint64_t imageSize = stride * height;
  constexpr std::uint32_t kHeadersSize = 14 + 40;
  if (imageSize > 0xFFFFFFFFu - kHeadersSize) {
    throw EFileError("Cannot create file \"" + path +
                     "\". The picture is too large for the BMP format");
  }
  constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch
  std::vector<std::uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  Put32(header, kHeadersSize + static_cast<std::uint32_t>(imageSize));
  Put32(header, 0);  // reserved
  Put32(header, kHeadersSize);
  Put32(header, 40);
  Put32(header, width);
  Put32(header, height);  // positive: bottom-up rows
  Put16(header, 1);       // planes
  Put16(header, 24);      // bits per pixel
  Put32(header, 0);       // BI_RGB
  Put32(header, static_cast<std::uint32_t>(imageSize));
  Put32(header, kPixelsPerMetre);
  Put32(header, kPixelsPerMetre);
  Put32(header, 0);  // colours used
  Put32(header, 0);  // colours important

  OutputFile file(path);
  file.Write(header);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    const TColor* src = bitmap.Row(y);
    for (std::uint32_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(BlueOf(src[x]));
      row[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(src[x]));
      row[3 * x + 2] = static_cast<std::uint8_t>(RedOf(src[x]));
    }
    file.Write(row);
  }
  file.Close();
}

void SavePngRgb(const Bitmap& bitmap, const std::string& path) {
  RefuseEmpty(bitmap, path);
  // The whole file is made in memory first, so that writing it fails, and
  // removes what it wrote, exactly as SaveBytes does.
  std::vector<std::uint8_t> bytes;
  std::vector<png_byte> row(3 * static_cast<std::size_t>(bitmap.Width()));
  PngSink sink{&bytes, false, {}};
  if (!EncodePng(bitmap, row.data(), &sink)) {
    const std::string reason = sink.outOfMemory ? std::strerror(ENOMEM) : sink.error;
    throw EFileError("Cannot create file \"" + path + "\". " + reason);
  }
  SaveBytes(bytes.data(), bytes.size(), path);
}

void SaveBytes(const void* bytes, std::size_t count, const std::string& path) {
  OutputFile file(path);
  file.Write(bytes, count);
  file.Close();
}

bool NamesAPng(const std::string& path) {
  constexpr std::string_view kEnding = ".png";
  if (path.size() < kEnding.size()) return false;
  for (std::size_t i = 0; i < kEnding.size(); ++i) {
    char c = path[path.size() - kEnding.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kEnding[i]) return false;
  }
  return true;
}

void SavePictureAs(const Bitmap& bitmap, const std::string& path) {
  if (NamesAPng(path))
    SavePngRgb(bitmap, path);
  else
    SaveBmp24(bitmap, path);
}

}  // namespace fillfront
