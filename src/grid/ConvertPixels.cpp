// Converting every pixel of the source view into the grid, and tracing it.
//
// The result must be exactly what converting and writing one pixel at a time
// gives, so the work is only rearranged:
//  1. The picture is cut into blocks of whole rows.  Worker threads convert
//     blocks in any order; the calling thread writes their text to the trace
//     strictly in block order, so the file is the same byte for byte.
//  2. Each worker remembers the cells and the trace text of the colours it
//     met last (a direct-mapped cache keyed by the colour value); a photograph
//     repeats colours a great deal, and a hit skips the conversion and the
//     number formatting.
//  3. A block's cells are written column by column, so that the columns of
//     the grid, each its own array, are touched in runs rather than one
//     cell per column per row.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "OpenCommand.h"
#include "RgbToLab.h"
#include "TraceFile.h"
#include "TraceLine.h"
#include "platform/LargePages.h"

namespace fillfront {

namespace {

constexpr std::size_t kPixelsPerBlock = 1 << 15;
// The colour part of a line: three numbers of at most 11 characters (every
// colour converts to values within +-1000: "-147.354342"), two separators
// and the end, 46 bytes at most.
constexpr std::size_t kMaxColourText = 47;
// " (" x " , " y ")_b = " with ten-digit coordinates, and the colour part.
constexpr std::size_t kMaxLineBytes = 31 + kMaxColourText;
// 131072 colours per worker: 16 MB, and on photographs most pixels hit.
constexpr unsigned kCacheBits = 17;

// What a colour converts to: its cell, and the part of a trace line that
// depends only on the colour, "L  ,  A  ,  B  \r\n".
// Two cache lines each.  The text is copied as a whole 48 bytes, its
// length byte included, so that the copy has a fixed size.
struct alignas(64) CachedColour {
  Inpaint cell;
  char text[kMaxColourText];
  std::uint8_t textLength = 0;
};
static_assert(sizeof(CachedColour) == 128);
static_assert(offsetof(CachedColour, textLength) == offsetof(CachedColour, text) + kMaxColourText);
constexpr std::size_t kTextCopy = kMaxColourText + 1;

class ColourCache {
 public:
  // A small picture gets a small cache: no more slots than it has pixels.
  explicit ColourCache(std::size_t pixels) {
    while (bits_ < kCacheBits && (std::size_t{1} << bits_) < pixels) ++bits_;
    keys_.assign(std::size_t{1} << bits_, kInvalidColor);
    entries_.resize(std::size_t{1} << bits_);
  }

  // Whether the next block should go through the cache.  On pictures that
  // hardly repeat a colour (noise, random colours) the cache only costs
  // memory traffic: after a block with few hits, the next blocks convert
  // directly, and every eighth block tries the cache again.
  bool UseForNextBlock() {
    if (skipBlocks_ > 0) {
      --skipBlocks_;
      return false;
    }
    return true;
  }
  void EndBlock(bool used) {
    if (used && hits_ * 8 < lookups_) skipBlocks_ = 7;
    hits_ = lookups_ = 0;
  }

  // Asks the processor to fetch the slot of a colour that will be needed
  // soon: a lookup is a random access into several megabytes, and without
  // this most of the conversion's time is spent waiting for memory.
  void Prefetch(TColor c) const {
    const std::uint32_t slot = Slot(c);
    __builtin_prefetch(&keys_[slot]);
    __builtin_prefetch(&entries_[slot]);
    __builtin_prefetch(reinterpret_cast<const char*>(&entries_[slot]) + 64);
  }

  const CachedColour& Get(TColor c, bool withText) {
    ++lookups_;
    const std::uint32_t slot = Slot(c);
    CachedColour& e = entries_[slot];
    if (keys_[slot] == c) {
      ++hits_;
    } else {  // kInvalidColor is never a pixel's colour value
      keys_[slot] = c;
      RgbToLab(e.cell, RedOf(c), GreenOf(c), BlueOf(c));
      if (withText) {
        char text[kMaxTraceLine];
        const std::size_t n = FormatTraceColour(text, e.cell.L, e.cell.A, e.cell.B);
        if (n > kMaxColourText) throw std::logic_error("trace text longer than expected");
        e.textLength = static_cast<std::uint8_t>(n);
        std::memcpy(e.text, text, n);
      }
    }
    return e;
  }

