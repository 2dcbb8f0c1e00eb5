#pragma once
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LargePages.h"

namespace fillfront {

// Closes a POSIX file descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The bytes of a picture file.
using FileBytes = std::vector<std::uint8_t, LargePageAllocator<std::uint8_t>>;

// Reads the file's first maxBytes bytes (all of it when it is shorter),
// straight into the array that holds them.  Throws EFileError naming the
// file when it cannot be opened or read, or is a folder; EOutOfMemory when
// its bytes do not fit in memory.
FileBytes ReadFileBytes(const std::string& path, std::uint64_t maxBytes);

}  // namespace fillfront
