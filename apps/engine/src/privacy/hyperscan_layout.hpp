#pragma once
// How each pattern goes into the Hyperscan database, shared by the build step that compiles it
// and by the engine when it has to compile it itself.
//
// Hyperscan reports where a value ends cheaply; where it starts only by tracking every possible
// start as it goes, which made it most of a scan's time. So a pattern whose values have a
// longest length (its regex's own limit), or that has a reach (Pattern::reach, Pattern::hint),
// is compiled without start tracking and RE2 finds each value's start within that reach before
// an end Hyperscan reports. Only the few patterns without either keep Hyperscan's start tracking.
#include <hs/hs.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "privacy/pattern_table.hpp"

namespace engine::privacy::detail {

struct HsLayout {
  std::vector<const char*> expressions;  // the pattern's hint, or its regex
  std::vector<unsigned> flags;
  // How far before a reported end a value may start; 0 when Hyperscan reports the start itself.
  std::vector<std::size_t> reach;
};

inline HsLayout hsLayout() {
  HsLayout layout;
  for (const auto& p : kPatterns) {
    const unsigned caseless = p.caseless ? HS_FLAG_CASELESS : 0;
    hs_expr_info_t* info = nullptr;
    hs_compile_error_t* err = nullptr;
    if (hs_expression_info(p.regex, caseless, &info, &err) != HS_SUCCESS) {
      const std::string message = std::string("pattern: ") + err->message;
      hs_free_compile_error(err);
      throw std::runtime_error(message);
    }
    if (p.hint != nullptr && p.reach == 0) throw std::logic_error("a hint needs a reach");
    const std::size_t reach = p.reach != 0 ? p.reach
                              : info->max_width == UINT_MAX
                                  ? 0
                                  : static_cast<std::size_t>(info->max_width);
    std::free(info);
    layout.expressions.push_back(p.hint != nullptr ? p.hint : p.regex);
    layout.flags.push_back(caseless | (reach == 0 ? HS_FLAG_SOM_LEFTMOST : 0));
    layout.reach.push_back(reach);
  }
  return layout;
}

}  // namespace engine::privacy::detail
