#include "recogniser/wordpiece.hpp"

#include <fstream>

namespace engine::recogniser {
namespace {

// Words longer than this are [UNK], as the reference tokeniser does.
constexpr std::size_t kMaxWordChars = 100;

struct Range {
  char32_t low;
  char32_t high;
};

bool inRanges(char32_t c, const Range* ranges, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (c >= ranges[i].low && c <= ranges[i].high) return true;
  return false;
}

// Unicode punctuation (general category P) in the scripts the product reads, and all ASCII
// symbols, which the reference tokeniser also splits on.
bool isPunctuation(char32_t c) {
  if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
      (c >= 123 && c <= 126))
    return true;
  if (c < 0xA1) return false;
  static constexpr Range ranges[] = {
      {0xA1, 0xA1},     {0xA7, 0xA7},     {0xAB, 0xAB},     {0xB6, 0xB7},     {0xBB, 0xBB},
      {0xBF, 0xBF},     {0x37E, 0x37E},   {0x387, 0x387},   {0x55A, 0x55F},   {0x589, 0x58A},
      {0x5BE, 0x5BE},   {0x5C0, 0x5C0},   {0x5C3, 0x5C3},   {0x5C6, 0x5C6},   {0x5F3, 0x5F4},
      {0x609, 0x60A},   {0x60C, 0x60D},   {0x61B, 0x61B},   {0x61D, 0x61F},   {0x66A, 0x66D},
      {0x6D4, 0x6D4},   {0x964, 0x965},   {0x970, 0x970},   {0x2010, 0x2027}, {0x2030, 0x2043},
      {0x2045, 0x2051}, {0x2053, 0x205E}, {0x207D, 0x207E}, {0x208D, 0x208E}, {0x2308, 0x230B},
      {0x2329, 0x232A}, {0x2768, 0x2775}, {0x27C5, 0x27C6}, {0x27E6, 0x27EF}, {0x2983, 0x2998},
      {0x29D8, 0x29DB}, {0x29FC, 0x29FD}, {0x2E00, 0x2E2E}, {0x2E30, 0x2E4F}, {0x3001, 0x3003},
      {0x3008, 0x3011}, {0x3014, 0x301F}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x30A0, 0x30A0},
      {0x30FB, 0x30FB}, {0xFE10, 0xFE19}, {0xFE30, 0xFE52}, {0xFE54, 0xFE61}, {0xFE63, 0xFE63},
      {0xFE68, 0xFE68}, {0xFE6A, 0xFE6B}, {0xFF01, 0xFF03}, {0xFF05, 0xFF0A}, {0xFF0C, 0xFF0F},
      {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF20}, {0xFF3B, 0xFF3D}, {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF5B},
      {0xFF5D, 0xFF5D}, {0xFF5F, 0xFF65}};
  return inRanges(c, ranges, sizeof ranges / sizeof ranges[0]);
}

bool isWhiteSpace(char32_t c) {
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
  static constexpr Range ranges[] = {{0xA0, 0xA0},     {0x1680, 0x1680}, {0x2000, 0x200A},
                                     {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};
  return c >= 0xA0 && inRanges(c, ranges, sizeof ranges / sizeof ranges[0]);
}

// Control and format characters, which the reference tokeniser drops (after white space is
// taken out), with NUL and the replacement character.
bool isDropped(char32_t c) {
  if (c == 0 || c == 0xFFFD) return true;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  static constexpr Range ranges[] = {{0xAD, 0xAD},     {0x600, 0x605},   {0x61C, 0x61C},
                                     {0x6DD, 0x6DD},   {0x70F, 0x70F},   {0x180E, 0x180E},
                                     {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064},
                                     {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}};
  return c >= 0xAD && inRanges(c, ranges, sizeof ranges / sizeof ranges[0]);
}

bool isIdeograph(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x20000 && c <= 0x2A6DF) || (c >= 0x2A700 && c <= 0x2CEAF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// One code point of valid UTF-8 at `pos`; advances `pos`.
char32_t decode(std::string_view s, std::size_t& pos) {
  const auto b = static_cast<unsigned char>(s[pos]);
  std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (pos + n > s.size()) n = s.size() - pos;
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (std::size_t i = 1; i < n; ++i)
    c = (c << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3Fu);
  pos += n;
  return c;
}

}  // namespace

WordPiece WordPiece::open(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TokeniserError("The model's vocabulary (vocab.txt) could not be opened.");
  WordPiece wp;
  std::string line;
  std::int32_t id = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    wp.vocab_.emplace(line, id);  // a repeated piece keeps its first id
    ++id;
  }
  const auto find = [&](const char* piece) {
    const auto it = wp.vocab_.find(piece);
    if (it == wp.vocab_.end())
      throw TokeniserError(std::string("The model's vocabulary lacks ") + piece + ".");
    return it->second;
  };
  wp.unk_ = find("[UNK]");
  wp.cls_ = find("[CLS]");
  wp.sep_ = find("[SEP]");
  return wp;
}

std::vector<Token> WordPiece::tokenise(std::string_view text) const {
  std::vector<Token> out;
  // Code points of the current word with their byte ranges.
  struct Char {
    std::uint32_t start;
    std::uint32_t end;
  };
  std::vector<Char> word;
  std::string piece;
  std::uint32_t wordIndex = 0;
  const auto flush = [&] {
    if (word.empty()) return;
    const std::size_t first = out.size();
    bool known = word.size() <= kMaxWordChars;
    std::size_t at = 0;
    while (known && at < word.size()) {
      std::size_t endChar = word.size();
      std::int32_t found = -1;
      while (endChar > at) {
        // Char by char: a dropped character inside the word is not part of its pieces.
        piece.assign(at > 0 ? "##" : "");
        for (std::size_t k = at; k < endChar; ++k)
          piece.append(text.substr(word[k].start, word[k].end - word[k].start));
        const auto it = vocab_.find(piece);
        if (it != vocab_.end()) {
          found = it->second;
          break;
        }
        --endChar;
      }
      if (found < 0) {
        known = false;
        break;
      }
      out.push_back(Token{found, word[at].start, word[endChar - 1].end, wordIndex, at == 0});
      at = endChar;
    }
    if (!known) {
      out.resize(first);
      out.push_back(Token{unk_, word.front().start, word.back().end, wordIndex, true});
    }
    ++wordIndex;
    word.clear();
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto start = static_cast<std::uint32_t>(pos);
    const char32_t c = decode(text, pos);
    const auto end = static_cast<std::uint32_t>(pos);
    if (isWhiteSpace(c)) {
      flush();
    } else if (isDropped(c)) {
      continue;
    } else if (isPunctuation(c) || isIdeograph(c)) {
      flush();
      word.push_back(Char{start, end});
      flush();
    } else {
      word.push_back(Char{start, end});
    }
  }
  flush();
  return out;
}

}  // namespace engine::recogniser
