#include "ImageWriters.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Exceptions.h"

namespace fillfront {

namespace {

// The permissions a new file gets: what the umask leaves of rw-rw-rw-.  The
// umask can only be read by setting it, so it is read once, before any
// thread of the program writes a file.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// An output file opened with stdio.  Every write is checked; Close reports
// a failed flush (a full disk often shows only there).  A regular file (or
// a name not yet taken) is written under a temporary name in the same
// folder, which Close renames to the name asked for: until then, and after
// any failure, that name holds what it held before.  Anything else (a
// device, a pipe) is written directly.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path) : path_(path) {
    std::string target = path;
    struct stat info {};
    bool exists = ::lstat(path.c_str(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
      // The file the link leads to is replaced, not the link.
      if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
        exists = ::stat(target.c_str(), &info) == 0;
      } else {
        exists = false;
      }
    }
    if (exists && S_ISDIR(info.st_mode)) Throw(EISDIR);
    if (exists && !S_ISREG(info.st_mode)) {
      file_ = std::fopen(path.c_str(), "wb");
      if (file_ == nullptr) Throw(errno);
      return;
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) Throw(errno);
    const mode_t mode = exists ? static_cast<mode_t>(info.st_mode & 07777) : NewFileMode();
    target_ = target;
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    temporary_ = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(temporary_.data());
    if (fd < 0) {
      const int error = errno;
      temporary_.clear();
      Throw(error);
    }
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int error = errno;
      ::close(fd);
      Discard();
      Throw(error);
    }
  }
  ~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
    Discard();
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
      Discard();
      Throw(error);
    }
    if (!temporary_.empty()) {
      if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        Discard();
        Throw(error);
      }
      temporary_.clear();
    }
  }

 private:
  [[noreturn]] void Fail() {
    const int error = errno != 0 ? errno : EIO;
    std::fclose(file_);
    file_ = nullptr;
    Discard();
    Throw(error);
  }
  void Discard() {
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
  }
  [[noreturn]] void Throw(int error) {
    throw EFileError("Cannot create file \"" + path_ + "\". " + std::strerror(error));
  }

  std::string path_;
  std::string target_;
  std::string temporary_;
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

// What a PNG holds: width x height samples of `channels` (1 grey, 3 RGB)
// bytes, one row at a time from FillRow, and the metadata to keep.
struct PngContent {
  png_uint_32 width;
  png_uint_32 height;
  int channels;
  void (*FillRow)(const void* source, png_uint_32 y, png_byte* row);
  const void* source;
  const PhotoMetadata* metadata;
};

void BitmapRow(const void* source, png_uint_32 y, png_byte* row) {
  const Bitmap& bitmap = *static_cast<const Bitmap*>(source);
  const TColor* src = bitmap.Row(static_cast<int>(y));
  for (int x = 0; x < bitmap.Width(); ++x) {
    row[3 * x] = static_cast<png_byte>(RedOf(src[x]));
    row[3 * x + 1] = static_cast<png_byte>(GreenOf(src[x]));
    row[3 * x + 2] = static_cast<png_byte>(BlueOf(src[x]));
  }
}

struct GreyRows {
  const std::vector<std::uint8_t>* grey;
  png_uint_32 width;
};
void GreyRow(const void* source, png_uint_32 y, png_byte* row) {
  const GreyRows& g = *static_cast<const GreyRows*>(source);
  std::memcpy(row, g.grey->data() + static_cast<std::size_t>(y) * g.width, g.width);
}