 private:
  // Mix the bits: neighbouring colours of a photograph must not collide.
  std::uint32_t Slot(TColor c) const {
    return static_cast<std::uint32_t>((c * 2654435761u) >> (32 - bits_));
  }

  std::size_t hits_ = 0;
  std::size_t lookups_ = 0;
  int skipBlocks_ = 0;
  unsigned bits_ = 4;
  std::vector<TColor> keys_;
  std::vector<CachedColour, LargePageAllocator<CachedColour>> entries_;
};


// How many pixels ahead of the one being converted the cache is fetched.
constexpr std::size_t kLookAhead = 12;

// A cell is five 16-byte pieces, and both the grid's and the scratch's
// cells start on 16-byte boundaries.
static_assert(sizeof(Inpaint) == 80 && alignof(Inpaint) <= 16);

// Copies one cell into the grid.  The grid is far larger than any cache and
// is not read again during the open command: on x86 the stores bypass the
// caches, so the processor neither reads each line of the grid before
// writing it nor pushes out the colour cache to make room.
inline void StoreCell(Inpaint* to, const Inpaint* from) {
#if defined(__SSE2__)
  auto* d = reinterpret_cast<__m128i*>(to);
  const auto* s = reinterpret_cast<const __m128i*>(from);
  for (int i = 0; i < 5; ++i) _mm_stream_si128(d + i, _mm_load_si128(s + i));
#else
  std::memcpy(static_cast<void*>(to), from, sizeof(Inpaint));
#endif
}

// Makes the streamed stores visible before the block is handed over.
inline void StoresDone() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// The start of the trace lines of one row, " (x , y)_b = ", kept as text:
// x is counted up in decimal from pixel to pixel rather than formatted
// anew, and the part from " , " on is the same along the row.  Put writes
// fixed 16 and 32 bytes and moves on by the true lengths, so the output
// needs 32 bytes of room past the prefix.
class RowPrefix {
 public:
  explicit RowPrefix(int y) {
    char digits[32];
    const std::size_t prefix = FormatTracePrefix(digits, 0, y);  // " (0 , y)_b = "
    std::memcpy(x_, " (0", 3);
    middleLength_ = prefix - 3;
    std::memcpy(middle_, digits + 3, middleLength_);
  }
  char* Put(char* p) const {
    std::memcpy(p, x_, sizeof x_);
    p += xLength_;
    std::memcpy(p, middle_, sizeof middle_);
    return p + middleLength_;
  }
  // From x to x + 1.
  void Next() {
    std::size_t i = xLength_;
    while (i > 2 && x_[i - 1] == '9') x_[--i] = '0';
    if (i > 2) {
      ++x_[i - 1];
    } else {  // 9..9 becomes 10..0
      x_[2] = '1';
      x_[xLength_++] = '0';
    }
  }

