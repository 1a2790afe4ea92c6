/*
 * Reduces a request's text to the question itself, its key words and a fixed intent name.
 * extractQuestion cuts out the question; keyTerms clears placeholders through withoutLabels and
 * then scans the bytes for words, while routeIntent tries regular expressions in a fixed order on
 * the text it is given. The functions share only constant tables.
 */
#include "knowledge/question_text.hpp"
#include "base/trim.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <string_view>

namespace standin {

namespace {

// Compared with lower-cased words, so entries must be lower-case. Words of one or two letters need
// no entry, as keyTerms drops them by length. Words such as draft and explain tell the intent
// rather than the subject; routeIntent reads the text itself and still sees them.
constexpr std::array<std::string_view, 73> kStopWords{
    "the",    "and",   "for",   "are",     "but",   "not",     "you",    "all",       "any",
    "can",    "had",   "her",   "was",     "one",   "our",     "out",    "has",       "him",
    "his",    "how",   "its",   "may",     "who",   "did",     "yes",    "she",       "use",
    "that",   "this",  "with",  "have",    "from",  "they",    "will",   "would",     "there",
    "their",  "what",  "about", "which",   "when",  "make",    "like",   "into",      "than",
    "them",   "then",  "these", "some",    "could", "should",  "please", "tell",      "give",
    "need",   "want",  "does",  "also",    "more",  "very",    "just",   "your",      "mine",
    "here",   "draft", "write", "prepare", "help",  "explain", "kindly", "regarding", "under",
    "between"};

bool isStopWord(std::string_view word) {
  return std::find(kStopWords.begin(), kStopWords.end(), word) != kStopWords.end();
}

// Bytes of multi-byte UTF-8 characters count as letters, so words in other scripts stay whole.
bool isWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// Expects lower-case input. True for digits followed by at most one letter: 138 and 138a, but not
// 44ab, which keyTerms keeps for its length instead.
bool isNumericToken(const std::string& token) {
  size_t digits = 0;
  while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
  if (digits == 0) return false;
  return digits == token.size() ||
         (digits + 1 == token.size() && token[digits] >= 'a' && token[digits] <= 'z');
}

struct IntentRule {
  const char* intent;
  std::regex pattern;
};

// The order is the priority, since routeIntent takes the first match: "Draft a reply to the notice
// under section 138" is draft, although section alone would make it research. The raw strings of
// one rule join into a single pattern, so the bar at the end of a piece is needed to separate two
// alternatives.
const std::vector<IntentRule>& intentRules() {
  static const auto flags = std::regex::ECMAScript | std::regex::icase | std::regex::optimize;
  static const std::vector<IntentRule> rules{
      {"draft",
       std::regex(
           R"(\b(draft|drafting|write|prepare|compose|create|make|build|generate|template|)"
           R"(format|redraft|rewrite|give me|i need)\b[\s\S]{0,80}\b(application|petition|)"
           R"(notice|reply|letter|email|agreement|contract|deed|affidavit|bond|bail|plaint|)"
           R"(complaint|memo|memorandum|policy|form|template|clause|nda|report|summary|)"
           R"(note|prescription|consent|plan|proposal|prd|minutes|resolution|certificate|)"
           R"(vakalatnama|will|lease|motion|brief|document)\b|\b(template|format)\s+(of|for)\b)",
           flags)},
      {"review",
       std::regex(R"(\b(review|check|audit|proofread|vet|red[- ]?line|mark up|spot (the )?issues|)"
                  R"(what(?:'s| is) wrong|risks? in|summari[sz]e|chronology|timeline)\b)",
                  flags)},
      {"calculate",
       std::regex(R"(\b(calculate|compute|how much|work out|estimate|sql|query|formula|ratio|)"
                  R"(interest|penalty amount|tax payable|dosage for|convert)\b)",
                  flags)},
      {"research",
       std::regex(R"(\b(section|sec\.|article|art\.|rule|regulation|act|case law|precedent|)"
                  R"(judgment|judgement|ruling|held|citation|statute|provision|guideline|)"
                  R"(circular|notification|latest|current|amend(?:ed|ment)?|is it legal|legally|)"
                  R"(liable|liability|limitation period|penalty for|punishment for)\b|§)",
                  flags)},
      {"explain",
       std::regex(R"(\b(explain|what is|what are|what does|meaning of|difference between|)"
                  R"(how does|how do|why|teach me|help me understand)\b)",
                  flags)},
  };
  return rules;
}

}  // namespace

std::string extractQuestion(const std::string& payload) {
  static const std::string kHeading = "# CURRENT TASK";
  const size_t at = payload.rfind(kHeading);
  if (at == std::string::npos) return tessaline::base::trimmed(payload);
  return tessaline::base::trimmed(payload.substr(at + kHeading.size()));
}

std::string withoutLabels(const std::string& text) {
  static const std::regex kField(R"(\[\[[^\]]*\]\])");
  static const std::regex kLabel(R"(\[[A-Z][A-Z0-9_]*\])");
  static const std::regex kSpaces(R"(\s+)");
  // Fields go first: the label pattern would match the inner [FIELD] of [[FIELD]] and leave stray
  // brackets. A space takes their place so that the words on either side do not run together.
  std::string out = std::regex_replace(text, kField, " ");
  out = std::regex_replace(out, kLabel, " ");
  out = std::regex_replace(out, kSpaces, " ");
  return tessaline::base::trimmed(out);
}

// "Draft notice u/s 138, notice of 5 days" gives notice, 138, 5 and days: draft is a stop word, u,
// s and of are too short, and the second notice is a repeat.
std::vector<std::string> keyTerms(const std::string& text, std::size_t limit) {
  // Done before lower-casing, because labels are recognised by their capitals.
  std::string lowered = withoutLabels(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  std::vector<std::string> terms;
  size_t i = 0;
  while (i < lowered.size() && terms.size() < limit) {
    while (i < lowered.size() && !isWordByte(static_cast<unsigned char>(lowered[i]))) ++i;
    size_t j = i;
    while (j < lowered.size() && isWordByte(static_cast<unsigned char>(lowered[j]))) ++j;
    if (j == i) break;
    std::string token = lowered.substr(i, j - i);
    // Moved on before the tests below, whose continue would otherwise read the same word forever.
    i = j;
    const bool numeric = isNumericToken(token);
    if (!numeric && token.size() < 3) continue;
    if (isStopWord(token)) continue;
    if (std::find(terms.begin(), terms.end(), token) != terms.end()) continue;
    terms.push_back(std::move(token));
  }
  return terms;
}

std::string routeIntent(const std::string& questionText) {
  // The rules look at the opening of the question; a long paste changes nothing there and
  // would only make the backtracking matcher slow.
  const std::string question = questionText.substr(0, 4000);
  for (const IntentRule& rule : intentRules()) {
    if (std::regex_search(question, rule.pattern)) return rule.intent;
  }
  return "general";
}

}  // namespace standin
