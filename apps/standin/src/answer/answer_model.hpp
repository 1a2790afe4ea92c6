#pragma once
// The answering model's interface: the passages and messages of one call, and its reply.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "answer/completion_request.hpp"
#include "knowledge/corpus.hpp"

namespace standin {

// A knowledge passage or web result (kind "web") as the model is given it, under the label the
// answer cites it by.
struct LabelledPassage {
  std::string label;  // "S1", "S2", …
  KnowledgePassage passage;
};

// One call of the answering model.
struct ModelCall {
  const CompletionRequest* request = nullptr;
  // The persona, two line breaks, then the brief: what an own-key answer sends as its system text.
  std::string system;
  std::string question;
  std::string packTitle;
  std::string intent;
  std::vector<LabelledPassage> passages;
};

struct ModelReply {
  std::string text;
  std::string model;
  std::string modelLabel;
  long long costMicros = 0;
  // False when no language model wrote the text (the offline answerer quotes what it was sent):
  // such an answer saves its reader no writing, and the result says so.
  bool writtenByModel = true;
};

// The model behind managed answers. `onDelta` receives the text as it is written. Failures
// are thrown as ApiError with the status and code the client should see.
class AnswerModel {
 public:
  virtual ~AnswerModel() = default;
  virtual ModelReply answer(const ModelCall& call,
                            const std::function<void(const std::string&)>& onDelta) = 0;
};

// What an answer costs, in micros of US dollars, from the sizes of what was read and written
// (about four characters to a token; 0.15 dollars a million tokens in and 0.60 out). Never
// less than one micro, so every answer shows in the usage.
long long estimateCostMicros(long long inputTokens, long long outputTokens);
long long estimateTokens(const std::string& text);

}  // namespace standin
