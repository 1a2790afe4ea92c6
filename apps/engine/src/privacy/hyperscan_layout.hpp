#pragma once
// How each pattern goes into the Hyperscan database, shared by the build step that compiles it
// and by the engine when it has to compile it itself.
//
// Hyperscan reports where a value ends cheaply; where it starts only by tracking every possible
// start as it goes, which for patterns with open-ended parts made it most of a scan's time. A
// pattern with a reach (Pattern::reach, Pattern::hint) is therefore compiled without start
// tracking and RE2 finds each value's start within that reach before an end Hyperscan reports;
// the others, whose values have a short longest length, keep Hyperscan's start tracking.
#include <hs/hs.h>

#include <vector>

#include "privacy/pattern_table.hpp"

namespace engine::privacy::detail {

struct HsLayout {
  std::vector<const char*> expressions;  // the pattern's hint, or its regex
  std::vector<unsigned> flags;
};

inline HsLayout hsLayout() {
  HsLayout layout;
  for (const auto& p : kPatterns) {
    layout.expressions.push_back(p.hint != nullptr ? p.hint : p.regex);
    layout.flags.push_back((p.caseless ? HS_FLAG_CASELESS : 0) |
                           (p.reach == 0 ? HS_FLAG_SOM_LEFTMOST : 0));
  }
  return layout;
}

}  // namespace engine::privacy::detail
