// Rich Text Format: the visible text of the document, with its code page and Unicode escapes
// decoded, and font tables, pictures, field codes and metadata left out.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/text_decoding.hpp"

namespace engine::documents {

namespace {

// Each open brace adds a Group, so a file of nothing but braces would otherwise grow the stack
// with its length. The base group counts as one, so 999 nested braces are accepted and the next
// one throws.
constexpr std::size_t kMaxGroupDepth = 1000;

// Compared whole and case-sensitively with the control word. "fldinst" drops a field's code, while
// the field's result is not listed and so stays in the text.
constexpr std::string_view kSkippedDestinations[] = {"fonttbl",
                                                     "colortbl",
                                                     "stylesheet",
                                                     "info",
                                                     "pict",
                                                     "object",
                                                     "objdata",
                                                     "themedata",
                                                     "colorschememapping",
                                                     "datastore",
                                                     "latentstyles",
                                                     "listtable",
                                                     "listoverridetable",
                                                     "rsidtbl",
                                                     "generator",
                                                     "xmlnstbl",
                                                     "fldinst",
                                                     "bkmkstart",
                                                     "bkmkend",
                                                     "filetbl",
                                                     "revtbl",
                                                     "pgdsctbl",
                                                     "mmathPr",
                                                     "nonshppict",
                                                     "shpinst",
                                                     "template",
                                                     "userprops",
                                                     "xmlopen",
                                                     "wgrffmtfilter",
                                                     "fchars",
                                                     "lchars",
                                                     "pn",
                                                     "pntext",
                                                     "listtext",
                                                     "docvar"};

bool skippedDestination(std::string_view word) {
  for (const auto d : kSkippedDestinations) {
    if (d == word) return true;
  }
  return false;
}

// Settings that last until the closing brace. An opening brace copies the enclosing group's
// values, and the closing brace discards the copy, which restores them.
struct Group {
  bool skip = false;
  int ucSkip = 1;
};

// Reads the input once, with pos_ as the shared cursor. Plain characters and hex escapes gather in
// bytes_, while everything else goes to out_ through emit or emitCodePoint. Those two call
// flushBytes first, because text would come out in the wrong order if out_ grew while bytes were
// still waiting.
class RtfParser {
 public:
  explicit RtfParser(std::string_view in) : in_(in) {}

  std::string run() {
    // A base group outside all braces keeps stack_.back() valid everywhere. The size check on '}'
    // protects it from surplus closing braces.
    stack_.push_back(Group{});
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        flushBytes();
        ++pos_;
        if (stack_.size() >= kMaxGroupDepth) throw ReadingFailure(kDamaged);
        stack_.push_back(stack_.back());
        continue;
      }
      if (c == '}') {
        flushBytes();
        ++pos_;
        if (stack_.size() > 1) stack_.pop_back();
        pendingSkip_ = 0;
        continue;
      }
      if (c == '\\') {
        controlSymbol();
        continue;
      }
      ++pos_;
      // Raw line breaks only wrap the RTF source. They are neither text nor counted as fallback
      // characters; breaks in the document come from control words such as \par.
      if (c == '\r' || c == '\n') continue;
      if (pendingSkip_ > 0) {
        --pendingSkip_;
        continue;
      }
      if (!skipping()) bytes_.push_back(c);
    }
    flushBytes();
    return out_;
  }

 private:
  static constexpr const char* kDamaged = "This RTF document is damaged and could not be opened.";

  bool skipping() const { return stack_.back().skip; }

  void emit(std::string_view s) {
    flushBytes();
    if (!skipping()) out_ += s;
  }

  void emitCodePoint(std::uint32_t cp) {
    flushBytes();
    if (!skipping()) tessaline::base::appendUtf8(out_, cp);
  }

  // Bytes of the document's code page are collected and decoded together, so multi-byte
  // code pages decode whole characters.
  void flushBytes() {
    if (bytes_.empty()) return;
    // Code page 0 is read as Windows-1252, which is also the starting value of codePage_.
    if (codePage_ == 1252 || codePage_ == 0) {
      for (const char b : bytes_)
        tessaline::base::appendUtf8(out_, windows1252ToCodePoint(static_cast<unsigned char>(b)));
    } else if (codePage_ == 65001) {
      out_ += tessaline::base::repairUtf8(bytes_);
    } else {
      // Code page 932, for example, is requested as "CP932". If no converter can be opened, the
      // bytes are read as Windows-1252 so the text is not lost.
      const auto decoded = decodeWithCharset(bytes_, "CP" + std::to_string(codePage_));
      if (decoded) {
        out_ += *decoded;
      } else {
        for (const char b : bytes_) {
          tessaline::base::appendUtf8(out_, windows1252ToCodePoint(static_cast<unsigned char>(b)));
        }
      }
    }
    bytes_.clear();
  }