// Encodes the content as an 8-bit PNG into *sink->bytes, row by row through
// `row` (channels x width bytes).  Returns false, with the reason in
// sink->error, when libpng fails.  Only pointers and integers live in this
// frame, and the libpng handles are assigned before setjmp and read after a
// jump only to be freed.
bool EncodePng(const PngContent* content, png_byte* row, PngSink* sink) {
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
  // A profile that libpng finds wrong is left out rather than failing the
  // picture.
  png_set_benign_errors(png, 1);
  png_set_IHDR(png, info, content->width, content->height, 8,
               content->channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const PhotoMetadata& metadata = *content->metadata;
  if (!metadata.icc.empty())
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, metadata.icc.data(),
                 static_cast<png_uint_32>(metadata.icc.size()));
  if (!metadata.exif.empty())
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(metadata.exif.size()),
                   const_cast<png_bytep>(metadata.exif.data()));
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < content->height; ++y) {
    content->FillRow(content->source, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void SavePng(const PngContent& content, const std::string& path) {
  // The whole file is made in memory first, so that writing it fails, and
  // removes what it wrote, exactly as SaveBytes does.
  std::vector<std::uint8_t> bytes;
  std::vector<png_byte> row(static_cast<std::size_t>(content.channels) * content.width);
  PngSink sink{&bytes, false, {}};
  if (!EncodePng(&content, row.data(), &sink)) {
    const std::string reason = sink.outOfMemory ? std::strerror(ENOMEM) : sink.error;
    throw EFileError("Cannot create file \"" + path + "\". " + reason);
  }
  SaveBytes(bytes.data(), bytes.size(), path);
}

bool EndsWith(const std::string& path, std::string_view ending) {
  if (path.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    char c = path[path.size() - ending.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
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

void SavePngRgb(const Bitmap& bitmap, const std::string& path, const PhotoMetadata& metadata) {
  RefuseEmpty(bitmap, path);
  const PngContent content{static_cast<png_uint_32>(bitmap.Width()),
                           static_cast<png_uint_32>(bitmap.Height()), 3, BitmapRow, &bitmap,
                           &metadata};
  SavePng(content, path);
}

void SavePngGrey(const std::vector<std::uint8_t>& grey, int width, int height,
                 const std::string& path) {
  if (width <= 0 || height <= 0 ||
      grey.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw EFileError("Cannot create file \"" + path + "\". The picture is empty");
  const GreyRows rows{&grey, static_cast<png_uint_32>(width)};
  const PhotoMetadata none;
  const PngContent content{static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
                           GreyRow, &rows, &none};
  SavePng(content, path);
}

void SaveJpeg(const Bitmap& bitmap, const std::string& path, int quality,
              const PhotoMetadata& metadata) {
  RefuseEmpty(bitmap, path);
  if (bitmap.Width() > 65500 || bitmap.Height() > 65500)
    throw EFileError("Cannot create file \"" + path +
                     "\". The picture is too large for the JPEG format");
  const std::vector<std::uint8_t> bytes =
      detail::EncodeJpeg(bitmap, std::clamp(quality, 1, 100), metadata, path);
  SaveBytes(bytes.data(), bytes.size(), path);
}

void SaveBytes(const void* bytes, std::size_t count, const std::string& path) {
  OutputFile file(path);
  file.Write(bytes, count);
  file.Close();
}

std::optional<SaveFormat> SaveFormatOf(const std::string& path) {
  if (EndsWith(path, ".png")) return SaveFormat::Png;
  if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) return SaveFormat::Jpeg;
  if (EndsWith(path, ".bmp")) return SaveFormat::Bmp;
  return std::nullopt;
}

std::string UnknownSaveFormatMessage(const std::string& path) {
  return "Cannot create file \"" + path +
         "\". Its name must end in .png, .jpg, .jpeg or .bmp, which say the file's format";
}

void SavePictureAs(const Bitmap& bitmap, const std::string& path, const PhotoMetadata& metadata,
                   int jpegQuality) {
  const std::optional<SaveFormat> format = SaveFormatOf(path);
  if (!format) throw EFileError(UnknownSaveFormatMessage(path));
  switch (*format) {
    case SaveFormat::Png: SavePngRgb(bitmap, path, metadata); break;
    case SaveFormat::Jpeg: SaveJpeg(bitmap, path, jpegQuality, metadata); break;
    case SaveFormat::Bmp: SaveBmp24(bitmap, path); break;
  }
}

}  // namespace fillfront
