#include "answer/orchestrator.hpp"

#include <regex>
#include <set>

#include "answer/offline_answerer.hpp"
#include "base/trim.hpp"
#include "catalogue/expertise_catalogue.hpp"
#include "http/api_error.hpp"
#include "knowledge/question_text.hpp"

namespace standin {

namespace {

constexpr std::size_t kPassageLimit = 6;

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
  return {{"label", entry.label},
          {"title", passage.title},
          {"url", passage.url ? nlohmann::json(*passage.url) : nlohmann::json()},
          {"citation", passage.citation ? nlohmann::json(*passage.citation) : nlohmann::json()},
          {"origin", passage.kind == "editorial" ? "editorial" : "knowledge"},
          {"cited", cited}};
}

// A test's scripted answer, made and charged as the offline answerer's would be.
ModelReply scriptedReply(const std::string& text, const CompletionRequest& request) {
  return {text, OfflineAnswerer::kModelId, OfflineAnswerer::kModelLabel,
          estimateCostMicros(estimateTokens(request.payload()), estimateTokens(text))};
}

}  // namespace

CompletionOutcome runCompletion(const CompletionRequest& request, const AnswerProfile& profile,
                                AnswerModel& model, const CompletionDirective& directive,
                                TestControls& controls, const std::atomic<bool>& stopping,
                                const ProgressSink& progress) {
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

  if (directive.stall) controls.waitWhileStalled(directive, stopping);
  if (stopping.load()) {
    return refused(503, "service_stopping", "The service is stopping. Try again in a moment.");
  }

  tell(progress, {{"kind", "model"}, {"state", "running"}, {"call", 1}, {"purpose", "answer"}});
  ModelReply reply;
  try {
    auto delta = [&progress](const std::string& piece) {
      tell(progress, {{"kind", "delta"}, {"call", 1}, {"text", piece}});
    };
    if (directive.answer) {
      reply = scriptedReply(*directive.answer, request);
      delta(reply.text);
    } else {
      reply = model.answer(call, delta);
    }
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
        {"searches", nlohmann::json::array()},
        {"searchNote", nullptr},
        {"modelCalls", 1}}},
  };
  return outcome;
}

}  // namespace standin
