#pragma once
// Reads a command line the way zsh will split it, far enough to say which programs it runs with
// which words: quotes, backslashes, parameters, command and process substitutions, pipes, lists,
// redirections and here-documents. It evaluates nothing. What it cannot follow (loops,
// conditionals, unknown expansions, an unclosed quote) is flagged, never guessed. Pure; any
// thread.
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

struct ShellWord {
  std::string text;          // quotes and backslashes removed; expansions left as written ("$HOME")
  bool quoted = false;       // quotes or backslashes took part: they can disguise a name
  bool parameter = false;    // a plain parameter such as $HOME or ${USER}
  bool tilde = false;        // starts with an unquoted ~
  bool substitutes = false;  // holds a command or process substitution
  bool obscure = false;      // an expansion not followed here: ${(e)x}, $((…)), {a,b}, =name, …
  bool runsCode = false;     // a glob qualifier that runs code: *(e:…:) or *(+fn)
  bool glob = false;         // an unquoted * ? or [
  std::vector<std::string> inner;  // the text of each substitution inside it
  // Nothing is expanded: the program receives exactly `text`.
  bool literal() const { return !parameter && !tilde && !substitutes && !obscure && !glob; }
};

enum class ShellInput { None, Pipe, Text, File };

struct ShellRedirect {
  std::string op;  // as written, without a leading descriptor: ">", ">>", "<", "<<", "&>", ">&"…
  ShellWord target;
};

struct SimpleCommand {
  std::vector<ShellWord> assignments;  // NAME=value before the program's name
  std::vector<ShellWord> words;        // the name and its arguments
  std::vector<ShellRedirect> redirects;
  ShellInput input = ShellInput::None;  // standard input: the null device unless redirected
  std::vector<std::string> upstream;    // the names run before it in its pipeline
};

struct ShellScript {
  std::vector<SimpleCommand> commands;
  std::vector<std::string> substitutions;  // every substitution's text, each a script of its own
  bool unusual = false;  // a construct not followed: loops, conditionals, control characters…
  bool complete = true;  // false: an unclosed quote, substitution or here-document
};

ShellScript readShell(std::string_view text);

}  // namespace tessaline
