#pragma once
// Reading the question out of a sanitised request, and its key words and intent.

#include <string>
#include <vector>

namespace standin {

// The question of a sanitised request: the text after the last "# CURRENT TASK" heading, or
// the whole text without one; trimmed.
std::string extractQuestion(const std::string& payload);

// The text with fill-in fields ("[[FIELD]]") and hidden-value labels ("[PERSON_001]") replaced
// by spaces, whitespace collapsed and trimmed.
std::string withoutLabels(const std::string& text);

// The question's key words in order, lower-case, without stop words and repeats; numbers such
// as section numbers are kept however short.
std::vector<std::string> keyTerms(const std::string& text, std::size_t limit = 24);

// The intent of a question by the fixed rules: draft, review, calculate, research, explain,
// or general.
std::string routeIntent(const std::string& question);

}  // namespace standin
