#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace fillfront {

// The open command's trace stream: created (or emptied) on Open, written in
// large blocks of whole lines.  When a write fails (a full disk, a size
// limit), the file is cut back to the last whole line and EFileError is
// raised, so the file never ends in a partial line.
class TraceFile {
 public:
  TraceFile() = default;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  ~TraceFile();  // closes without reporting; call Close to hear of errors

  // Creates or empties the file.  Throws EFileError naming the path and the
  // system's reason.
  void Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }

  // Room for at least `bytes` more bytes at Cursor(); may write out the buffer.
  char* Reserve(std::size_t bytes) {
    if (buffer_.size() - used_ < bytes) Flush();
    return buffer_.data() + used_;
  }
  // Commits `bytes` written at the pointer Reserve gave.
  void Commit(std::size_t bytes) { used_ += bytes; }
  void Append(const char* data, std::size_t bytes);
  // Writes whole lines straight to the file, after what is buffered.
  void Write(const char* data, std::size_t bytes) {
    Flush();
    if (fd_ >= 0) WriteOut(data, bytes);
  }

  // Writes out everything buffered.
  void Flush();
  // Flushes and closes; throws EFileError on failure.
  void Close();

 private:
  void WriteOut(const char* data, std::size_t bytes);

  int fd_ = -1;
  std::string path_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  unsigned long long written_ = 0;  // bytes of whole lines in the file
};

}  // namespace fillfront
