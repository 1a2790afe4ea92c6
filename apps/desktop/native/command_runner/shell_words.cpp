/*
 * Splits shell text into simple commands in one forward pass, with a single position shared by all
 * the reading methods. The main loop handles separators and redirections itself and hands
 * everything else to the word reader; words, assignments and redirections gather in the current
 * command until a separator moves it into the script. Here-document bodies wait in a queue until
 * their line ends, because the rest of that line is still command text. Substitutions are
 * collected as text and not read further here, so a caller must pass each one to readShell in
 * turn.
 */
#include "command_runner/shell_words.hpp"

#include <array>
#include <optional>

namespace tessaline {

namespace {

// Plain ASCII comparisons, so the answer does not change with the locale.
bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9');
}
bool isDigits(std::string_view s) {
  // An empty text is no number: otherwise an empty word before a redirection would pass for a
  // descriptor.
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
// Characters that end a word when unquoted.
bool isMeta(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '|' || c == '&' || c == ';' || c == '<' ||
         c == '>' || c == '(' || c == ')';
}

// Words that start or continue a compound command: what follows is not followed as a plain
// command line.
constexpr std::array kControlWords = {
    "if",   "then", "elif",   "else",     "fi",     "for",     "while", "until",  "do", "done",
    "case", "esac", "select", "function", "repeat", "foreach", "end",   "coproc", "[[", "]]"};
// Harmless prefixes that leave the command after them as it is.
constexpr std::array kPlainPrefixes = {"{", "}", "!"};

// Only Pipe hands input and program names to the next command. Line feeds, `;`, `&`, `&&`, `||`
// and parentheses all end a command as Sequence, since whether the next one really runs is not
// judged here.
enum class Op { None, Sequence, Pipe };

// Good for one read(), which moves the script out. readHereDocuments also makes a short-lived
// Reader for each expanded body line and calls readDoubleQuoted on it directly, without read().
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  ShellScript read() {
    // Bytes are taken as unsigned: as signed chars, the bytes of non-ASCII UTF-8 would be negative
    // and count as control characters.
    for (unsigned char c : text_) {
      if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) script_.unusual = true;
    }
    while (true) {
      skipBlanks();
      if (at_ >= text_.size()) break;
      const char c = text_[at_];
      // Stops on the line feed and not past it, so the next turn still ends the command and reads
      // any here-documents waiting for that line.
      if (c == '#' && wordStartsHere()) {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        continue;
      }
      // The position must be past the line feed before the bodies are read, and they must be read
      // before the loop goes on, or their lines would be taken for commands.
      if (c == '\n') {
        ++at_;
        finish(Op::Sequence);
        readHereDocuments();
        continue;
      }
      if (c == ';') {
        ++at_;
        if (at_ < text_.size() && (text_[at_] == ';' || text_[at_] == '&' || text_[at_] == '|')) {
          ++at_;
          script_.unusual = true;  // the end of a case branch
        }
        finish(Op::Sequence);
        continue;
      }
      if (c == '|') {
        ++at_;
        // `||` has to be told apart first: it joins two separate commands, while `|` and `|&` feed
        // one into the other.
        if (at_ < text_.size() && text_[at_] == '|') {
          ++at_;
          finish(Op::Sequence);
        } else {
          if (at_ < text_.size() && text_[at_] == '&') ++at_;
          finish(Op::Pipe);
        }
        continue;
      }
      if (c == '&') {
        // `&>>` is tested before `&>`; the other way round, the second `>` would be left at the
        // start of the target.
        if (startsWith("&>>")) {
          at_ += 3;
          redirect("&>>");
          continue;
        }
        if (startsWith("&>")) {
          at_ += 2;
          redirect("&>");
          continue;
        }
        ++at_;
        // Takes the second character of `&&`, `&|` and `&!`, so that it is not read as a pipe or
        // as the first word of the next command.
        if (at_ < text_.size() && (text_[at_] == '&' || text_[at_] == '|' || text_[at_] == '!')) {
          ++at_;
        }
        finish(Op::Sequence);
        continue;
      }
      if (c == '(' || c == ')') {
        // A subshell, a group of a case pattern, an arithmetic command: its commands are still
        // read one by one.
        ++at_;
        // The position is already past the "(", so this catches `((` as well as a parenthesis
        // after a name, as in the function definition `f() { … }`.
        if (c == '(' && (!current_.words.empty() || startsWith("("))) script_.unusual = true;
        finish(Op::Sequence);
        continue;
      }
      if ((c == '<' || c == '>') && !(at_ + 1 < text_.size() && text_[at_ + 1] == '(')) {
        readRedirect();
        continue;
      }
      ShellWord word = readWord();
      // A descriptor number right before a redirection belongs to it ("2>", "1>>").
      if (at_ < text_.size() && (text_[at_] == '<' || text_[at_] == '>') &&
          !(at_ + 1 < text_.size() && text_[at_ + 1] == '(') && !word.quoted &&
          isDigits(word.text)) {
        // The number is dropped: `2>&1` becomes the operator `>&` with target `1`. In `echo 2 >f`
        // the blank ends the word first, so 2 stays an argument.
        readRedirect();
        continue;
      }
      addWord(std::move(word));
    }
    // The last command usually has no separator after it, so the end of the text ends it.
    finish(Op::Sequence);
    if (!pendingDocuments_.empty()) script_.complete = false;
    return std::move(script_);
  }

