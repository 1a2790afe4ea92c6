#pragma once
// How each pattern goes into the Hyperscan database, shared by the build step that compiles it
// and by the engine when it has to compile it itself.
//
// Hyperscan reports where a value ends cheaply; where it starts only by tracking every possible
// start as it goes, which made it most of a scan's time. So a pattern whose values have a
// longest length (its regex's own limit, or Pattern::reach) is compiled without start tracking
// and RE2 finds the start within that reach before the reported end. Only patterns with
// unbounded values (keys, tokens, links) keep Hyperscan's start tracking.
#include <hs/hs.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "privacy/pattern_table.hpp"

namespace engine::privacy::detail {

struct HsLayout {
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
    const std::size_t reach = p.reach != 0 ? p.reach
                              : info->max_width == UINT_MAX
                                  ? 0
                                  : static_cast<std::size_t>(info->max_width);
    std::free(info);
    layout.flags.push_back(caseless | (reach == 0 ? HS_FLAG_SOM_LEFTMOST : 0));
    layout.reach.push_back(reach);
  }
  return layout;
}

}  // namespace engine::privacy::detail
