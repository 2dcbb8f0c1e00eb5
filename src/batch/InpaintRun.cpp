/*
 * Fills the holes of one picture or of a whole folder of pictures, reading and writing files
 * directly. RunInpaint tells the two cases apart by whether the picture path is a folder, checks
 * that the other paths fit, and hands the work to InpaintOne. In a folder, worker threads take
 * names from one sorted list through an atomic counter, and a mutex guards the counts and the
 * error stream. A failure is caught per picture, so the remaining ones still run, and it shows up
 * in the exit code.
 */
#include "InpaintRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

#include "ScriptRunner.h"
#include "fill/MaskFill.h"
#include "grid/Grid.h"
#include "marking/HoleMask.h"
#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"
#include "platform/PhotoFiles.h"

namespace fillfront::batch {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "fillfront-batch";

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool HasPictureEnding(const std::string& name) {
  const std::string ext = Lower(fs::path(name).extension().string());
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".webp" || ext == ".bmp";
}

// The largest picture, in pixels, that this path fills with the memory
// there is: its pixels, the filled picture, the masks and the fill's own
// work (which follows the hole) come to well under 24 bytes a pixel.
std::uint64_t MaxInpaintPixels(unsigned atOnce) {
  // A reading of 0 is taken as unknown and lifts the limit. Otherwise the memory is shared among
  // the pictures in work at once: 2,400,000,000 bytes and 4 at once give 25,000,000 pixels for
  // each.
  const std::uint64_t memory = AvailableMemoryBytes();
  if (memory == 0) return UINT64_MAX;
  return memory / 24 / std::max(1u, atOnce);
}

// One picture, start to end.  Throws the program's exceptions or the
// fill's FillError.
void InpaintOne(const std::string& picturePath, const std::string& maskPath,
                const std::string& outPath, const InpaintOptions& options, unsigned threads,
                std::uint64_t maxPixels) {
  // An output name that cannot be written is refused before any time goes into reading and
  // filling.
  if (!SaveFormatOf(outPath)) throw EFileError(UnknownSaveFormatMessage(outPath));
  DecodedPicture picture = ReadPictureFile(picturePath, maxPixels);
  // The mask is read against the picture's size, so the picture has to be decoded first.
  std::vector<std::uint8_t> hole =
      ReadMaskHole(maskPath, picture.pixels.Width(), picture.pixels.Height(), maxPixels);
  FillSettings settings;
  settings.grow = options.grow;
  settings.threads = threads;
  const Bitmap filled = FillMaskedPicture(picture.pixels, std::move(hole), settings);
  picture.pixels = Bitmap();  // its memory back before the file is encoded
  SavePictureAs(filled, outPath, picture.metadata, options.jpegQuality);
}

// FailureReportText gives nothing for an EAbort. A picture that was not filled must still be
// reported here, so what() is used instead.
std::string FailureText(const std::exception& e) {
  if (const auto text = FailureReportText(e)) return *text;
  return e.what();
}

std::string Duration(double seconds) {
  // Rounding comes before the choice of form, so 59.6 seconds reads "1 min 0 s" and not "60 s";
  // 125 seconds reads "2 min 5 s".
  const long s = std::lround(seconds);
  if (s < 60) return std::to_string(s) + " s";
  return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

}  // namespace

std::optional<std::string> MaskFor(const std::string& maskFolder, const std::string& name) {
  // The error_code forms make a missing or unreadable candidate count as absent instead of
  // throwing, so the search goes on to the next ending.
  std::error_code ec;
  const fs::path same = fs::path(maskFolder) / name;
  if (fs::is_regular_file(same, ec)) return same.string();
  const std::string stem = fs::path(name).stem().string();
  for (const char* ending : {".png", ".PNG", ".bmp", ".jpg", ".jpeg", ".webp"}) {
    const fs::path other = fs::path(maskFolder) / (stem + ending);
    if (fs::is_regular_file(other, ec)) return other.string();
  }
  return std::nullopt;
}

std::string OutputNameFor(const std::string& name) {
  if (SaveFormatOf(name)) return name;
  return fs::path(name).stem().string() + ".png";
}

int RunInpaint(const std::string& picture, const std::string& mask, const std::string& out,
               const InpaintOptions& options, std::ostream& err) {
  std::error_code ec;
  // A path that does not exist is no folder either, so it takes the single-picture branch and is
  // reported as a failed read.
  if (!fs::is_directory(picture, ec)) {
    if (fs::is_directory(mask, ec) || fs::is_directory(out, ec)) {
      err << kProgram << ": --inpaint with a picture file takes a mask file and an output file\n";
      return kExitUsage;
    }
    try {
      InpaintOne(picture, mask, out, options, 0, MaxInpaintPixels(1));
    } catch (const std::exception& e) {
      err << kProgram << ": " << picture << ": " << FailureText(e) << '\n';
      return kExitCommandFailed;
    }
    return kExitSuccess;
  }
  if (!fs::is_directory(mask, ec)) {
    err << kProgram << ": --inpaint with a picture folder takes a mask folder, and \"" << mask
        << "\" is none\n";
    return kExitUsage;
  }
  fs::create_directories(out, ec);
  // What counts is that the folder is there now, whether it was just made or existed before.
  if (!fs::is_directory(out, ec)) {
    err << kProgram << ": cannot make the output folder \"" << out << "\""
        << (ec ? ": " + ec.message() : std::string()) << '\n';
    return kExitCommandFailed;
  }

  std::vector<std::string> names;
  for (fs::directory_iterator it(picture, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // An entry whose type cannot be read is skipped. With its own error code it does not touch ec,
    // which would end the listing and fail the run.
    std::error_code typeError;
    if (it->is_regular_file(typeError) && HasPictureEnding(name)) names.push_back(name);
  }
  if (ec) {
    err << kProgram << ": cannot read the folder \"" << picture << "\": " << ec.message() << '\n';
    return kExitCommandFailed;
  }
  // Directory order is unspecified; sorting makes the order in which pictures are started
  // repeatable.
  std::sort(names.begin(), names.end());

  // One picture per core at a time, each filled on one thread: reading,
  // filling and writing a picture then all run side by side.  A single
  // picture has every core for its fill.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // There are no more workers than pictures: 8 cores and 3 pictures give 3 workers with one thread
  // each. An empty folder still counts as 1, which keeps the division in MaxInpaintPixels and the
  // thread choice below valid; the run then ends with success.
  const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(
      options.workers != 0 ? options.workers : cores, std::max<std::size_t>(names.size(), 1)));
  const unsigned threadsEach = workers == 1 ? 0 : 1;
  const std::uint64_t maxPixels = MaxInpaintPixels(workers);

  std::atomic<std::size_t> next{0};
  std::mutex report;
  std::size_t done = 0;
  bool anyFailed = false;
  const auto start = std::chrono::steady_clock::now();
  // Reads done and writes to err, so once the workers run it must be called with the report mutex
  // held. The first call comes before any thread starts and needs no lock.
  auto showProgress = [&] {
    if (!options.showProgress) return;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    err << '\r' << done << '/' << names.size() << " pictures";
    // No estimate is given before the first picture is done, which would divide by zero, nor after
    // the last. With 5 of 20 done in 10 seconds it says 10 / 5 * 15, about 30 s.
    if (done > 0 && done < names.size())
      err << ", about "
          << Duration(elapsed / static_cast<double>(done) *
                      static_cast<double>(names.size() - done))
          << " left";
    err << "\x1b[K" << std::flush;
  };
  showProgress();
  auto work = [&] {
    for (;;) {
      // The atomic increment gives each index to one worker, so no picture is filled twice. Each
      // worker stops at its first index past the end.
      const std::size_t i = next++;
      if (i >= names.size()) return;
      const std::string& name = names[i];
      const std::string picturePath = (fs::path(picture) / name).string();
      std::optional<std::string> failure;
      try {
        const std::optional<std::string> maskPath = MaskFor(mask, name);
        if (!maskPath)
          throw Exception("no mask of that name in \"" + mask + "\"");
        InpaintOne(picturePath, *maskPath, (fs::path(out) / OutputNameFor(name)).string(),
                   options, threadsEach, maxPixels);
      } catch (const std::exception& e) {
        failure = FailureText(e);
      }
      // Held to the end of the round, so the count, the failure line and the redrawn progress line
      // of one picture stay together.
      const std::lock_guard<std::mutex> lock(report);
      ++done;
      if (failure) {
        anyFailed = true;
        // Clears the progress line first, so that the failure does not start in the middle of it.
        if (options.showProgress) err << "\r\x1b[K";
        err << kProgram << ": " << picturePath << ": " << *failure << '\n';
      }
      showProgress();
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < workers; ++t) threads.emplace_back(work);
  // The calling thread is the remaining worker, which is why the loop above starts at 1. After the
  // joins anyFailed can be read without the lock.
  work();
  for (std::thread& t : threads) t.join();
  if (options.showProgress) err << '\n';
  err.flush();
  return anyFailed ? kExitCommandFailed : kExitSuccess;
}

}  // namespace fillfront::batch
