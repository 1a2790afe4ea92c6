/*
 * Answers a question without a language model, by quoting the sentences of the payload that share
 * key terms with it and the first sentence of each knowledge passage. The answer method has the
 * whole text composed first: the material is cut out of the payload, split into sentences, scored
 * against the question, and up to four are quoted in document order. Only then is the finished
 * text handed out line by line and its cost estimated, so the pieces joined together equal the
 * returned text.
 */
#include "answer/offline_answerer.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <thread>

#include "base/trim.hpp"
#include "knowledge/question_text.hpp"

namespace standin {

namespace {

constexpr std::size_t kMaxSentence = 400;
constexpr std::size_t kMaxQuotedQuestion = 600;

// The document material: everything before the question's heading, without the instruction
// block a context pack may open with.
std::string materialOf(const std::string& payload) {
  // The last such heading counts, so a document that contains the same words does not end the
  // material early. Without the heading nothing is treated as material.
  const size_t task = payload.rfind("# CURRENT TASK");
  if (task == std::string::npos) return "";
  std::string material = payload.substr(0, task);
  const size_t instructions = material.find("# SYSTEM INSTRUCTIONS");
  if (instructions != std::string::npos) {
    // The block ends at the next line opening with a single hash and a space, so its own deeper
    // headings go with it. The erase includes the line break, leaving that next heading at the
    // start of a line.
    const size_t next = material.find("\n# ", instructions + 1);
    material.erase(instructions,
                   next == std::string::npos ? std::string::npos : next + 1 - instructions);
  }
  return material;
}

std::vector<std::string> splitSentences(const std::string& material) {
  std::vector<std::string> sentences;
  std::istringstream lines(material);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string stripped = tessaline::base::trimmed(line);
    // Headings, fences and separators are structure, not content.
    if (stripped.empty() || stripped[0] == '#' || stripped.rfind("```", 0) == 0 ||
        stripped.rfind("\"\"\"", 0) == 0 || stripped.rfind("---", 0) == 0) {
      continue;
    }
    size_t start = 0;
    for (size_t i = 0; i < stripped.size(); ++i) {
      const char c = stripped[i];
      // A mark counts only before a space or at the line's end, so "3.5" stays whole.
      const bool end = (c == '.' || c == '!' || c == '?') &&
                       (i + 1 == stripped.size() || stripped[i + 1] == ' ');
      if (end || i + 1 == stripped.size()) {
        std::string sentence = tessaline::base::trimmed(stripped.substr(start, i + 1 - start));
        // Sizes are in bytes. Short scraps such as "Yes." are dropped, and an overlong sentence is
        // left out whole rather than quoted in part.
        if (sentence.size() >= 12 && sentence.size() <= kMaxSentence) {
          sentences.push_back(std::move(sentence));
        }
        start = i + 1;
      }
    }
  }
  return sentences;
}

// Cuts at a space so a placeholder is never split.
std::string shorten(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  size_t cut = text.rfind(' ', limit);
  // With no usable space the cut falls at the limit, and the loop below steps back over UTF-8
  // continuation bytes so that no character is halved.
  if (cut == std::string::npos || cut == 0) cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + " …";
}

std::string oneLine(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
      space = true;
      continue;
    }
    // A space is written only once a visible character follows, so "  a \n b " becomes "a b".
    if (space && !out.empty()) out.push_back(' ');
    space = false;
    out.push_back(c);
  }
  return out;
}

std::string firstSentence(const std::string& body) {
  const size_t end = body.find(". ");
  return end == std::string::npos ? body : body.substr(0, end + 1);
}

}  // namespace

std::vector<std::string> relevantSentences(const std::string& payload, const std::string& question,
                                           std::size_t limit) {
  const std::vector<std::string> terms = keyTerms(question);
  if (terms.empty()) return {};
  const std::vector<std::string> sentences = splitSentences(materialOf(payload));
  struct Scored {
    std::size_t score;
    std::size_t order;
  };
  std::vector<Scored> scored;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    const std::vector<std::string> words = keyTerms(sentences[i], 200);
    // As a set, a word repeated within the sentence does not raise its score.
    const std::set<std::string> present(words.begin(), words.end());
    std::size_t score = 0;
    for (const std::string& term : terms) score += present.count(term);
    if (score > 0) scored.push_back({score, i});
  }
  // Stability keeps equal scores in document order, so the cut favours earlier sentences. Scores
  // 1, 3, 1, 2 with a limit of 3 keep sentences 1, 3 and 0, which the second sort puts back as 0,
  // 1, 3.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  if (scored.size() > limit) scored.resize(limit);
  std::sort(scored.begin(), scored.end(),
            [](const Scored& a, const Scored& b) { return a.order < b.order; });
  std::vector<std::string> chosen;
  std::set<std::string> seen;
  for (const Scored& entry : scored) {
    // Repeats are dropped after the cut, so fewer than the limit may come back.
    if (seen.insert(sentences[entry.order]).second) chosen.push_back(sentences[entry.order]);
  }
  return chosen;
}

std::string offlineAnswerText(const ModelCall& call) {
  // The request pointer must be set, since it is dereferenced unchecked.
  const std::string& payload = call.request->payload();
  std::string text = "**Your question:** " + shorten(oneLine(call.question), kMaxQuotedQuestion);
  text += "\n\n";
  const std::vector<std::string> sentences = relevantSentences(payload, call.question, 4);
  if (!sentences.empty()) {
    text += "**What your documents say**\n\n";
    for (const std::string& sentence : sentences) text += "- " + sentence + "\n";
    text += "\n";
  } else if (!materialOf(payload).empty()) {
    text += "Nothing in the documents sent with this question speaks to it directly.\n\n";
  }
  if (!call.passages.empty()) {
    text += "**From the knowledge base**\n\n";
    for (const LabelledPassage& entry : call.passages) {
      const KnowledgePassage& passage = entry.passage;
      text += "- **" + passage.title + "**";
      if (passage.citation) text += " (" + *passage.citation + ")";
      text += ": " + firstSentence(passage.body) + " [" + entry.label + "]\n";
    }
    text += "\n";
  }
  if (sentences.empty() && call.passages.empty()) {
    text +=
        "There was no material to draw on for this question, so no answer can be given "
        "offline. Add the documents it concerns to this workspace and ask again.\n\n";
  }
  text +=
      "_Written by the offline answerer of the local Tessaline stand-in: it quotes the material "
      "sent with the question and uses no language model._";
  return text;
}

ModelReply OfflineAnswerer::answer(const ModelCall& call,
                                   const std::function<void(const std::string&)>& onDelta) {
  ModelReply reply;
  reply.text = offlineAnswerText(call);
  reply.model = kModelId;
  reply.modelLabel = kModelLabel;
  reply.writtenByModel = false;
  // Written line by line, as a model would stream it.
  size_t start = 0;
  while (start < reply.text.size()) {
    // Each piece keeps its line break, and a blank line is a piece of its own.
    size_t end = reply.text.find('\n', start);
    end = end == std::string::npos ? reply.text.size() : end + 1;
    if (onDelta) onDelta(reply.text.substr(start, end - start));
    start = end;
    if (pace_.count() > 0 && start < reply.text.size()) std::this_thread::sleep_for(pace_);
  }
  // The estimate counts every message of the conversation, not just the one being answered.
  long long input = 0;
  for (const ChatMessage& message : call.request->messages)
    input += estimateTokens(message.content);
  reply.costMicros = estimateCostMicros(input, estimateTokens(reply.text));
  return reply;
}

}  // namespace standin
