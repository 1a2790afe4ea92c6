#pragma once
// The tokeniser of BERT-family models with a cased WordPiece vocabulary (vocab.txt): text is
// cleaned (control characters dropped, white space of any kind a separator), split into words
// on white space, around punctuation and around each CJK ideograph, and each word is cut into
// the longest pieces the vocabulary knows ("##" marks a piece inside a word); a word no pieces
// cover becomes [UNK]. Case and accents are kept, as the cased models were trained.
//
// Every token carries the byte range of the text it came from, and the index of its word, so
// labels given to tokens map back onto the text. An open tokeniser is immutable: any thread.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::recogniser {

struct TokeniserError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Token {
  std::int32_t id = 0;
  std::uint32_t start = 0;  // byte range in the text
  std::uint32_t end = 0;
  std::uint32_t word = 0;  // index of the word the token belongs to
  bool firstOfWord = false;
};

class WordPiece {
 public:
  // Reads vocab.txt (one piece a line; the line number is its id). Throws TokeniserError when
  // the file is missing or lacks [UNK], [CLS] or [SEP].
  static WordPiece open(const std::string& path);

  // The tokens of `text` (valid UTF-8, at most 4 GiB), in order, without [CLS] and [SEP].
  std::vector<Token> tokenise(std::string_view text) const;

  std::int32_t unknownId() const { return unk_; }
  std::int32_t classId() const { return cls_; }
  std::int32_t separatorId() const { return sep_; }
  std::size_t size() const { return vocab_.size(); }

 private:
  std::unordered_map<std::string, std::int32_t> vocab_;
  std::int32_t unk_ = -1;
  std::int32_t cls_ = -1;
  std::int32_t sep_ = -1;
};

}  // namespace engine::recogniser
