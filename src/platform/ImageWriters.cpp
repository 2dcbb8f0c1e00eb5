#include "ImageWriters.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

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
void PutBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void RefuseEmpty(const Bitmap& bitmap, const std::string& path) {
  if (bitmap.Empty()) {
    throw EFileError("Cannot create file \"" + path + "\". The picture is empty");
  }
}

// ---------------------------------------------------------------- PNG

const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0) {
  const auto& table = CrcTable();
  crc ^= 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Adler-32 of the data the zlib stream carries, kept as it grows.
class Adler32 {
 public:
  void Add(const std::uint8_t* bytes, std::size_t count) {
    constexpr std::uint32_t kMod = 65521;
    // 5552 bytes is the most that can be summed before the 32-bit b overflows.
    while (count > 0) {
      const std::size_t chunk = count < 5552 ? count : 5552;
      for (std::size_t i = 0; i < chunk; ++i) {
        a_ += bytes[i];
        b_ += a_;
      }
      a_ %= kMod;
      b_ %= kMod;
      bytes += chunk;
      count -= chunk;
    }
  }
  std::uint32_t Value() const { return (b_ << 16) | a_; }

 private:
  std::uint32_t a_ = 1;
  std::uint32_t b_ = 0;
};

// Writes one chunk: length, type, data, CRC of type and data.
void WriteChunk(OutputFile& file, const char (&type)[5], const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> chunk;
  chunk.reserve(body.size() + 12);
  PutBE32(chunk, static_cast<std::uint32_t>(body.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  PutBE32(chunk, Crc32(chunk.data() + 4, chunk.size() - 4));
  file.Write(chunk);
}

// Writes the zlib stream of the image data as IDAT chunks, one stored
// deflate block per chunk.  The first chunk begins with the zlib header, the
// last ends with the Adler-32 checksum.
class IdatWriter {
 public:
  explicit IdatWriter(OutputFile& file) : file_(file) { block_.reserve(kMaxBlock); }

  void Add(const std::uint8_t* bytes, std::size_t count) {
    adler_.Add(bytes, count);
    while (count > 0) {
      const std::size_t room = kMaxBlock - block_.size();
      const std::size_t take = count < room ? count : room;
      block_.insert(block_.end(), bytes, bytes + take);
      bytes += take;
      count -= take;
      if (block_.size() == kMaxBlock) Flush(false);
    }
  }
  // Ends the stream with a final block (empty when all data has been sent).
  void Finish() { Flush(true); }

 private:
  static constexpr std::size_t kMaxBlock = 65535;

  void Flush(bool last) {
    std::vector<std::uint8_t> body;
    body.reserve(block_.size() + 11);
    if (first_) {
      // CMF: deflate, 32K window; FLG: no dictionary, check bits making
      // CMF * 256 + FLG a multiple of 31.
      body.push_back(0x78);
      body.push_back(0x01);
      first_ = false;
    }
    body.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    const std::uint32_t len = static_cast<std::uint32_t>(block_.size());
    Put16(body, len);
    Put16(body, ~len & 0xFFFFu);
    body.insert(body.end(), block_.begin(), block_.end());
    if (last) PutBE32(body, adler_.Value());
    WriteChunk(file_, "IDAT", body);
    block_.clear();
  }

  OutputFile& file_;
  std::vector<std::uint8_t> block_;
  Adler32 adler_;
  bool first_ = true;
};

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
  const std::uint32_t width = static_cast<std::uint32_t>(bitmap.Width());
  const std::uint32_t height = static_cast<std::uint32_t>(bitmap.Height());

  OutputFile file(path);
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  file.Write(kSignature, sizeof kSignature);

  std::vector<std::uint8_t> ihdr;
  PutBE32(ihdr, width);
  PutBE32(ihdr, height);
  ihdr.push_back(8);  // bits per sample
  ihdr.push_back(2);  // colour type: RGB
  ihdr.push_back(0);  // compression: deflate
  ihdr.push_back(0);  // filter method 0
  ihdr.push_back(0);  // no interlace
  WriteChunk(file, "IHDR", ihdr);

  IdatWriter idat(file);
  std::vector<std::uint8_t> row(1 + 3 * static_cast<std::size_t>(width));
  row[0] = 0;  // filter type None
  for (int y = 0; y < bitmap.Height(); ++y) {
    const TColor* src = bitmap.Row(y);
    for (std::uint32_t x = 0; x < width; ++x) {
      row[1 + 3 * x] = static_cast<std::uint8_t>(RedOf(src[x]));
      row[2 + 3 * x] = static_cast<std::uint8_t>(GreenOf(src[x]));
      row[3 + 3 * x] = static_cast<std::uint8_t>(BlueOf(src[x]));
    }
    idat.Add(row.data(), row.size());
  }
  idat.Finish();
  WriteChunk(file, "IEND", {});
  file.Close();
}

void SaveBytes(const void* bytes, std::size_t count, const std::string& path) {
  OutputFile file(path);
  file.Write(bytes, count);
  file.Close();
}

}  // namespace fillfront