 private:
  // One `<<` whose body has not been reached yet. A line may open several, as in `cat <<A <<B`,
  // and their bodies follow in that order.
  struct PendingDocument {
    std::string delimiter;
    bool literal;    // the delimiter was quoted: the body is not expanded
    bool stripTabs;  // <<-
  };

  // The position may equal the text's size but not pass it, as substr throws beyond the end.
  bool startsWith(std::string_view s) const { return text_.substr(at_).starts_with(s); }
  bool wordStartsHere() const {
    return at_ == 0 || text_[at_ - 1] == ' ' || text_[at_ - 1] == '\t' || text_[at_ - 1] == '\n' ||
           text_[at_ - 1] == ';' || text_[at_ - 1] == '&' || text_[at_ - 1] == '|';
  }
  // A backslash before a line feed continues the line and counts as blank; a bare line feed does
  // not, because it ends the command.
  void skipBlanks() {
    while (at_ < text_.size()) {
      if (text_[at_] == ' ' || text_[at_] == '\t') {
        ++at_;
      } else if (text_[at_] == '\\' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') {
        at_ += 2;
      } else {
        break;
      }
    }
  }

  // Control words, plain prefixes and assignments matter only before the program's name, and only
  // unquoted. Control words and prefixes are dropped while the list of words stays empty, so the
  // word after them is tested the same way: `! rm x` is recorded as `rm x`, and `if grep x` as
  // `grep x` with the script marked unusual.
  void addWord(ShellWord word) {
    if (current_.words.empty() && !word.quoted) {
      for (const char* control : kControlWords) {
        if (word.text == control) {
          script_.unusual = true;
          return;
        }
      }
      for (const char* prefix : kPlainPrefixes) {
        if (word.text == prefix) return;
      }
      if (isAssignment(word.text)) {
        current_.assignments.push_back(std::move(word));
        return;
      }
    }
    current_.words.push_back(std::move(word));
  }

  // Accepts a name, an optional subscript, an optional `+`, then `=`. `list[2]+=x` passes: the
  // name ends at `[`, the search skips to after `]`, then `+` and `=` follow. `a+b=c` fails, as
  // `b` stands where `=` is needed.
  static bool isAssignment(const std::string& text) {
    if (text.empty() || !isNameStart(text[0])) return false;
    std::size_t i = 1;
    while (i < text.size() && isNameChar(text[i])) ++i;
    if (i < text.size() && text[i] == '[') {
      const std::size_t close = text.find(']', i);
      if (close == std::string::npos) return false;
      i = close + 1;
    }
    if (i < text.size() && text[i] == '+') ++i;
    return i < text.size() && text[i] == '=';
  }

