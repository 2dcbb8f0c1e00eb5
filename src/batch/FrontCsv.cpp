/*
 * Turns the steps of a front walk into CSV text and writes it to a file. SaveFrontCsv gathers rows
 * from FrontCsvRow behind the header, and on failure deletes what it wrote before throwing with
 * the system's reason.
 */
#include "FrontCsv.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/NumText.h"

namespace fillfront::batch {

namespace {

[[noreturn]] void ThrowFileError(const std::string& path, int error) {
  throw EFileError("Cannot create file \"" + path + "\". " + std::strerror(error));
}

// The type check keeps a failed write to something like a device or a pipe from deleting that
// entry.
void RemoveIfRegular(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path.c_str());
}

}  // namespace

std::string FrontCsvHeader() { return "step,x,y,cp,max_x,max_y\n"; }

std::string FrontCsvRow(std::size_t step, const FrontStep& s) {
  std::string row = IntToStr(static_cast<std::int64_t>(step));
  row += ',';
  row += IntToStr(s.x);
  row += ',';
  row += IntToStr(s.y);
  row += ',';
  row += FloatToStr(s.cp, '.');
  row += ',';
  row += IntToStr(s.maxX);
  row += ',';
  row += IntToStr(s.maxY);
  row += '\n';
  return row;
}

void SaveFrontCsv(const std::vector<FrontStep>& steps, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) ThrowFileError(path, errno);

  // Rows go out in blocks, so a long walk needs neither a write per row nor
  // the whole text in memory.
  constexpr std::size_t kBlock = 1 << 16;
  std::string block = FrontCsvHeader();
  bool ok = true;
  auto writeOut = [&] {
    if (ok && !block.empty() && std::fwrite(block.data(), 1, block.size(), file) != block.size())
      ok = false;
    block.clear();
  };
  for (std::size_t i = 0; i < steps.size() && ok; ++i) {
    block += FrontCsvRow(i + 1, steps[i]);
    if (block.size() >= kBlock) writeOut();
  }
  writeOut();
  // The first error is kept: errno is read before fflush or fclose can change it, and EIO stands
  // in where errno is 0. fclose runs on failure too, so the handle is released before the file is
  // removed.
  int error = ok ? 0 : (errno != 0 ? errno : EIO);
  if (ok && std::fflush(file) != 0) error = errno != 0 ? errno : EIO;
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    RemoveIfRegular(path);
    ThrowFileError(path, error);
  }
}

}  // namespace fillfront::batch
