#pragma once
// The persona, brief and search rules of a managed answer, from the texts the expertise package
// generates (packages/expertise/src/standin/standinTexts.generated.json, compiled in), so a
// managed answer is briefed exactly as an answer with the person's own key. Nothing here writes
// a text of its own: it picks sections and fills their marked gaps.
//
// Threads: every function may be called from any thread; the texts are read once.
// Errors: the compiled-in texts are checked by the build's tests; a missing entry (an unknown
// family or place) falls back to the general family or to no place.

#include <optional>
#include <string>
#include <vector>

namespace standin {

// Whose expertise an answer is written with, and how the model may work on it.
struct BriefFacts {
  std::string family = "general";
  std::optional<std::string> jurisdiction;
  std::optional<std::string> occupationId;
  std::optional<std::string> occupationText;  // typed when no listed occupation fitted
  std::optional<std::string> region;
  std::string intent = "general";
  bool searchAvailable = false;
  std::optional<std::string> commands;  // "zsh" or "powershell"
  std::string today;                    // from todayLine
};

// The persona, followed by the global-memory rule for a conversation outside any workspace.
const std::string& personaText(bool globalMemory);

// The brief for these facts, section by section as the desktop composes it.
std::string composeBrief(const BriefFacts& facts);

// The user message: the payload, then the reference material when there is any.
std::string composeUserMessage(const std::string& payload, const std::string& material);

// The date line in UTC, "9 December 2026", whatever the computer's time zone.
std::string todayLine(long long unixSeconds);

// The pack's search allowlist for a family and place.
std::vector<std::string> searchDomains(const std::string& family,
                                       const std::optional<std::string>& jurisdiction);

// Whether a result's address is on the allowlist: a leading dot admits every host ending with
// it, a plain entry that host and its subdomains; only http and https addresses count.
bool allowedAddress(const std::string& url, const std::vector<std::string>& domains);

// The place's label ("India"), or empty for none.
std::string placeLabel(const std::optional<std::string>& jurisdiction);

// The regular expression (ECMAScript, matched case-insensitively) of questions that plainly
// need something recent.
const std::string& freshnessPattern();

// The first `limit` characters of UTF-8 text, never splitting one; cuts match the desktop's,
// which counts characters, not bytes.
std::string cutCharacters(const std::string& text, std::size_t limit);

// The line naming a reference block's kind ("editorial" or "web"), or empty for plain authority.
std::string sourceTypeLine(const std::string& kind);

// One of the orchestrator's words to the model ("resultsInNudge", "nothingFurtherNudge",
// "searchOffNudge"), or one of its regular expressions ("widening", "unsafeCharacters",
// "sourceLabel"; ECMAScript).
const std::string& orchestratorText(const char* name);

// One of the orchestrator's limits: "passageLimit", "searchResultsPerQuery", "searchRounds",
// "maxSearchQueries", "firstQueryQuestionLimit", "queryLimit".
std::size_t orchestratorLimit(const char* name);

// The note for a search that failed for any reason but the day's limit.
const std::string& searchFailedNote();

}  // namespace standin
