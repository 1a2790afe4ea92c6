#include "answer/orchestrator.hpp"

#include <algorithm>
#include <ctime>
#include <regex>
#include <set>

#include "base/trim.hpp"
#include "catalogue/expertise_catalogue.hpp"
#include "expertise/expertise_texts.hpp"
#include "http/api_error.hpp"
#include "knowledge/question_text.hpp"

namespace standin {

namespace {

constexpr std::size_t kPassageLimit = 6;
constexpr std::size_t kFirstQueryQuestionLimit = 160;
constexpr std::size_t kQueryLimit = 200;

// No labels, no fill-in fields and nothing that could widen the trusted sites.
std::string cleanQuery(const std::string& query) {
  static const std::regex kWidening(R"(\b(?:site|inurl|intitle|filetype|related|cache):\S*)",
                                    std::regex::ECMAScript | std::regex::icase);
  static const std::regex kUnsafe(R"([<>{}|\\^`])");
  std::string cleaned = std::regex_replace(withoutLabels(query), kWidening, " ");
  cleaned = withoutLabels(std::regex_replace(cleaned, kUnsafe, " "));
  return std::string(tessaline::base::trimmed(cutCharacters(cleaned, kQueryLimit)));
}

bool wantsFreshInformation(const std::string& question, const std::string& intent,
                           std::size_t sourcesFound) {
  static const std::regex kFreshness(freshnessPattern(),
                                     std::regex::ECMAScript | std::regex::icase);
  if (std::regex_search(question, kFreshness)) return true;
  return (intent == "research" || intent == "draft") && sourcesFound < 2;
}

// The question steered to the field's sources by the pack's title and the place.
std::string firstQuery(const std::string& question, const AnswerProfile& profile,
                       const std::string& packTitle) {
  std::string query = cutCharacters(withoutLabels(question), kFirstQueryQuestionLimit);
  if (profile.family != "general") query += " " + packTitle;
  const std::string place = placeLabel(profile.jurisdiction);
  if (!place.empty()) query += " " + place;
  return cleanQuery(query);
}

void tell(const ProgressSink& progress, const nlohmann::json& event) {
  if (!progress) return;
  try {
    progress(event);
  } catch (...) {
    // Progress is for watching; the answer goes on without a listener.
  }
}

CompletionOutcome refused(int status, const std::string& code, const std::string& message) {
  CompletionOutcome outcome;
  outcome.status = status;
  outcome.error = {{"code", code}, {"message", message}};
  return outcome;
}

// The citation report of an answer whose only checkable citations are source labels: a label
// the answer was not given is a citation to nothing.
nlohmann::json citationReport(const std::string& text, const std::set<std::string>& labels,
                              std::set<std::string>& cited) {
  static const std::regex kLabel(R"(\[(S\d{1,3})\])");
  nlohmann::json citations = nlohmann::json::array();
  std::set<std::string> reported;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kLabel);
       it != std::sregex_iterator(); ++it) {
    const std::string label = (*it)[1];
    if (labels.count(label) != 0) {
      cited.insert(label);
    } else if (reported.insert(label).second) {
      citations.push_back({{"text", "[" + label + "]"},
                           {"kind", "sourceLabel"},
                           {"status", "unverified"},
                           {"foundIn", nlohmann::json::array()}});
    }
  }
  return {{"citations", citations},
          {"verified", 0},
          {"unverified", static_cast<long long>(citations.size())}};
}

nlohmann::json sourceOf(const LabelledPassage& entry, bool cited) {
  const KnowledgePassage& passage = entry.passage;
  return {
      {"label", entry.label},
      {"title", passage.title},
      {"url", passage.url ? nlohmann::json(*passage.url) : nlohmann::json()},
      {"citation", passage.citation ? nlohmann::json(*passage.citation) : nlohmann::json()},
      {"origin", passage.kind == "editorial" || passage.kind == "web" ? passage.kind : "knowledge"},
      {"cited", cited}};
}

}  // namespace

