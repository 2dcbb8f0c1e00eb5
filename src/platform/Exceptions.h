#pragma once
#include <stdexcept>
#include <string>

namespace fillfront {

// The program's failures.  Every command reports a failure by throwing one
// of these; the window (or the batch tool) shows the message and goes on.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A silent abort: reported by nobody.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

class EOutOfMemory : public Exception {
 public:
  explicit EOutOfMemory(std::string message = "Out of memory") : Exception(std::move(message)) {}
};

// A picture file that cannot be decoded, or names no picture kind.
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};

// Pixel access to a picture that is not a bitmap.
class EInvalidGraphicOperation : public Exception {
  using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EFileError : public Exception {
  using Exception::Exception;
};

inline constexpr const char* kNotABitmapMessage =
    "Can only modify an image if it contains a bitmap";

}  // namespace fillfront
