#include "base/memory_release.hpp"

#include <malloc.h>

namespace tessaline::base {

void releaseFreeMemory(std::size_t aboveBytes) {
  // fordblks counts the free bytes in every heap, those of other threads included.
  if (mallinfo2().fordblks > aboveBytes) malloc_trim(0);
}

void returnLargeBlocksAtOnce(std::size_t bytes) {
  // Setting the bound fixes it: the C library stops adjusting it.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes));
}

}  // namespace tessaline::base