CompletionOutcome runCompletion(const CompletionRequest& request, const AnswerProfile& profile,
                                AnswerModel& model, const CompletionDirective& directive,
                                TestControls& controls, const std::atomic<bool>& stopping,
                                const ProgressSink& progress, const SearchPort& search) {
  ModelCall call;
  call.request = &request;
  call.question = extractQuestion(request.payload());
  call.packTitle = packTitle(profile.family, profile.jurisdiction);
  call.intent = routeIntent(call.question);
  // Workflows are not offered by this service, so a requested one is ignored, not refused.
  tell(progress, {{"kind", "plan"},
                  {"packTitle", call.packTitle},
                  {"intent", call.intent},
                  {"workflow", nullptr}});

  if (directive.fail) {
    return refused(directive.fail->status, directive.fail->code, directive.fail->message);
  }

  const std::vector<std::string> terms = keyTerms(call.question);
  if (!terms.empty()) {
    tell(progress, {{"kind", "knowledge"}, {"state", "running"}});
    const std::vector<KnowledgePassage> passages =
        retrievePassages(terms, profile.family, profile.jurisdiction, kPassageLimit);
    nlohmann::json found = nlohmann::json::array();
    for (const KnowledgePassage& passage : passages) {
      const std::string label = "S" + std::to_string(call.passages.size() + 1);
      call.passages.push_back({label, passage});
      found.push_back({{"label", label}, {"title", passage.title}});
    }
    tell(progress, {{"kind", "knowledge"}, {"state", "done"}, {"found", found}});
  }

  // One search before the model call, as the own-key orchestrator makes when the need is plain.
  nlohmann::json searches = nlohmann::json::array();
  nlohmann::json searchNote;
  if (search && wantsFreshInformation(call.question, call.intent, call.passages.size())) {
    const std::string query = firstQuery(call.question, profile, call.packTitle);
    if (query.size() > 2) {
      tell(progress, {{"kind", "search"}, {"state", "running"}, {"queries", {query}}});
      try {
        const std::vector<SearchResult> results = search({query});
        searches.push_back(query);
        nlohmann::json added = nlohmann::json::array();
        for (const SearchResult& result : results) {
          const bool known = std::any_of(
              call.passages.begin(), call.passages.end(),
              [&result](const LabelledPassage& entry) { return entry.passage.url == result.url; });
          if (known) continue;
          const std::string label = "S" + std::to_string(call.passages.size() + 1);
          KnowledgePassage web;
          web.title = result.title;
          web.url = result.url;
          web.body = result.title + "\n" + result.snippet;
          web.kind = "web";
          web.family = profile.family;
          call.passages.push_back({label, web});
          added.push_back({{"label", label}, {"title", result.title}, {"url", result.url}});
        }
        tell(progress,
             {{"kind", "search"}, {"state", "done"}, {"queries", {query}}, {"results", added}});
      } catch (const ApiError& e) {
        searchNote = e.code() == "search_unavailable" ? std::string(e.what()) : searchFailedNote();
        tell(progress, {{"kind", "search"}, {"state", "failed"}, {"note", searchNote}});
      } catch (const std::exception&) {
        searchNote = searchFailedNote();
        tell(progress, {{"kind", "search"}, {"state", "failed"}, {"note", searchNote}});
      }
    }
  }

  BriefFacts facts;
  facts.family = profile.family;
  facts.jurisdiction = profile.jurisdiction;
  facts.occupationId = profile.occupationId;
  facts.occupationText = profile.occupationText;
  facts.region = profile.region;
  facts.intent = call.intent;
  facts.commands = request.commands;
  facts.today = todayLine(static_cast<long long>(std::time(nullptr)));
  call.system = personaText(request.globalMemory.value_or(false)) + "\n\n" + composeBrief(facts);

  if (directive.stall) controls.waitWhileStalled(directive, stopping);
  if (stopping.load()) {
    return refused(503, "service_stopping", "The service is stopping. Try again in a moment.");
  }

  tell(progress, {{"kind", "model"}, {"state", "running"}, {"call", 1}, {"purpose", "answer"}});
  ModelReply reply;
  try {
    reply = model.answer(call, [&progress](const std::string& piece) {
      tell(progress, {{"kind", "delta"}, {"call", 1}, {"text", piece}});
    });
  } catch (const ApiError& e) {
    return refused(e.status(), e.code(), e.what());
  }
  tell(progress, {{"kind", "model"}, {"state", "done"}, {"call", 1}, {"asksToSearch", false}});

  if (tessaline::base::trimmed(reply.text).empty()) {
    // Nothing was delivered, so nothing is charged.
    return refused(502, "empty_answer", "The AI model returned no answer. Try again in a moment.");
  }

  std::set<std::string> labels;
  for (const LabelledPassage& entry : call.passages) labels.insert(entry.label);
  std::set<std::string> cited;
  const nlohmann::json citations = citationReport(reply.text, labels, cited);
  tell(progress, {{"kind", "citations"},
                  {"verified", citations["verified"]},
                  {"unverified", citations["unverified"]}});

  nlohmann::json sources = nlohmann::json::array();
  for (const LabelledPassage& entry : call.passages) {
    sources.push_back(sourceOf(entry, cited.count(entry.label) != 0));
  }
  CompletionOutcome outcome;
  outcome.costMicros = reply.costMicros;
  outcome.result = nlohmann::json{
      {"text", reply.text},
      {"model", reply.model},
      {"modelLabel", reply.modelLabel},
      {"costMicros", reply.costMicros},
      {"expertise",
       {{"intent", call.intent},
        {"packTitle", call.packTitle},
        {"workflowId", nullptr},
        {"sources", sources},
        {"citations", citations},
        {"searches", searches},
        {"searchNote", searchNote},
        {"modelCalls", 1}}},
  };
  return outcome;
}

}  // namespace standin
