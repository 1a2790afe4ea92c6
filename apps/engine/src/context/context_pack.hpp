#pragma once
// The context pack: the full request prepared for the model, in sections with "# " headings.
//
//   # SYSTEM INSTRUCTIONS   how to treat placeholders, with example placeholders
//   # MEMORY                the scope's relevant memories (left out when there are none)
//   # DOCUMENTS             the best passages of the documents, each labelled with its document
//   # CURRENT TASK          the question, always last
//
// Memory, passages and the question are data: a line of theirs that begins with "#" is written
// with one leading space, so no line the person or a document wrote can pass for one of the
// pack's own headings (the privacy tally and the recent-turns insertion both find sections by
// lines that begin with "# ").
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "memory/memory_store.hpp"

namespace engine {

// Budgets in estimated tokens. Passages, memory, the recent turns the interface adds (four turns
// of at most 1,500 characters) and the question's usual size stay under 10,000 tokens, which
// leaves room for the brief and the answer in a 16k context window, the smallest in common use.
inline constexpr std::size_t kPassageBudgetTokens = 6000;
inline constexpr std::size_t kMemoryBudgetTokens = 1200;
inline constexpr std::size_t kMaxMemoriesInPack = 12;
// Memories of the scope that share no word with the question still give a general picture:
// the most recent few are included.
inline constexpr std::size_t kRecentMemoriesInPack = 5;
// Larger questions are refused: no common context window holds them.
inline constexpr std::size_t kMaxQueryBytes = 200000;
// Only the first this many distinct words of the question rank passages.
inline constexpr std::size_t kMaxQueryTerms = 64;

struct PackInput {
  std::string_view query;
  const std::vector<Memory>* memories = nullptr;  // every memory of the pack's scope
  std::vector<std::string_view> documents;        // sanitised document texts
};

struct BuiltPack {
  std::string rendered;
  std::size_t tokenEstimate = 0;
  std::size_t memoriesUsed = 0;
  std::size_t passagesUsed = 0;
};

// Throws MethodError for an empty or oversized question.
BuiltPack buildContextPack(const PackInput& input);

// The instructions block, heading included, ending with a blank line.
std::string_view systemInstructions();

}  // namespace engine
