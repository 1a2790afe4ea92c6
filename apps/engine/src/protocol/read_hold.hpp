#pragma once
// A hold on reading that a test owns, so it can see a read under way, at the page it chooses,
// however fast the machine is. Development and test builds only: a build for people
// (TESSALINE_TEST_SWITCHES=0) leaves it out and ignores the variable.
//
// With TESSALINE_TEST_READ_HOLD naming a file, page `index` (from 0) of a scanned document is
// read only once that file is gone or holds a number greater than `index`: an empty file holds
// the read before its first page, "1" lets one page through, removing the file releases it. A
// stop asked for still ends a held read.
//
// Threads: any thread of the request's work.
#include <cstdint>

#ifndef TESSALINE_TEST_SWITCHES
#define TESSALINE_TEST_SWITCHES 1
#endif

namespace engine::progress {

inline constexpr const char* kReadHoldVariable = "TESSALINE_TEST_READ_HOLD";

// Returns once page `index` may be read or a stop was asked for; at once without the variable.
void awaitPageRelease(std::int64_t index);

}  // namespace engine::progress