 private:
  char x_[16] = {};     // " (" and the digits of x: at most 12 bytes
  std::size_t xLength_ = 3;
  char middle_[32] = {};  // " , y)_b = ": at most 19 bytes
  std::size_t middleLength_ = 0;
};

// A worker's scratch cells, row after row.
using Cells = std::vector<Inpaint, LargePageAllocator<Inpaint>>;

struct Block {
  int firstRow = 0;
  int rows = 0;
  std::vector<char, LargePageAllocator<char>> text;
  std::size_t length = 0;
  bool ready = false;
};

// Converts rows [firstRow, firstRow + rows) into the grid and, when
// withText, the block's trace text.  `cells` is the worker's scratch row-major
// copy of the block's cells.
void ConvertBlock(const Bitmap& src, Grid& grid, int w, Block& block, ColourCache& cache,
                  bool withText, Cells& cells) {
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(block.rows);
  if (cells.size() < pixels) cells.resize(pixels);
  // (with one longest line of room to spare for the direct formatting)
  const std::size_t textBytes = pixels * kMaxLineBytes + kMaxTraceLine;
  if (withText && block.text.size() < textBytes) block.text.resize(textBytes);
  char* p = block.text.data();
  Inpaint* out = cells.data();
  const bool useCache = cache.UseForNextBlock();
  const TColor* first = src.Row(block.firstRow);
  for (int r = 0; r < block.rows; ++r) {
    const int y = block.firstRow + r;
    const TColor* row = src.Row(y);
    RowPrefix prefix(y);
    for (int x = 0; x < w; ++x) {
      if (useCache) {
        // (the bitmap holds the block's rows one after another)
        const std::size_t ahead = static_cast<std::size_t>(out - cells.data()) + kLookAhead;
        if (ahead < pixels) cache.Prefetch(first[ahead]);
        const CachedColour& e = cache.Get(row[x], withText);
        *out = e.cell;
        if (withText) {
          p = prefix.Put(p);
          std::memcpy(p, e.text, kTextCopy);
          p += e.textLength;
        }
      } else {
        const TColor c = row[x];
        RgbToLab(*out, RedOf(c), GreenOf(c), BlueOf(c));
        if (withText) {
          p = prefix.Put(p);
          p += FormatTraceColour(p, out->L, out->A, out->B);
        }
      }
      if (withText) prefix.Next();
      ++out;
    }
  }
  cache.EndBlock(useCache);
  block.length = static_cast<std::size_t>(p - block.text.data());
  // Into the grid column by column, whole cells: the grid is new, so each
  // cell's Confidence is 0, as in the scratch cells.
  for (int x = 0; x < w; ++x) {
    Inpaint* column = grid.Column(x) + block.firstRow;
    const Inpaint* from = cells.data() + x;
    for (int r = 0; r < block.rows; ++r, from += w) StoreCell(column + r, from);
  }
  StoresDone();
}

}  // namespace

void ConvertPixels(Workspace& ws, TraceFile* trace) {
  // The first pixel read is where a picture that is not a bitmap fails.
  const Bitmap& src = ws.Image1.GetCanvas().GetBitmap();
  const int w = ws.W();
  const int h = ws.H();
  Grid& grid = *ws.grid;
  const bool withText = trace != nullptr;

  const int rowsPerBlock =
      std::max(1, static_cast<int>(kPixelsPerBlock / static_cast<std::size_t>(w)));
  const int blockCount = (h + rowsPerBlock - 1) / rowsPerBlock;
  const unsigned workers = std::min(std::clamp(std::thread::hardware_concurrency(), 1u, 8u),
                                    static_cast<unsigned>(blockCount));
  // Blocks in flight at once: bounded, so memory stays small whatever the
  // picture's size.
  const int window = static_cast<int>(workers) * 2 + 1;

  std::vector<Block> slots(static_cast<std::size_t>(window));
  std::mutex mutex;
  std::condition_variable changed;
  int nextToTake = 0;     // next block a worker may start
  int nextToWrite = 0;    // next block the trace needs
  bool stop = false;

  auto work = [&] {
    ColourCache cache(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    Cells cells;
    for (;;) {
      int index;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || nextToTake >= blockCount || nextToTake < nextToWrite + window; });
        if (stop || nextToTake >= blockCount) return;
        index = nextToTake++;
      }
      Block& block = slots[static_cast<std::size_t>(index % window)];
      block.firstRow = index * rowsPerBlock;
      block.rows = std::min(rowsPerBlock, h - block.firstRow);
      ConvertBlock(src, grid, w, block, cache, withText, cells);
      {
        std::lock_guard lock(mutex);
        block.ready = true;
      }
      changed.notify_all();
    }
  };

  std::vector<std::thread> threads;
  auto joinAll = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads) t.join();
    threads.clear();
  };

  for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work);
  try {
    while (nextToWrite < blockCount) {
      Block* block;
      {
        std::unique_lock lock(mutex);
        block = &slots[static_cast<std::size_t>(nextToWrite % window)];
        changed.wait(lock, [&] { return block->ready; });
      }
      if (withText) trace->Write(block->text.data(), block->length);
      {
        std::lock_guard lock(mutex);
        block->ready = false;
        ++nextToWrite;
      }
      changed.notify_all();
    }
  } catch (...) {
    joinAll();
    throw;
  }
  joinAll();
}

}  // namespace fillfront
