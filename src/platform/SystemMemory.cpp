/*
 * Multiplies the number of memory pages by the page size, both from sysconf, which returns -1 on
 * failure.
 */
#include "SystemMemory.h"

#include <unistd.h>

namespace fillfront {

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace fillfront
