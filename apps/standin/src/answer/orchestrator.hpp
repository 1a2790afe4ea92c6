#pragma once
// One managed answer from request to result: profile, sources, model calls and charges.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "answer/answer_model.hpp"
#include "answer/completion_request.hpp"
#include "answer/test_controls.hpp"
#include "search/search_service.hpp"

namespace standin {

// Whose expertise an answer is written with: the account's family, place and own words.
struct AnswerProfile {
  std::string family = "general";
  std::optional<std::string> jurisdiction;
  std::optional<std::string> occupationId;
  std::optional<std::string> occupationText;
  std::optional<std::string> region;
};

// Web search for one answer: the results for the queries, already limited to the allowlist of
// the answer's field and place. Throws ApiError "search_unavailable" when searching is not
// possible; empty when this service has no search at all.
using SearchPort = std::function<std::vector<SearchResult>(const std::vector<std::string>&)>;

// How one answer ended: the `CompletionResult`, or a refusal with its status.
struct CompletionOutcome {
  std::optional<nlohmann::json> result;
  int status = 200;
  nlohmann::json error;  // {"code", "message"} when refused
  long long costMicros = 0;
};

// Receives each `ProgressEvent` as it happens.
using ProgressSink = std::function<void(const nlohmann::json&)>;

// Makes one managed answer the way the expertise orchestration does: plan, knowledge, one web
// search first when the question plainly needs something recent (or a drafting or research
// question found little), one model call briefed with the persona and brief an own-key answer
// gets, citation check. Progress goes to `progress`; a failing sink never costs the answer,
// and a failed search never fails it either.
CompletionOutcome runCompletion(const CompletionRequest& request, const AnswerProfile& profile,
                                AnswerModel& model, const CompletionDirective& directive,
                                TestControls& controls, const std::atomic<bool>& stopping,
                                const ProgressSink& progress, const SearchPort& search = nullptr);

}  // namespace standin
