#pragma once
// The one JSON reader for text that comes from outside a process: the page's calls, the engine's
// request lines and replies, provider, Cognito and service replies, the stand-in's request
// bodies. It refuses nesting deeper than a fixed limit while it parses, so no later recursive
// step (copying, writing, destroying a value) can run out of stack on hostile input, and it
// repairs \u escapes of lone UTF-16 surrogates (which a page's JSON.stringify writes) to U+FFFD
// instead of refusing the text.
//
// Pure functions; safe on any thread. Errors are values: nothing here throws except
// std::bad_alloc.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaline::base {

// Arrays and objects nested deeper than this are refused. Real arguments and replies stay below
// twenty levels; the limit only has to keep recursion over a value well inside a thread's stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

enum class JsonProblem {
  none,
  notJson,  // not one complete JSON text
  tooDeep,  // valid or not, nested deeper than the limit
};

struct JsonReadOptions {
  std::size_t maxDepth = kMaxJsonDepth;
  // When set, a value at this depth (0 is the whole text, 1 a member of the top-level object or
  // array) that holds nesting too deep is replaced by the too-deep marker and parsing goes on, so
  // a caller can say which member was refused. Unset: the whole text is refused.
  std::optional<std::size_t> markAtDepth;
};

template <class JsonT>
struct ParsedJson {
  JsonT value;  // discarded unless problem is none
  JsonProblem problem = JsonProblem::none;
  bool ok() const { return problem == JsonProblem::none; }
};

// Parses one JSON text (surrounding white space allowed).
template <class JsonT>
ParsedJson<JsonT> parseJson(std::string_view text, const JsonReadOptions& options = {});

// True for the marker that stands in for a member refused as too deep. No JSON text produces it.
template <class JsonT>
bool isTooDeep(const JsonT& value);

// The reason given for a refused value, for argument errors and messages:
// "nested more than 256 levels deep".
std::string tooDeepReason(std::size_t maxDepth = kMaxJsonDepth);

// The text with every \u escape of a lone UTF-16 surrogate inside a string replaced by \ufffd,
// or nothing when there is none (the usual case, so large texts are not copied).
std::optional<std::string> repairLoneSurrogateEscapes(std::string_view text);

extern template ParsedJson<nlohmann::json> parseJson(std::string_view, const JsonReadOptions&);
extern template ParsedJson<nlohmann::ordered_json> parseJson(std::string_view,
                                                             const JsonReadOptions&);
extern template bool isTooDeep(const nlohmann::json&);
extern template bool isTooDeep(const nlohmann::ordered_json&);

}  // namespace tessaline::base
