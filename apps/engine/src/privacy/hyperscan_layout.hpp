#pragma once
// How each pattern goes into the Hyperscan database, shared by the build step that compiles it
// and by the engine when it has to compile it itself.
//
// Hyperscan reports where a value ends cheaply; where it starts only by tracking every possible
// start as it goes, which for patterns with open-ended parts made it most of a scan's time. A
// pattern with a reach (Pattern::reach, Pattern::hint) is therefore compiled without start
// tracking and RE2 finds each value's start within that reach before an end Hyperscan reports;
// the others, whose values have a short longest length, keep Hyperscan's start tracking.
//
// Errors: a pattern marked `forms` whose regex cannot be written out throws
// std::invalid_argument (the build step fails on it); compileHsDatabase throws
// std::runtime_error for a pattern Hyperscan refuses.
#include <hs/hs.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/pattern_table.hpp"

namespace engine::privacy::detail {

// The written forms of a regex `\b(?:A|B|...)REST` whose alternatives hold only letters, digits,
// "-", escaped dots, optional dots and white space ("\.?", "\s?") and groups of plain words
// ("(?:CRL|Crl)"): `\b(?:W\.?\s?P)REST` gives `\bWPREST`, `\bW\sPREST`, `\bW\.PREST` and
// `\bW\.\sPREST`. Together they match exactly what the regex matches, with the same ends.
// Anything else is refused, so a pattern edited into another shape fails the build instead of
// being written out wrongly.
inline std::vector<std::string> hsForms(std::string_view regex) {
  constexpr std::string_view head = "\\b(?:";
  const auto refuse = [&](const char* why) {
    throw std::invalid_argument("written forms of " + std::string(regex) + ": " + why);
  };
  const auto quantifier = [](std::string_view s, std::size_t k) {
    return k < s.size() && std::string_view("?*+{").find(s[k]) != std::string_view::npos;
  };
  const auto plain = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  };
  if (!regex.starts_with(head)) refuse("it does not start with an alternation after \\b");
  std::vector<std::string_view> alternatives;
  std::size_t close = head.size();
  for (std::size_t from = close, depth = 0;; ++close) {
    if (close >= regex.size()) refuse("the alternation is not closed");
    const char c = regex[close];
    if (c == '\\') {
      ++close;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if ((c == '|' || c == ')') && depth == 0) {
      alternatives.push_back(regex.substr(from, close - from));
      from = close + 1;
      if (c == ')') break;
    }
  }
  const std::string_view rest = regex.substr(close + 1);
  if (quantifier(rest, 0)) refuse("the alternation is repeated");

  std::vector<std::string> forms;
  for (const std::string_view alternative : alternatives) {
    // What each place of the alternative may be, then every combination of those.
    std::vector<std::vector<std::string>> places;
    for (std::size_t k = 0; k < alternative.size();) {
      const std::string_view at = alternative.substr(k);
      if (at.starts_with("\\.?") || at.starts_with("\\s?")) {
        places.push_back({"", std::string(at.substr(0, 2))});
        k += 3;
      } else if (at.starts_with("\\.")) {
        places.push_back({"\\."});
        k += 2;
      } else if (at.starts_with("(?:")) {
        const std::size_t end = at.find(')');
        if (end == std::string_view::npos) refuse("a group is not closed");
        std::vector<std::string> words;
        for (std::size_t w = 3; w <= end;) {
          std::size_t e = w;
          while (e < end && at[e] != '|') {
            if (!plain(at[e])) refuse("a group holds more than plain words");
            ++e;
          }
          words.emplace_back(at.substr(w, e - w));
          w = e + 1;
        }
        places.push_back(std::move(words));
        k += end + 1;
      } else if (plain(at[0])) {
        places.push_back({std::string(1, at[0])});
        ++k;
      } else {
        refuse("an alternative holds more than letters, dots, white space and groups of words");
      }
      if (quantifier(alternative, k)) refuse("an alternative repeats a part other than . or \\s");
    }
    std::vector<std::string> partial{"\\b"};
    for (const auto& choices : places) {
      std::vector<std::string> longer;
      for (const auto& p : partial)
        for (const auto& c : choices) longer.push_back(p + c);
      partial = std::move(longer);
    }
    for (auto& p : partial) forms.push_back(p.append(rest));
  }
  return forms;
}

struct HsLayout {
  std::vector<std::string> expressions;  // the pattern's hint, its regex or the regex's forms
  std::vector<unsigned> flags;
  std::vector<unsigned> ids;  // the pattern each expression reports
};

inline HsLayout hsLayout() {
  HsLayout layout;
  for (unsigned id = 0; id < kPatternCount; ++id) {
    const Pattern& p = kPatterns[id];
    const unsigned flags =
        (p.caseless ? HS_FLAG_CASELESS : 0) | (p.reach == 0 ? HS_FLAG_SOM_LEFTMOST : 0);
    std::vector<std::string> expressions;
    if (p.forms)
      expressions = hsForms(p.regex);
    else
      expressions.emplace_back(p.hint != nullptr ? p.hint : p.regex);
    for (auto& e : expressions) {
      layout.expressions.push_back(std::move(e));
      layout.flags.push_back(flags);
      layout.ids.push_back(id);
    }
  }
  return layout;
}

// The patterns compiled into a block-mode database, which the caller frees. Throws as hsLayout
// does, and std::runtime_error naming the pattern Hyperscan refused.
inline hs_database_t* compileHsDatabase() {
  const HsLayout layout = hsLayout();
  std::vector<const char*> expressions;
  for (const auto& e : layout.expressions) expressions.push_back(e.c_str());
  hs_database_t* db = nullptr;
  hs_compile_error_t* err = nullptr;
  if (hs_compile_multi(expressions.data(), layout.flags.data(), layout.ids.data(),
                       static_cast<unsigned>(expressions.size()), HS_MODE_BLOCK, nullptr, &db,
                       &err) != HS_SUCCESS) {
    const int e = err->expression;
    const std::string message = "pattern " +
                                std::to_string(e >= 0 ? static_cast<int>(layout.ids[e]) : e) +
                                ": " + err->message;
    hs_free_compile_error(err);
    throw std::runtime_error(message);
  }
  return db;
}

}  // namespace engine::privacy::detail
