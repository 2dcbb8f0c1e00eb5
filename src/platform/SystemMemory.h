#pragma once
#include <cstdint>

namespace fillfront {

// The machine's physical memory in bytes (0 when it cannot be told).
std::uint64_t PhysicalMemoryBytes();

}  // namespace fillfront
