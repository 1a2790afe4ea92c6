#pragma once
// One managed answer from request to result: profile, sources, model calls and charges.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "answer/answer_model.hpp"
#include "answer/completion_request.hpp"
#include "answer/test_controls.hpp"

namespace standin {

// Whose expertise an answer is written with: the account's family and place.
struct AnswerProfile {
  std::string family = "general";
  std::optional<std::string> jurisdiction;
};

// How one answer ended: the `CompletionResult`, or a refusal with its status.
struct CompletionOutcome {
  std::optional<nlohmann::json> result;
  int status = 200;
  nlohmann::json error;  // {"code", "message"} when refused
  long long costMicros = 0;
};

// Receives each `ProgressEvent` as it happens.
using ProgressSink = std::function<void(const nlohmann::json&)>;

// Makes one managed answer the way the expertise orchestration does: plan, knowledge, one
// model call (this service has no web search), citation check. Progress goes to `progress`;
// a failing sink never costs the answer.
CompletionOutcome runCompletion(const CompletionRequest& request, const AnswerProfile& profile,
                                AnswerModel& model, const CompletionDirective& directive,
                                TestControls& controls, const std::atomic<bool>& stopping,
                                const ProgressSink& progress);

}  // namespace standin