  // Handles one escape with the cursor on its backslash: a hex byte, a single-character symbol, or
  // a control word with an optional number, which it hands to word_.
  void controlSymbol() {
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      if (c == '\'') {
        if (pos_ + 2 > in_.size()) return;
        const std::string hex(in_.substr(pos_, 2));
        pos_ += 2;
        char* end = nullptr;
        const long v = std::strtol(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 2) return;
        if (pendingSkip_ > 0) {
          --pendingSkip_;
          return;
        }
        // The byte is stored undecoded because it may be half of a multi-byte character whose
        // other half is in the next escape.
        if (!skipping()) bytes_.push_back(static_cast<char>(v));
        return;
      }
      if (pendingSkip_ > 0) {
        --pendingSkip_;
        return;
      }
      switch (c) {
        case '\\':
        case '{':
        case '}':
          emit(std::string_view(&c, 1));
          break;
        case '~':
          emitCodePoint(0xA0);
          break;
        case '_':
          emit("-");
          break;
        case '*':
          // An optional destination this reader does not know: leave it out.
          stack_.back().skip = true;
          break;
        case '\n':
        case '\r':
          emit("\n");
          break;
        default:
          break;  // \- optional hyphen, \| and others carry no text
      }
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) &&
           pos_ - start < 32) {
      ++pos_;
    }
    const std::string word(in_.substr(start, pos_ - start));
    bool hasParam = false;
    long param = 0;
    const std::size_t numStart = pos_;
    if (pos_ < in_.size() &&
        (in_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(in_[pos_])))) {
      ++pos_;
      // Sign and digits together stop at 11 characters, enough for -2147483648, which also keeps
      // strtol within range.
      while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_])) &&
             pos_ - numStart < 11) {
        ++pos_;
      }
      const std::string num(in_.substr(numStart, pos_ - numStart));
      param = std::strtol(num.c_str(), nullptr, 10);
      hasParam = num != "-";
    }
    // One space after a control word is its delimiter and not text; a second space would be kept.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    word_(word, hasParam, param);
  }

  // Acts on one control word, and the order of the checks matters. \bin comes first because its
  // data may contain braces and backslashes that must not be parsed, and fallback skipping comes
  // before any word that could write text or change state.
  void word_(const std::string& w, bool hasParam, long param) {
    if (w == "bin") {
      // Raw binary data: skip it without looking.
      flushBytes();
      const long n = hasParam && param > 0 ? param : 0;
      // Clamped to the input's end, so an overstated length cannot move the cursor past it.
      pos_ = std::min(in_.size(), pos_ + static_cast<std::size_t>(n));
      return;
    }
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (w == "u" && hasParam) {
      long v = param;
      if (v < 0) v += 65536;
      flushBytes();
      const auto cp = static_cast<std::uint32_t>(v);
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        highSurrogate_ = cp;
      } else if (cp >= 0xDC00 && cp <= 0xDFFF && highSurrogate_ != 0) {
        emitCodePoint(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00));
        highSurrogate_ = 0;
      } else {
        emitCodePoint(cp);
      }
      // Set after a held surrogate too, since each half of a pair brings its own fallback
      // characters.
      pendingSkip_ = stack_.back().ucSkip;
      return;
    }
    if (w == "uc" && hasParam) {
      stack_.back().ucSkip = static_cast<int>(std::max(0L, std::min(param, 8L)));
      return;
    }
    if (w == "ansicpg" && hasParam) {
      // Bytes gathered so far belong to the old code page and must be decoded before it changes.
      flushBytes();
      codePage_ = static_cast<int>(param);
      return;
    }
    if (skippedDestination(w)) {
      stack_.back().skip = true;
      return;
    }
    if (w == "row" || w == "nestrow") {
      // Every cell ends with \cell, the last one included; the row needs no separator after it.
      flushBytes();
      // Cells "a" and "b" leave "a | b | " in the output; cutting the last three characters gives
      // "a | b" before the line break.
      if (!skipping() && out_.size() >= 3 && out_.compare(out_.size() - 3, 3, " | ") == 0) {
        out_.resize(out_.size() - 3);
      }
      emit("\n");
    } else if (w == "par" || w == "line" || w == "sect" || w == "page") {
      emit("\n");
    } else if (w == "tab") {
      emit("\t");
    } else if (w == "cell" || w == "nestcell") {
      emit(" | ");
    } else if (w == "emdash") {
      emitCodePoint(0x2014);
    } else if (w == "endash") {
      emitCodePoint(0x2013);
    } else if (w == "bullet") {
      emitCodePoint(0x2022);
    } else if (w == "lquote") {
      emitCodePoint(0x2018);
    } else if (w == "rquote") {
      emitCodePoint(0x2019);
    } else if (w == "ldblquote") {
      emitCodePoint(0x201C);
    } else if (w == "rdblquote") {
      emitCodePoint(0x201D);
    } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
      emit(" ");
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<Group> stack_;
  std::string out_;
  std::string bytes_;
  int codePage_ = 1252;
  int pendingSkip_ = 0;
  // Zero means no high surrogate is waiting.
  std::uint32_t highSurrogate_ = 0;
};

}  // namespace

ExtractedText readRtf(const std::string& bytes) {
  // rfind with position 0 tests only the start of the string, so this is a prefix check that does
  // not search the whole file.
  if (bytes.rfind("{\\rtf", 0) != 0) {
    throw ReadingFailure("This RTF document is damaged and could not be opened.");
  }
  ExtractedText out;
  out.format = "rtf";
  out.text = RtfParser(bytes).run();
  return out;
}

}  // namespace engine::documents
