/*
 * Declares the registration of the summary method and its sentence count limits.
 */
#pragma once
// "summary.text".
#include "protocol/method_table.hpp"

namespace engine {

inline constexpr std::size_t kDefaultSummarySentences = 3;
inline constexpr std::size_t kMaxRequestedSentences = 50;

void addSummaryMethods(MethodTable& table);

}  // namespace engine
