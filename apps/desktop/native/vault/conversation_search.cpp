#include "vault/conversation_search.hpp"

#include <glib.h>

#include <algorithm>
#include <map>
#include <memory>

#include "base/trim.hpp"
#include "base/utf8.hpp"
#include "vault/seal.hpp"
#include "vault/statement.hpp"

namespace tessaline {

namespace {

// Code points of context kept before and after the first word found in a turn.
constexpr std::size_t kBefore = 40;
constexpr std::size_t kAfter = 120;

struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

// A text made comparable: `shown` is the text compatibility-normalised (so a ligature or a
// decomposed accent compares as what it looks like), `folded` the same case-folded, and
// `from[i]` the byte in `shown` where the character behind folded byte i starts (empty when
// every byte is its own, as in ASCII text).
struct Folded {
  std::string shown;
  std::string folded;
  std::vector<std::uint32_t> from;

  std::size_t shownAt(std::size_t foldedAt) const {
    return from.empty() ? foldedAt : from[foldedAt];
  }
};

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

Folded fold(std::string_view original) {
  Folded out;
  // Most text is ASCII, which normalising leaves as it is: it is only lower-cased.
  if (std::all_of(original.begin(), original.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.shown = std::string(original);
    out.folded.resize(original.size());
    std::transform(original.begin(), original.end(), out.folded.begin(), asciiLower);
    return out;
  }
  std::string repaired;
  const std::string_view valid = base::validUtf8(original, repaired);
  GText normal(g_utf8_normalize(valid.data(), static_cast<gssize>(valid.size()), G_NORMALIZE_NFKC));
  out.shown = normal ? std::string(normal.get()) : std::string(valid);
  out.folded.reserve(out.shown.size());
  out.from.reserve(out.shown.size());
  const char* begin = out.shown.data();
  const char* end = begin + out.shown.size();
  for (const char* p = begin; p < end;) {
    const auto at = static_cast<std::uint32_t>(p - begin);
    if (static_cast<unsigned char>(*p) < 0x80) {
      out.folded.push_back(asciiLower(*p));
      out.from.push_back(at);
      ++p;
      continue;
    }
    const char* next = g_utf8_next_char(p);
    if (next > end) next = end;
    GText one(g_utf8_casefold(p, next - p));
    const std::string_view piece =
        one ? std::string_view(one.get()) : std::string_view(p, next - p);
    out.folded.append(piece);
    out.from.insert(out.from.end(), piece.size(), at);
    p = next;
  }
  return out;
}

bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// One line of `shown` around byte `at`, cut between words: white space runs become one space,
// and a cut end shows "…".
std::string excerptAround(const std::string& shown, std::size_t at) {
  std::size_t start = at;
  for (std::size_t n = 0; n < kBefore && start > 0; ++n) {
    do --start;
    while (start > 0 && isContinuation(shown[start]));
  }
  std::size_t stop = at;
  for (std::size_t n = 0; n < kAfter && stop < shown.size(); ++n) {
    do ++stop;
    while (stop < shown.size() && isContinuation(shown[stop]));
  }
  // A cut end falls between words where there is a space to fall on.
  if (start > 0) {
    const std::size_t space = shown.find_first_of(base::kAsciiSpace, start);
    if (space != std::string::npos && space < at) start = space + 1;
  }
  if (stop < shown.size()) {
    const std::size_t space = shown.find_last_of(base::kAsciiSpace, stop);
    if (space != std::string::npos && space > at) stop = space;
  }
  std::string line;
  bool space = false;
  for (std::size_t i = start; i < stop; ++i) {
    const char c = shown[i];
    if (base::kAsciiSpace.find(c) != std::string_view::npos) {
      space = true;
      continue;
    }
    if (space && !line.empty()) line.push_back(' ');
    space = false;
    line.push_back(c);
  }
  if (start > 0) line = "…" + line;
  if (stop < shown.size()) line += "…";
  return line;
}

struct Progress {
  std::vector<bool> found;
  ConversationMatch match;
};

bool holdsAll(const Progress& p) {
  for (bool f : p.found) {
    if (!f) return false;
  }
  return true;
}

}  // namespace

Json toJson(ConversationMatch m) {
  return Json{{"conversationId", std::move(m.conversationId)},
              {"inTitle", m.inTitle},
              {"excerpt", m.excerpt ? Json(std::move(*m.excerpt)) : Json(nullptr)}};
}

std::vector<std::string> searchWords(std::string_view text) {
  const std::string folded = fold(text).folded;
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < folded.size()) {
    const std::size_t start = folded.find_first_not_of(base::kAsciiSpace, at);
    if (start == std::string::npos) break;
    std::size_t stop = folded.find_first_of(base::kAsciiSpace, start);
    if (stop == std::string::npos) stop = folded.size();
    words.emplace_back(folded.substr(start, stop - start));
    at = stop;
  }
  return words;
}

std::vector<ConversationMatch> searchConversations(sqlite3* db, const VaultKey& key,
                                                   std::string_view text) {
  const std::vector<std::string> words = searchWords(text);
  if (words.empty()) return {};

  std::vector<std::string> order;
  std::map<std::string, Progress> progress;
  Statement conversations(db, "select id, title from conversations order by started_at desc");
  while (conversations.step()) {
    Progress p;
    p.match.conversationId = conversations.text(0);
    const std::string title = fold(conversations.text(1)).folded;
    for (const std::string& word : words) {
      const bool here = title.find(word) != std::string::npos;
      p.found.push_back(here);
      p.match.inTitle = p.match.inTitle || here;
    }
    order.push_back(p.match.conversationId);
    progress.emplace(p.match.conversationId, std::move(p));
  }

  Statement turns(db,
                  "select conversation_id, content from conversation_turns\n"
                  "order by conversation_id, occurred_at");
  while (turns.step()) {
    auto it = progress.find(turns.text(0));
    if (it == progress.end()) continue;
    Progress& p = it->second;
    // Nothing more to learn from this conversation's later turns.
    if (p.match.excerpt && holdsAll(p)) continue;
    const Folded turn = fold(unseal(key, turns.text(1)));
    std::size_t first = std::string::npos;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::size_t at = turn.folded.find(words[i]);
      if (at == std::string::npos) continue;
      p.found[i] = true;
      if (at < first) first = at;
    }
    if (!p.match.excerpt && first != std::string::npos) {
      p.match.excerpt = excerptAround(turn.shown, turn.shownAt(first));
    }
  }

  std::vector<ConversationMatch> out;
  for (const std::string& id : order) {
    Progress& p = progress.at(id);
    if (holdsAll(p)) out.push_back(std::move(p.match));
  }
  return out;
}

}  // namespace tessaline