  // Closes the current command and starts a fresh one. In `cat f | grep x | wc`, grep gets
  // upstream {cat} and wc gets {cat, grep}, both with Pipe as input.
  void finish(Op op) {
    const bool empty =
        current_.words.empty() && current_.assignments.empty() && current_.redirects.empty();
    std::vector<std::string> upstream;
    if (!empty) {
      if (op == Op::Pipe) {
        // Copied before the command is moved into the script, because its fields cannot be relied
        // on after the move.
        upstream = current_.upstream;
        if (!current_.words.empty()) upstream.push_back(current_.words.front().text);
      }
      script_.commands.push_back(std::move(current_));
    } else if (op == Op::Pipe) {
      // A stage with nothing in it adds no name but passes on those before it.
      upstream = current_.upstream;
    }
    current_ = SimpleCommand{};
    if (op == Op::Pipe) {
      current_.input = ShellInput::Pipe;
      current_.upstream = std::move(upstream);
    }
  }

  void readRedirect() {
    std::string op;
    auto take = [&](std::string_view s) {
      if (!startsWith(s)) return false;
      op = std::string(s);
      at_ += s.size();
      return true;
    };
    // Longer operators come before the ones they begin with: were `<` tried first, `<<EOF` would
    // never be seen as a here-document. The `||` chain stops at the first match.
    take("<<<") || take("<<-") || take("<<") || take("<>") || take("<&") || take("<") ||
        take(">>") || take(">&") || take(">|") || take(">!") || take(">");
    redirect(op);
  }

  void redirect(const std::string& op) {
    skipBlanks();
    ShellRedirect r{op, {}};
    // With no target, the redirection is not recorded and the separator is left for the main loop.
    // `<` and `>` are let through because a target can be a process substitution, as in `>
    // >(cmd)`.
    if (at_ >= text_.size() || (isMeta(text_[at_]) && text_[at_] != '<' && text_[at_] != '>')) {
      script_.complete = false;
      return;
    }
    r.target = readWord();
    if (op == "<<" || op == "<<-") {
      // Only the delimiter is known now. Any quoting of it, as in `<<'EOF'`, makes the body
      // literal, so no substitutions are looked for there.
      pendingDocuments_.push_back({r.target.text, r.target.quoted, op == "<<-"});
      current_.input = ShellInput::Text;
    } else if (op == "<<<") {
      current_.input = ShellInput::Text;
    } else if (op == "<" || op == "<>") {
      // Overwrites the Pipe that finish may have set, so `a | b < f` is recorded as reading a
      // file.
      current_.input = ShellInput::File;
    } else if (op == "<&" && !isDigits(r.target.text) && r.target.text != "-") {
      current_.input = ShellInput::File;
    }
    current_.redirects.push_back(std::move(r));
  }

  // The bodies of the here-documents opened on the line just ended.
  void readHereDocuments() {
    for (const PendingDocument& doc : pendingDocuments_) {
      bool closed = false;
      while (at_ < text_.size()) {
        std::size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(at_, end - at_);
        // Steps over the line feed, or stops at the end of the text, so a delimiter on a last line
        // without a line feed still closes the body.
        at_ = end < text_.size() ? end + 1 : end;
        if (doc.stripTabs) {
          while (!line.empty() && line.front() == '\t') line.remove_prefix(1);
        }
        if (line == doc.delimiter) {
          closed = true;
          break;
        }
        if (!doc.literal) {
          // An unquoted delimiter: the body is expanded like a double-quoted word.
          Reader body(line);
          ShellWord ignored;
          body.readDoubleQuoted(ignored, false);
          // The word itself is thrown away; what the line would run survives only through the
          // nested reader's script, so it is copied over here.
          for (auto& s : body.script_.substitutions) script_.substitutions.push_back(s);
          if (body.script_.unusual || ignored.obscure) script_.unusual = true;
        }
      }
      if (!closed) script_.complete = false;
    }
    // After this, whatever read() finds in the queue at the end belongs to a line that never
    // ended, and so has no body.
    pendingDocuments_.clear();
  }

