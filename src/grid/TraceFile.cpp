#include "TraceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Exceptions.h"

namespace fillfront {

namespace {
constexpr std::size_t kBufferBytes = std::size_t{4} << 20;

std::string Reason(int error) { return std::strerror(error); }
}  // namespace

TraceFile::~TraceFile() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const Exception&) {
    // already cut back to whole lines
  }
  ::close(fd_);
}

void TraceFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw EFileError("Cannot create file \"" + path + "\". " + Reason(errno));
  fd_ = fd;
  path_ = path;
  buffer_.resize(kBufferBytes);
  used_ = 0;
  written_ = 0;
}

void TraceFile::Append(const char* data, std::size_t bytes) {
  if (buffer_.size() - used_ < bytes) Flush();
  if (bytes > buffer_.size()) {
    WriteOut(data, bytes);
    return;
  }
  std::memcpy(buffer_.data() + used_, data, bytes);
  used_ += bytes;
}

void TraceFile::Flush() {
  if (fd_ < 0 || used_ == 0) return;
  const std::size_t n = used_;
  used_ = 0;
  WriteOut(buffer_.data(), n);
}

void TraceFile::WriteOut(const char* data, std::size_t bytes) {
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::write(fd_, data + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      // Leave only whole lines: everything before this block was whole, and
      // of this block the lines up to the last line end that reached the file.
      std::size_t whole = done;
      while (whole > 0 && data[whole - 1] != '\n') --whole;
      if (::ftruncate(fd_, static_cast<off_t>(written_ + whole)) != 0) {
        // nothing more can be done; the error below names the cause
      }
      ::close(fd_);
      fd_ = -1;
      throw EFileError("Cannot write the trace file \"" + path_ + "\". " + Reason(error));
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += bytes;
}

void TraceFile::Close() {
  if (fd_ < 0) return;
  Flush();
  const int fd = fd_;
  fd_ = -1;
  buffer_ = {};
  if (::close(fd) != 0)
    throw EFileError("Cannot write the trace file \"" + path_ + "\". " + Reason(errno));
}

}  // namespace fillfront
