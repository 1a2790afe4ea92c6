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

// A call or reply of at least this many bytes is worth releasing memory after. Looking through
// the heaps costs time that grows with them, so a host holding much (a place's hidden values
// kept ready) does it only after calls that can have left much freed behind, not after each.
inline constexpr std::size_t kLargeCallBytes = std::size_t{1} << 20;

// From now on blocks of `bytes` and more are mapped on their own and unmapped as soon as they
// are freed, for a process whose requests each hold a few large buffers for a moment (the
// engine). The C library otherwise raises this bound as large blocks are freed, up to 32 MB,
// and then keeps such blocks in its heap until the request ends. Call once at start.
void returnLargeBlocksAtOnce(std::size_t bytes = std::size_t{1} << 20);

}  // namespace tessaline::base