  // Joins adjacent pieces until an unquoted separator: `a"b c"d` is the single word `ab cd`,
  // marked quoted.
  ShellWord readWord() {
    ShellWord word;
    const std::size_t start = at_;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\\') {
        if (at_ + 1 >= text_.size()) {
          ++at_;
          word.text.push_back('\\');
          continue;
        }
        // A continued line joins without marking the word quoted.
        if (text_[at_ + 1] == '\n') {
          at_ += 2;
          continue;
        }
        // `r\m` gives the text `rm` with quoted set, so a caller can compare the real name and
        // still see that it was written differently.
        word.quoted = true;
        word.text.push_back(text_[at_ + 1]);
        at_ += 2;
        continue;
      }
      if (c == '\'') {
        word.quoted = true;
        // Nothing is special between single quotes, backslashes included, so the next one closes.
        const std::size_t close = text_.find('\'', at_ + 1);
        if (close == std::string_view::npos) {
          script_.complete = false;
          word.text.append(text_.substr(at_ + 1));
          at_ = text_.size();
          break;
        }
        word.text.append(text_.substr(at_ + 1, close - at_ - 1));
        at_ = close + 1;
        continue;
      }
      if (c == '"') {
        word.quoted = true;
        ++at_;
        readDoubleQuoted(word, true);
        continue;
      }
      if (c == '`') {
        readBackticks(word);
        continue;
      }
      if (c == '$') {
        // Tested only here, as `$'` has no special meaning inside double quotes.
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
          readAnsiQuoted(word);
        } else {
          readDollar(word);
        }
        continue;
      }
      if ((c == '<' || c == '>') && at_ + 1 < text_.size() && text_[at_ + 1] == '(') {
        // Process substitution: its command runs, and the word is a path to its output.
        at_ += 1;
        readParenthesised(word);
        continue;
      }
      if (c == '(' && at_ > start) {
        // A glob qualifier or pattern group attached to the word; qualifiers can run code.
        const std::size_t open = at_;
        const std::size_t close = matching(at_, '(', ')');
        std::string_view inside = text_.substr(open + 1, close - open - 1);
        word.obscure = true;
        // Looks for the characters anywhere inside, so the mark means that code may run: the
        // pattern group in `x(one|two)` sets it too, by its `e`.
        if (inside.find('e') != std::string_view::npos ||
            inside.find('+') != std::string_view::npos) {
          word.runsCode = true;
        }
        word.text.append(text_.substr(open, close + 1 - open));
        at_ = close < text_.size() ? close + 1 : text_.size();
        continue;
      }
      if (isMeta(c)) break;
      if (c == '*' || c == '?' || c == '[') word.glob = true;
      if (c == '~' && at_ == start) word.tilde = true;
      if (c == '=' && at_ == start && at_ + 1 < text_.size() && isNameStart(text_[at_ + 1])) {
        word.obscure = true;  // =name expands to the path of a program
      }
      if (c == '{') {
        // Brace expansion turns one word into several: {rm,-rf,~} is three.
        const std::size_t close = text_.find('}', at_);
        // This only looks ahead; the brace and what follows are still added to the text one
        // character at a time.
        if (close != std::string_view::npos) {
          std::string_view inside = text_.substr(at_ + 1, close - at_ - 1);
          if (inside.find(',') != std::string_view::npos ||
              inside.find("..") != std::string_view::npos) {
            word.obscure = true;
          }
        }
      }
      word.text.push_back(c);
      ++at_;
    }
    return word;
  }

  // Inside double quotes (after the opening one); stops after the closing quote when `closed`,
  // otherwise at the end of the text (a here-document's body).
  void readDoubleQuoted(ShellWord& word, bool closed) {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (closed && c == '"') {
        ++at_;
        return;
      }
      if (c == '\\' && at_ + 1 < text_.size()) {
        const char next = text_[at_ + 1];
        if (next == '\n') {
          at_ += 2;
          continue;
        }
        // Between double quotes a backslash escapes only these and a line feed. In `"a\nb"` both
        // the backslash and the n stay in the text.
        if (next == '$' || next == '`' || next == '"' || next == '\\') {
          word.text.push_back(next);
          at_ += 2;
          continue;
        }
        word.text.push_back('\\');
        ++at_;
        continue;
      }
      if (c == '`') {
        readBackticks(word);
        continue;
      }
      if (c == '$') {
        readDollar(word);
        continue;
      }
      word.text.push_back(c);
      ++at_;
    }
    if (closed) script_.complete = false;
  }

  // The word keeps the backticks as written, while the inner text loses one level of backslashes.
  // An escaped backtick therefore does not close the substitution, and shows up as a nested one
  // when the inner text is read as a script.
  void readBackticks(ShellWord& word) {
    std::string inner;
    std::size_t i = at_ + 1;
    bool closed = false;
    while (i < text_.size()) {
      if (text_[i] == '\\' && i + 1 < text_.size()) {
        inner.push_back(text_[i + 1]);
        i += 2;
        continue;
      }
      if (text_[i] == '`') {
        closed = true;
        break;
      }
      inner.push_back(text_[i++]);
    }
    if (!closed) script_.complete = false;
    word.text.append(text_.substr(at_, (closed ? i + 1 : i) - at_));
    at_ = closed ? i + 1 : i;
    substitution(word, inner);
  }

  // Recorded twice: on the word, to tell which argument holds it, and on the script, so that it is
  // kept even when the word is discarded, as for a here-document body.
  void substitution(ShellWord& word, const std::string& inner) {
    word.substitutes = true;
    word.inner.push_back(inner);
    script_.substitutions.push_back(inner);
  }

  // The index of the parenthesis that closes the one at `open`, past quotes and nesting; the
  // text's size when there is none.
  std::size_t matching(std::size_t open, char opening, char closing) {
    int depth = 0;
    for (std::size_t i = open; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '\\') {
        ++i;
      } else if (c == '\'') {
        const std::size_t close = text_.find('\'', i + 1);
        if (close == std::string_view::npos) break;
        i = close;
      } else if (c == '"') {
        for (++i; i < text_.size() && text_[i] != '"'; ++i) {
          if (text_[i] == '\\') ++i;
        }
      } else if (c == opening) {
        ++depth;
      } else if (c == closing && --depth == 0) {
        return i;
      }
    }
    script_.complete = false;
    return text_.size();
  }

  // At the "(" of $( … ) or <( … ): its text becomes a substitution.
  void readParenthesised(ShellWord& word) {
    const std::size_t open = at_;
    const std::size_t close = matching(open, '(', ')');
    const std::size_t end = close < text_.size() ? close : text_.size();
    word.text.append(text_.substr(open - 1, (close < text_.size() ? close + 1 : end) - open + 1));
    const std::string inner(text_.substr(open + 1, end > open ? end - open - 1 : 0));
    at_ = close < text_.size() ? close + 1 : text_.size();
    substitution(word, inner);
  }

  // Expansions stay in the text as written; the flags say whether it was a plain parameter or
  // something not followed. `$((` must be tested before `$(`, or arithmetic would be recorded as a
  // command.
  void readDollar(ShellWord& word) {
    const std::size_t next = at_ + 1;
    if (next >= text_.size()) {
      word.text.push_back('$');
      ++at_;
      return;
    }
    const char c = text_[next];
    if (c == '(' && next + 1 < text_.size() && text_[next + 1] == '(') {
      // Arithmetic: zsh evaluates subscripts and substitutions inside it.
      const std::size_t close = matching(next, '(', ')');
      word.text.append(text_.substr(at_, close + 1 - at_));
      word.obscure = true;
      at_ = close < text_.size() ? close + 1 : text_.size();
      return;
    }
    if (c == '(') {
      at_ = next;
      readParenthesised(word);
      return;
    }
    if (c == '{') {
      const std::size_t close = matching(next, '{', '}');
      std::string_view inside =
          text_.substr(next + 1, close < text_.size() ? close - next - 1 : text_.size());
      // `${USER}` is plain. Flags, defaults and subscripts, as in `${x:-y}`, are not, and neither
      // is an empty `${}`.
      bool plain = !inside.empty() && isNameStart(inside[0]);
      for (char d : inside) plain = plain && isNameChar(d);
      if (plain) {
        word.parameter = true;
      } else {
        word.obscure = true;
      }
      word.text.append(text_.substr(at_, (close < text_.size() ? close + 1 : close) - at_));
      at_ = close < text_.size() ? close + 1 : text_.size();
      return;
    }
    if (c == '[') {
      const std::size_t close = matching(next, '[', ']');
      word.obscure = true;
      word.text.append(text_.substr(at_, close + 1 - at_));
      at_ = close < text_.size() ? close + 1 : text_.size();
      return;
    }
    if (isNameStart(c)) {
      std::size_t end = next;
      while (end < text_.size() && isNameChar(text_[end])) ++end;
      word.parameter = true;
      word.text.append(text_.substr(at_, end - at_));
      at_ = end;
      return;
    }
    if ((c >= '0' && c <= '9') || c == '?' || c == '#' || c == '@' || c == '*' || c == '$' ||
        c == '!' || c == '-') {
      word.parameter = true;
      word.text.append(text_.substr(at_, 2));
      at_ += 2;
      return;
    }
    // A dollar sign before anything else stands for itself; the next character is left for the
    // caller.
    word.text.push_back('$');
    ++at_;
  }

  // $'…': backslash escapes decoded the way zsh decodes them; one it does not know is obscure.
  void readAnsiQuoted(ShellWord& word) {
    word.quoted = true;
    std::size_t i = at_ + 2;
    auto hex = [](char h) -> int {
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      if (h >= 'A' && h <= 'F') return h - 'A' + 10;
      return -1;
    };
    while (i < text_.size() && text_[i] != '\'') {
      if (text_[i] != '\\' || i + 1 >= text_.size()) {
        word.text.push_back(text_[i++]);
        continue;
      }
      const char e = text_[i + 1];
      i += 2;
      switch (e) {
        case 'n':
          word.text.push_back('\n');
          break;
        case 't':
          word.text.push_back('\t');
          break;
        case 'r':
          word.text.push_back('\r');
          break;
        case '\\':
          word.text.push_back('\\');
          break;
        case '\'':
          word.text.push_back('\'');
          break;
        case '"':
          word.text.push_back('"');
          break;
        case 'x': {
          int value = 0;
          int digits = 0;
          // At most two digits, so in `\x414` the value is 4*16+1 = 65, an A, and the last 4 is
          // ordinary text.
          while (digits < 2 && i < text_.size() && hex(text_[i]) >= 0) {
            value = value * 16 + hex(text_[i++]);
            ++digits;
          }
          if (digits == 0) word.obscure = true;
          word.text.push_back(static_cast<char>(value));
          break;
        }
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
          int value = e - '0';
          int digits = 1;
          // At most three digits counting the first: `\101` goes 1, 8, 65, which is A.
          while (digits < 3 && i < text_.size() && text_[i] >= '0' && text_[i] <= '7') {
            value = value * 8 + (text_[i++] - '0');
            ++digits;
          }
          word.text.push_back(static_cast<char>(value));
          break;
        }
        default:
          // The escape leaves nothing in the text, so this mark is the only sign that the text is
          // not exact.
          word.obscure = true;
          break;
      }
    }
    if (i >= text_.size()) script_.complete = false;
    at_ = i < text_.size() ? i + 1 : i;
  }

  // A view, so the caller's text must outlive the reader; the script it builds holds its own
  // copies.
  std::string_view text_;
  // The next unread byte, never past the text's size.
  std::size_t at_ = 0;
  ShellScript script_;
  SimpleCommand current_;
  std::vector<PendingDocument> pendingDocuments_;
};

}  // namespace

// Each call has its own reader and shares no state, and the result stays valid after `text` is
// gone.
ShellScript readShell(std::string_view text) {
  return Reader(text).read();
}

}  // namespace tessaline
