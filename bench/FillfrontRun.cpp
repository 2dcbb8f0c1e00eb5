#include "FillfrontRun.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "BenchHost.h"

// Heap use, counted by the global allocation functions.  The fill's large
// arrays come from the large-page allocator, which this does not see: the
// resident memory below counts those.
namespace heap {
std::atomic<long long> current{0};
std::atomic<long long> peak{0};
void Add(void* p) {
  if (p == nullptr) return;
  const long long now = current += static_cast<long long>(malloc_usable_size(p));
  long long seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}
}  // namespace heap

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  heap::Add(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (p != nullptr) heap::current -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace fillfront {

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A "Vm...:" line of /proc/self/status, in kB; -1 when it cannot be read.
long StatusKb(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long kb = -1;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
      kb = std::atol(line + n + 1);
      break;
    }
  std::fclose(f);
  return kb;
}

// Sets the process's peak resident memory (VmHWM) back to what is resident
// now; false where the system does not allow it.
bool ResetPeakResident() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (f == nullptr) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}

}  // namespace

Ours FillWithFillfront(const Case& c, const FillOptions& options, int repeat, bool keepRecord) {
  Ours f;
  for (int i = 0; i < repeat; ++i) {
    Workspace ws;
    ws.tracePath.reset();
    Prepare(ws, c);
    f.hole = HoleAfterRemoval(ws);
    BenchHost host;
    // What the heap keeps free goes back to the system, so that what the
    // fill takes shows in the resident memory.
    malloc_trim(0);
    f.residentMeasured = ResetPeakResident();
    const long residentBefore = StatusKb("VmRSS");
    const long long heapBefore = heap::current.load();
    heap::peak = heapBefore;
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuSeconds();
    try {
      FillHole(ws, host, options);
    } catch (const std::exception& e) {
      f.ok = false;
      f.why = e.what();
      return f;
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long residentPeak = StatusKb("VmHWM");
    if (!ws.filled || ws.filled->Width() != c.truth.Width() || ws.filled->Height() != c.truth.Height()) {
      f.ok = false;
      f.why = !ws.filled ? "no filled picture" : "filled picture of another size";
      if (!host.messages.empty()) f.why += " (" + host.messages.back() + ")";
      return f;
    }
    f.ok = true;
    f.seconds = std::min(f.seconds, seconds);
    f.cpuSeconds = std::min(f.cpuSeconds, cpu);
    f.residentMb = std::max(f.residentMb, static_cast<double>(residentPeak - residentBefore) / 1024.0);
    f.heapMb = std::max(f.heapMb, static_cast<double>(heap::peak.load() - heapBefore) / (1 << 20));
    f.steps = ws.lastFill.steps.size();
    if (i + 1 == repeat) {
      f.result = std::move(*ws.filled);
      if (keepRecord) f.record = std::move(ws.lastFill);
    }
  }
  return f;
}

}  // namespace fillfront
