#pragma once
// A tokenizer-free estimate of how many model tokens a text costs.
#include <cstddef>
#include <string_view>

namespace engine {

// About four characters of Latin text per token, one token per character of other scripts (their
// characters are two to four bytes and tokenizers split them finely). Close enough to keep a
// request inside a context window; the real count is the provider's.
std::size_t estimateTokens(std::string_view text);

}  // namespace engine
