#include "base/json_depth.hpp"

#include <vector>

namespace tessaline::base {
namespace {

// The binary subtype of the too-deep marker. JSON text has no binary values, so the marker can
// never be confused with something a sender wrote.
constexpr std::uint64_t kTooDeepSubtype = 0x7D;

template <class JsonT>
JsonT tooDeepMarker() {
  return JsonT::binary(typename JsonT::binary_t::container_type{}, kTooDeepSubtype);
}

// Builds the value from the parser's events like the library's own builder, but counts nesting:
// a container past the limit is skipped whole (its contents are read and dropped, never built),
// and either the marked ancestor becomes the marker or the parse stops.
template <class JsonT>
class DepthLimitedBuilder {
 public:
  using number_integer_t = typename JsonT::number_integer_t;
  using number_unsigned_t = typename JsonT::number_unsigned_t;
  using number_float_t = typename JsonT::number_float_t;
  using string_t = typename JsonT::string_t;
  using binary_t = typename JsonT::binary_t;

  DepthLimitedBuilder(JsonT& root, const JsonReadOptions& options)
      : root_(root), options_(options) {}

  bool null() { return value(JsonT(nullptr)); }
  bool boolean(bool v) { return value(JsonT(v)); }
  bool number_integer(number_integer_t v) { return value(JsonT(v)); }
  bool number_unsigned(number_unsigned_t v) { return value(JsonT(v)); }
  bool number_float(number_float_t v, const string_t&) { return value(JsonT(v)); }
  bool string(string_t& v) { return value(JsonT(std::move(v))); }
  bool binary(binary_t& v) { return value(JsonT::binary(std::move(v))); }

  bool start_object(std::size_t) { return open(JsonT::value_t::object); }
  bool start_array(std::size_t) { return open(JsonT::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& k) {
    if (skipped_ == 0) pending_ = &(*stack_.back())[std::move(k)];
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  bool refused() const { return refused_; }

 private:
  bool value(JsonT&& v) {
    if (skipped_ == 0) place(std::move(v));
    return true;
  }

  JsonT* place(JsonT&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    JsonT& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    *pending_ = std::move(v);
    return pending_;
  }

  bool open(typename JsonT::value_t kind) {
    if (skipped_ > 0) {
      ++skipped_;
      return true;
    }
    if (stack_.size() + 1 <= options_.maxDepth) {
      stack_.push_back(place(JsonT(kind)));
      return true;
    }
    const auto mark = options_.markAtDepth;
    if (!mark || *mark > stack_.size()) {
      refused_ = true;
      return false;
    }
    if (*mark == stack_.size()) {
      place(tooDeepMarker<JsonT>());
    } else if (marked_ == nullptr) {
      marked_ = stack_[*mark];
    }
    skipped_ = 1;
    return true;
  }

  bool close() {
    if (skipped_ > 0) {
      --skipped_;
      return true;
    }
    JsonT* done = stack_.back();
    stack_.pop_back();
    if (done == marked_) {
      *done = tooDeepMarker<JsonT>();
      marked_ = nullptr;
    }
    return true;
  }

  JsonT& root_;
  const JsonReadOptions& options_;
  std::vector<JsonT*> stack_;
  JsonT* pending_ = nullptr;  // the member a key just named, waiting for its value
  JsonT* marked_ = nullptr;   // the container to replace by the marker when it closes
  std::size_t skipped_ = 0;   // depth inside a container being skipped
  bool refused_ = false;
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape at text[i], or -1.
long escapeAt(std::string_view text, std::size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  long v = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    const int h = hexValue(text[i + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

bool isHigh(long unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLow(long unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Whether the text holds any surrogate escape at all; most texts have none and are not copied.
bool mentionsSurrogate(std::string_view text) {
  for (std::size_t i = text.find("\\u"); i != std::string_view::npos; i = text.find("\\u", i + 2)) {
    const long unit = escapeAt(text, i);
    if (isHigh(unit) || isLow(unit)) return true;
  }
  return false;
}

}  // namespace

template <class JsonT>
ParsedJson<JsonT> parseJson(std::string_view text, const JsonReadOptions& options) {
  const std::optional<std::string> repaired = repairLoneSurrogateEscapes(text);
  const std::string_view input = repaired ? std::string_view(*repaired) : text;
  ParsedJson<JsonT> out;
  DepthLimitedBuilder<JsonT> builder(out.value, options);
  const bool parsed = JsonT::sax_parse(input.data(), input.data() + input.size(), &builder);
  if (!parsed || isTooDeep(out.value)) {
    out.problem =
        builder.refused() || isTooDeep(out.value) ? JsonProblem::tooDeep : JsonProblem::notJson;
    out.value = JsonT(JsonT::value_t::discarded);
  }
  return out;
}

template <class JsonT>
bool isTooDeep(const JsonT& value) {
  return value.is_binary() && value.get_binary().has_subtype() &&
         value.get_binary().subtype() == kTooDeepSubtype;
}

std::string tooDeepReason(std::size_t maxDepth) {
  return "nested more than " + std::to_string(maxDepth) + " levels deep";
}

std::optional<std::string> repairLoneSurrogateEscapes(std::string_view text) {
  if (!mentionsSurrogate(text)) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  bool changed = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') inString = !inString;
    if (!inString || c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const long unit = escapeAt(text, i);
    if (isHigh(unit) && isLow(escapeAt(text, i + 6))) {
      out.append(text, i, 12);
      i += 11;
    } else if (isHigh(unit) || isLow(unit)) {
      out += "\\ufffd";
      i += 5;
      changed = true;
    } else {
      // Any other escape: the backslash and the escaped character go together, so an escaped
      // quote or backslash never looks like the end of the string or a new escape.
      out += c;
      out += text[i + 1];
      ++i;
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

template ParsedJson<nlohmann::json> parseJson(std::string_view, const JsonReadOptions&);
template ParsedJson<nlohmann::ordered_json> parseJson(std::string_view, const JsonReadOptions&);
template bool isTooDeep(const nlohmann::json&);
template bool isTooDeep(const nlohmann::ordered_json&);

}  // namespace tessaline::base
