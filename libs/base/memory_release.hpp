#pragma once
// Gives memory the program has freed back to the system. The C library keeps freed blocks in
// its heaps for reuse, so one large request (a big document, a big reply) would otherwise leave
// the process at its peak size until it exits.
//
// Safe on any thread; takes the allocator's own locks briefly.
#include <cstddef>

namespace tessaline::base {

// Returns freed memory to the system when more than `aboveBytes` of it is held; cheap when
// little is. Call it after finishing a request, not inside hot loops.
void releaseFreeMemory(std::size_t aboveBytes = std::size_t{32} * 1024 * 1024);

}  // namespace tessaline::base
