#include "FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "Exceptions.h"

namespace fillfront {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

FileBytes ReadFileBytes(const std::string& path, std::uint64_t maxBytes) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    const int error = errno;
    throw EFileError("Cannot open file " + Quoted(path) + ". " + std::strerror(error));
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    const int error = errno;
    throw EFileError("Cannot open file " + Quoted(path) + ". " + std::strerror(error));
  }
  if (S_ISDIR(info.st_mode)) {
    throw EFileError("Cannot open file " + Quoted(path) + ". It is a directory, not a file");
  }
  FileBytes bytes;
  // Room for what the file holds now (a file that is not a regular file, or
  // that grows while it is read, gets more room as it goes).
  std::size_t room = 65536;
  if (S_ISREG(info.st_mode) && info.st_size > 0)
    room = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), maxBytes));
  std::size_t filled = 0;
  try {
    for (;;) {
      if (filled == bytes.size()) {
        if (filled >= maxBytes) break;
        // One byte more than the file holds, so that its end is seen
        // without another growth.
        const std::size_t more = std::max<std::size_t>(room + 1, filled / 2);
        bytes.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(filled + static_cast<std::uint64_t>(more), maxBytes)));
      }
      const ssize_t got = ::read(fd.Get(), bytes.data() + filled, bytes.size() - filled);
      if (got < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        throw EFileError("Cannot read file " + Quoted(path) + ". " + std::strerror(error));
      }
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Not enough memory to read file " + Quoted(path));
  } catch (const std::length_error&) {
    throw EOutOfMemory("Not enough memory to read file " + Quoted(path));
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace fillfront
