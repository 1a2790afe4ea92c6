#include "base/memory_release.hpp"

#include <malloc.h>

namespace tessaline::base {

void releaseFreeMemory(std::size_t aboveBytes) {
  // fordblks counts the free bytes in every heap, those of other threads included.
  if (mallinfo2().fordblks > aboveBytes) malloc_trim(0);
}

}  // namespace tessaline::base
