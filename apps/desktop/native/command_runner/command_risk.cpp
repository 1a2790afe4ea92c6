/*
 * Rates a shell command line as reading, changing or dangerous from its text alone, and gives the
 * reason for the last two. The text is parsed into simple commands, and for each one the
 * assignments, redirects and words are judged before the program's name picks a rule for its
 * options. Wrappers, inline shell code and substitutions lead back into the same rating, with a
 * depth count that bounds code nested in code. Findings gather in a verdict that can rise but not
 * fall, so one dangerous part makes the whole dangerous. A program that no rule or table knows
 * counts as a change, not as reading.
 */
#include "command_runner/command_risk.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <span>

#include "command_runner/command_runner.hpp"
#include "command_runner/command_text.hpp"
#include "command_runner/shell_words.hpp"

namespace tessaline {

namespace {

// The reasons of a dangerous command, most telling first: when a command has several, the
// first in this order names it.
enum class Danger {
  // The order is compared with `<` in Verdict::dangerous, so a new reason needs a place by weight
  // here as well as a case in dangerText.
  Admin,
  Deletes,
  EraseDisk,
  Shutdown,
  InternetScript,
  Permissions,
  SystemSettings,
  Overwrites,
  StopsPrograms,
  HiddenCode,
};

// The text becomes the reason in CommandRisk unaltered. The switch has no default, which lets a
// compiler warn when an enumerator has no case.
const char* dangerText(Danger d) {
  switch (d) {
    case Danger::Admin:
      return "needs administrator rights";
    case Danger::Deletes:
      return "deletes files and folders";
    case Danger::EraseDisk:
      return "can erase a disk";
    case Danger::Shutdown:
      return "restarts or shuts down the computer";
    case Danger::InternetScript:
      return "runs a script from the internet";
    case Danger::Permissions:
      return "changes permissions on many files";
    case Danger::SystemSettings:
      return "changes system settings";
    case Danger::Overwrites:
      return "discards or overwrites work";
    case Danger::StopsPrograms:
      return "stops running programs";
    case Danger::HiddenCode:
      return "runs hidden or inline code";
  }
  return "";
}

// What has been found so far. The two fields are independent: a plain `rm x` sets `danger` and
// leaves `change` false, so a reader of the verdict has to look at `danger` first.
struct Verdict {
  bool change = false;
  std::optional<Danger> danger;
  void changes() { change = true; }
  // Keeps the smaller enumerator. In `kill 1; rm x` StopsPrograms is noted first and Deletes then
  // replaces it; written the other way round the result is the same.
  void dangerous(Danger d) {
    if (!danger || d < *danger) danger = d;
  }
  // Goes through dangerous() rather than copying the field, so a weaker reason from a nested
  // command cannot displace a stronger one already held.
  void merge(const Verdict& other) {
    change = change || other.change;
    if (other.danger) dangerous(*other.danger);
  }
};

using Args = std::span<const ShellWord>;

// Depth 0 is the command itself. Scripts at depths 0 to 6 are parsed; one at depth 7 is rated a
// change unread.
constexpr int kMaxDepth = 6;

// Programs that fetch from the network: what they print, piped into a shell, is a script from
// the internet.
const std::set<std::string> kDownloaders = {"curl",
                                            "wget",
                                            "fetch",
                                            "http",
                                            "https",
                                            "aria2c",
                                            "nc",
                                            "ncat",
                                            "ssh",
                                            "scp",
                                            "iwr",
                                            "irm",
                                            "invoke-webrequest",
                                            "invoke-restmethod"};
// Program names are looked up in lower case and without their folder, so `/bin/Bash` is found as
// `bash`. Entries in the tables of program names must therefore be lower case.
const std::set<std::string> kShells = {"sh",   "bash", "zsh",  "dash", "ksh",  "mksh",
                                       "fish", "csh",  "tcsh", "ash",  "pwsh", "powershell"};
// Interpreters and the options that hand them code on the command line.
const std::map<std::string, std::set<std::string>> kInterpreters = {
    {"python", {"-c"}},
    {"python2", {"-c"}},
    {"python3", {"-c"}},
    {"pypy", {"-c"}},
    {"pypy3", {"-c"}},
    {"perl", {"-e", "-E"}},
    {"ruby", {"-e"}},
    {"node", {"-e", "-p", "--eval", "--print"}},
    {"nodejs", {"-e", "-p", "--eval", "--print"}},
    {"deno", {"eval"}},
    {"bun", {"-e", "--eval"}},
    {"php", {"-r"}},
    {"lua", {"-e"}},
    {"rscript", {"-e"}},
    {"osascript", {"-e"}},
    {"tclsh", {}},
    {"jshell", {}},
    {"swift", {"-e"}},
    {"groovy", {"-e"}}};

// Read-only whatever their options and operands.
const std::set<std::string> kReaders = {"ls",
                                        "cat",
                                        "head",
                                        "tail",
                                        "wc",
                                        "pwd",
                                        "echo",
                                        "printf",
                                        "whoami",
                                        "id",
                                        "groups",
                                        "uname",
                                        "uptime",
                                        "df",
                                        "du",
                                        "free",
                                        "which",
                                        "where",
                                        "whence",
                                        "type",
                                        "file",
                                        "stat",
                                        "tree",
                                        "cut",
                                        "tr",
                                        "nl",
                                        "basename",
                                        "dirname",
                                        "realpath",
                                        "readlink",
                                        "printenv",
                                        "ps",
                                        "pgrep",
                                        "lsof",
                                        "diff",
                                        "cmp",
                                        "comm",
                                        "md5",
                                        "md5sum",
                                        "sha1sum",
                                        "sha256sum",
                                        "sha512sum",
                                        "shasum",
                                        "cksum",
                                        "od",
                                        "hexdump",
                                        "strings",
                                        "column",
                                        "fold",
                                        "fmt",
                                        "expand",
                                        "unexpand",
                                        "rev",
                                        "paste",
                                        "join",
                                        "seq",
                                        "true",
                                        "false",
                                        "test",
                                        "[",
                                        "[[",
                                        "cd",
                                        "pushd",
                                        "popd",
                                        "dirs",
                                        "jq",
                                        "less",
                                        "more",
                                        "man",
                                        "whatis",
                                        "apropos",
                                        "locale",
                                        "sw_vers",
                                        "system_profiler",
                                        "mdfind",
                                        "mdls",
                                        "lsblk",
                                        "lscpu",
                                        "nproc",
                                        "getconf",
                                        "vm_stat",
                                        "top",
                                        "iostat",
                                        "netstat",
                                        "ping",
                                        "dig",
                                        "nslookup",
                                        "host",
                                        "traceroute",
                                        "whois",
                                        "zcat",
                                        "bzcat",
                                        "xzcat",
                                        "zstdcat",
                                        "pbpaste",
                                        "sleep",
                                        "wait",
                                        "clear",
                                        "exit",
                                        "return",
                                        ":",
                                        "tput",
                                        "cal",
                                        "look",
                                        "grep",
                                        "egrep",
                                        "fgrep",
                                        "rg",
                                        "ag",
                                        "ack",
                                        "fd",
                                        "bat",
                                        "numfmt",
                                        "tac",
                                        "sum",
                                        "w",
                                        "who",
                                        "last",
                                        "env_parallel_none"};

// Deleting outright.
const std::set<std::string> kDeleters = {"rm",    "rmdir", "unlink", "shred", "srm",
                                         "trash", "del",   "erase",  "rd",    "remove-item"};
// This table and the three after it decide by name alone, before an option is looked at. A program
// belongs here only if every way of calling it may get the same rating.
const std::set<std::string> kKillers = {"kill",  "pkill",    "killall",
                                        "xkill", "taskkill", "stop-process"};
const std::set<std::string> kShutdown = {"shutdown", "reboot",           "halt",
                                         "poweroff", "restart-computer", "stop-computer"};
// Names with a file system attached, such as `mkfs.ext4` or `newfs_apfs`, are matched by prefix in
// program() and need no entry.
const std::set<std::string> kDiskTools = {"dd",     "mkfs",   "newfs",  "fdisk",         "gdisk",
                                          "sgdisk", "parted", "wipefs", "format-volume", "mke2fs",
                                          "mkswap"};
// The command behind one of these is not rated on its own: Admin is the first of the reasons, so
// nothing found further in could take its place.
const std::set<std::string> kAdmin = {"sudo",  "doas", "su",     "pkexec",
                                      "runas", "gosu", "visudo", "chroot"};
// Changing files, folders or settings of the person's own, undoably.
const std::set<std::string> kChangers = {"mkdir", "touch",   "ln",   "install", "ditto", "chflags",
                                         "xattr", "setfacl", "open", "pbcopy",  "zip",   "patch"};
// Managers whose listing subcommands only read.
const std::set<std::string> kPackageManagers = {
    "npm",     "pnpm",   "yarn", "pip",     "pip3",  "brew",  "apt",
    "apt-get", "yum",    "dnf",  "gem",     "cargo", "conda", "port",
    "choco",   "winget", "snap", "flatpak", "pipx",  "uv",    "poetry"};
// One list serves all the managers and is compared with the first operand as written. `config` is
// let through here but needs `get` or `list` after it in packageManager.
const std::set<std::string> kPackageReads = {
    "list",   "ls",    "info",   "show", "search",    "outdated", "view", "why",
    "freeze", "check", "doctor", "help", "--version", "-v",       "-V",   "config"};
// Programs that download a package and run it at once.
const std::set<std::string> kRunFromRegistry = {"npx", "pnpx", "bunx", "uvx"};
// Compared with the subcommand as written, case included. `reflog` gets a second look in git(),
// because some of its forms delete entries.
const std::set<std::string> kGitReads = {
    "status",      "log",           "diff",     "show", "blame",     "rev-parse", "describe",
    "ls-files",    "ls-tree",       "shortlog", "grep", "cat-file",  "rev-list",  "show-ref",
    "whatchanged", "count-objects", "version",  "help", "--version", "ls-remote", "reflog"};

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can give for bytes beyond ASCII.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// `/usr/bin/rm` gives `rm`. A path that ends in a slash gives an empty string, which no table
// holds.
std::string baseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A lone `-` is not an option here. It counts as an operand, which the checks for standard input
// and for `wget -O -` rely on.
bool isOption(const ShellWord& w) {
  return w.text.size() > 1 && w.text[0] == '-';
}

// Options given as "-abc" carry each letter; long ones are compared whole.
bool hasShortFlag(Args args, char flag) {
  for (const ShellWord& a : args) {
    // Words after `--` are operands, so a file called `-f` that follows it is not taken for the
    // flag.
    if (a.text == "--") break;
    // The whole word is searched, so `-rf` carries both r and f, and the letters of an attached
    // value or of a long option with one dash count as flags too.
    if (a.text.size() > 1 && a.text[0] == '-' && a.text[1] != '-' &&
        a.text.find(flag) != std::string::npos) {
      return true;
    }
  }
  return false;
}
// `--force` matches `--force` and `--force=x` but not `--force-with-lease`, so callers ask for
// each spelling. Unlike hasShortFlag, the search does not stop at `--`.
bool hasLong(Args args, std::string_view name) {
  for (const ShellWord& a : args) {
    if (a.text == name || a.text.starts_with(std::string(name) + "=")) return true;
  }
  return false;
}
// Compares whole words wherever they stand, operands and option values included.
bool hasWord(Args args, std::string_view text) {
  return std::any_of(args.begin(), args.end(), [&](const ShellWord& a) { return a.text == text; });
}
// The pointers refer into `args`, so they last no longer than its words. No table of options with
// values is used: `-n 5 file` gives `5` and `file`. The first `--` is left out; a later one is an
// operand.
std::vector<const ShellWord*> operands(Args args) {
  std::vector<const ShellWord*> out;
  bool ended = false;
  for (const ShellWord& a : args) {
    if (!ended && a.text == "--") {
      ended = true;
    } else if (ended || !isOption(a)) {
      out.push_back(&a);
    }
  }
  return out;
}

// The person's home folder itself, the root, or a device: moving or copying over one of these
// loses far more than a file.
bool isPrecious(const ShellWord& w) {
  // A copy, so that trailing slashes can be cut: `~/` becomes `~` and `/Users/` becomes `/Users`.
  // The size test in the loop keeps `/` itself from shrinking to nothing.
  std::string t = w.text;
  while (t.size() > 1 && t.back() == '/') t.pop_back();
  if (t == "~" || t == "$HOME" || t == "${HOME}" || t == "/" || t == "." || t == ".." ||
      t == "/Users" || t == "/home") {
    return true;
  }
  // Devices count as well, except the one that throws away what is written to it.
  return t.starts_with("/dev/") && t != "/dev/null";
}

// The added slash ends the match at a folder's name: `/etc` and `/etc/hosts` are system paths,
// `/etcetera` is not.
bool isSystemPath(const std::string& t) {
  for (const char* root : {"/etc", "/usr", "/bin", "/sbin", "/System", "/Library", "/private",
                           "/boot", "/var", "/lib", "/opt"}) {
    const std::string r(root);
    if (t == r || t.starts_with(r + "/")) return true;
  }
  return false;
}

// Holds no state: everything travels in the Verdict and the depth, so methods can call each other
// again freely. The helpers that take a Verdict& add to it and clear nothing, and returning from
// one without touching it means that it found only reading.
class Rater {
 public:
  // Merges the verdicts of all commands in the text, so `ls; rm x` is dangerous although its first
  // command only reads.
  Verdict script(std::string_view text, int depth) {
    Verdict v;
    // This also ends the recursion through substitutions and inline code, which both come back
    // here with depth + 1.
    if (depth > kMaxDepth) {
      v.changes();
      return v;
    }
    const ShellScript parsed = readShell(text);
    // Text that was not fully understood cannot be called reading. The commands that were
    // recognised are still rated below, so a danger among them is not lost.
    if (!parsed.complete || parsed.unusual) v.changes();
    for (const std::string& inner : parsed.substitutions) {
      // A substitution's output becomes words the program receives: never plainly "read".
      v.changes();
      // The inner text is a script one level deeper: in `echo $(rm x)` the echo only reads, but
      // the rm makes the whole command dangerous.
      v.merge(script(inner, depth + 1));
    }
    for (const SimpleCommand& command : parsed.commands) {
      v.merge(simple(command, command.words, depth));
    }
    return v;
  }

 private:
  // `words` is passed apart from `command` because a wrapper rates only a tail of its words: for
  // `nohup rm x` it hands over `rm x` with a new command that carries the input and upstream.
  // Assignments and redirects come first, since they take effect whatever the program is.
  Verdict simple(const SimpleCommand& command, Args words, int depth) {
    Verdict v;
    for (const ShellWord& a : command.assignments) {
      // For `PATH=/x` this is `PATH`. `LANG+=x` gives `LANG+`, which matches no allowed name and
      // so counts as a change.
      const std::string name = a.text.substr(0, a.text.find('='));
      // The variables let through set language, time zone and the look of the output.
      if (!(name.starts_with("LC_") || name == "LANG" || name == "TZ" || name == "COLUMNS" ||
            name == "NO_COLOR" || name == "TERM")) {
        v.changes();  // PATH, IFS, LD_PRELOAD… can change what a name runs
      }
      if (a.obscure) v.changes();
    }
    for (const ShellRedirect& r : command.redirects) redirect(r, v);
    // Without a program there is nothing more to rate, but the redirects have been judged by now:
    // `> notes.txt` runs nothing and still empties a file.
    if (words.empty()) return v;
    // These marks come from the parser and are checked for every word, the name included, so the
    // rules for single programs need not repeat them.
    for (const ShellWord& w : words) {
      if (w.runsCode) v.dangerous(Danger::HiddenCode);
      if (w.obscure) v.changes();
    }
    const ShellWord& nameWord = words.front();
    // Such a name cannot be looked up in the tables, so the rating stops here with a danger
    // instead of treating the name as merely unknown.
    if (nameWord.substitutes || nameWord.parameter || nameWord.obscure || nameWord.glob ||
        nameWord.text.empty()) {
      // The program's name is made when the command runs: it could be anything.
      v.dangerous(mentionsDownloader(nameWord, depth) ? Danger::InternetScript
                                                      : Danger::HiddenCode);
      return v;
    }
    // The name is still looked up below, so a quoted `"rm"` is as dangerous as a bare one, while a
    // quoted `"ls"` rises from reading to a change.
    if (nameWord.quoted || nameWord.tilde) v.changes();
    const std::string& written = nameWord.text;
    // Lower case is for the lookup, so `RM` gets the rating of `rm`.
    std::string name = lower(baseName(written));
    if (name != baseName(written)) v.changes();  // the same program on a case-blind disk
    if (written.find('/') != std::string::npos) {
      // For `./ls` the folder is `.`. The name is still looked up as `ls`, but the file may be a
      // different program, so the result is at least a change.
      const std::string folder = written.substr(0, written.rfind('/'));
      static const std::set<std::string> kSystemBins = {
          "/bin", "/usr/bin", "/sbin", "/usr/sbin", "/usr/local/bin", "/opt/homebrew/bin"};
      if (!kSystemBins.contains(folder)) v.changes();  // a program file of its own
    }
    program(name, command, words.subspan(1), depth, v);
    return v;
  }

  // Rates where a redirect sends output. The streams and devices that keep nothing are let through
  // first, and what remains is judged by its path.
  void redirect(const ShellRedirect& r, Verdict& v) {
    const std::string& op = r.op;
    const ShellWord& t = r.target;
    // `<>` is left out because it opens its target for writing as well as reading.
    if (op.starts_with("<") && op != "<>") return;  // reading a file or a here-document
    // True for the `1` in `2>&1`. The empty test is needed because all_of answers true for an
    // empty range.
    const bool descriptor =
        !t.text.empty() &&
        std::all_of(t.text.begin(), t.text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // `>&-` closes a stream and `2>&1` joins two. `>& file` matches neither form and goes on to be
    // rated as a write to that file.
    if ((op == ">&" || op == "<&") && (t.text == "-" || descriptor)) return;  // merging streams
    // A target that is not written out, as in `> $OUT`, cannot be compared with the paths below,
    // so it is a change and no more specific than that.
    if (!t.literal()) {
      v.changes();
      return;
    }
    if (t.text == "/dev/null" || t.text == "/dev/stdout" || t.text == "/dev/stderr" ||
        t.text == "/dev/tty" || t.text.starts_with("/dev/fd/")) {
      return;
    }
    // This has to come after the devices let through above. Whatever else is under /dev is treated
    // as a disk, as in `> /dev/sda`.
    if (t.text.starts_with("/dev/")) {
      v.dangerous(Danger::EraseDisk);
    } else if (isSystemPath(t.text)) {
      v.dangerous(Danger::SystemSettings);
    } else {
      v.changes();
    }
  }

  // Looks for a downloader among the programs called inside a word, at deeper levels too, as in
  // `$(cat $(curl x))`. Its callers use the answer to choose between two reasons for a danger
  // already found, so giving up at the depth limit alters the wording and not the level.
  bool mentionsDownloader(const ShellWord& w, int depth) {
    for (const std::string& inner : w.inner) {
      if (depth > kMaxDepth) return false;
      for (const SimpleCommand& c : readShell(inner).commands) {
        if (!c.words.empty() && kDownloaders.contains(lower(baseName(c.words.front().text)))) {
          return true;
        }
        for (const ShellWord& word : c.words) {
          if (mentionsDownloader(word, depth + 1)) return true;
        }
      }
    }
    return false;
  }
  // One downloader anywhere in `upstream` is enough, so a filter placed between the download and
  // the shell does not change the reason.
  bool fedFromDownload(const SimpleCommand& c) {
    return std::any_of(c.upstream.begin(), c.upstream.end(), [](const std::string& up) {
      return kDownloaders.contains(lower(baseName(up)));
    });
  }

  // Code handed over in a word: rated as a script of its own when it is written out in full,
  // hidden when it is made at run time.
  void inlineCode(const ShellWord& code, int depth, Verdict& v) {
    // Set even if the code only reads: `bash -c 'ls'` is a change.
    v.changes();
    // A glob alone leaves the code readable as text. A substitution or a parameter does not, since
    // part of the code is then filled in at run time.
    if (!code.literal() && !(code.glob && !code.substitutes && !code.parameter)) {
      v.dangerous(mentionsDownloader(code, depth) ? Danger::InternetScript : Danger::HiddenCode);
      return;
    }
    // Reading the code gives a more exact reason: `sh -c 'rm x'` is reported as deleting, not as
    // hidden code.
    v.merge(script(code.text, depth + 1));
  }

  // A shell or interpreter with no script named reads its code from standard input.
  void codeFromInput(const SimpleCommand& c, Verdict& v) {
    // The code arrives from outside the command's own words and cannot be rated. `curl x | sh` is
    // named as a script from the internet, `cat x | sh` as hidden code.
    if (c.input == ShellInput::Pipe || c.input == ShellInput::Text) {
      v.dangerous(fedFromDownload(c) ? Danger::InternetScript : Danger::HiddenCode);
    } else {
      v.changes();
    }
  }

  // Walks the options until one word settles where the code comes from: a `-c` word, standard
  // input or a script file. The order of the tests decides for clustered letters, so `-sc` is
  // treated as `-c`.
  void shell(const SimpleCommand& c, Args args, int depth, Verdict& v) {
    // Asked only when it is the sole word, because further words could still name something to
    // run.
    if (args.size() == 1 && (args[0].text == "--version" || args[0].text == "-version")) return;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const ShellWord& a = args[i];
      if (a.text == "--") {
        ++i;
        if (i < args.size()) scriptFile(args[i], depth, v);
        return;
      }
      if (a.text.size() > 1 && a.text[0] == '-' && a.text[1] != '-') {
        // The letter may stand in a cluster, as in `-lc`. PowerShell's `-Command` has no small c,
        // so it is caught by the comparison in lower case.
        if (a.text.find('c') != std::string::npos || lower(a.text) == "-command" ||
            lower(a.text) == "-encodedcommand") {
          // Tested ahead of the general case because this option takes Base64 text, which would
          // mean nothing to the shell parser.
          if (lower(a.text) == "-encodedcommand") {
            v.dangerous(Danger::HiddenCode);
            return;
          }
          if (i + 1 >= args.size()) {
            v.changes();
            return;
          }
          // The words after the code become its parameters, so they are not rated as code.
          inlineCode(args[i + 1], depth, v);
          return;
        }
        // With `-s` the shell reads its commands from standard input even if operands follow, so
        // those operands must not be taken for a script file.
        if (a.text.find('s') != std::string::npos) {
          codeFromInput(c, v);
          return;
        }
        continue;
      }
      if (isOption(a) || a.text.starts_with("+")) continue;
      scriptFile(a, depth, v);
      return;
    }
    // Reached when there were no arguments or only options, as in `curl x | bash`.
    codeFromInput(c, v);
  }

  // Shared by shells, interpreters and `source`. The file is not opened, so its name alone decides
  // between a change and a danger.
  void scriptFile(const ShellWord& file, int depth, Verdict& v) {
    v.changes();  // the person's own script: not read here
    if (file.substitutes) {
      v.dangerous(mentionsDownloader(file, depth) ? Danger::InternetScript : Danger::HiddenCode);
    }
    // Both names mean standard input, so the code is not in a file at all.
    if (file.text == "-" || file.text == "/dev/stdin") v.dangerous(Danger::HiddenCode);
  }

  // Works like shell(), except that inline code is not handed to script(): it is not shell text,
  // so even `python3 -c 'print(1)'` counts as hidden code.
  void interpreter(const std::string& name, const SimpleCommand& c, Args args, int depth,
                   Verdict& v) {
    if (args.size() == 1 && (args[0].text == "--version" || args[0].text == "-V" ||
                             args[0].text == "-v" || args[0].text == "version")) {
      return;
    }
    // at() throws for a name that is not in the table. That is why program() passes `python3` for
    // a versioned name such as `python3.12`.
    const std::set<std::string>& inlineOptions = kInterpreters.at(name);
    for (std::size_t i = 0; i < args.size(); ++i) {
      const ShellWord& a = args[i];
      bool handsCode = inlineOptions.contains(a.text);
      // perl -pe, -ne, -lne, -pie: the letter among others.
      if (!handsCode && name == "perl" && a.text.size() > 1 && a.text[0] == '-' &&
          a.text[1] != '-') {
        handsCode = a.text.find('e') != std::string::npos || a.text.find('E') != std::string::npos;
      }
      // The c has to be the last letter because the code follows as the next word. Plain `-c` is
      // in the table already, hence the size above 2.
      if (!handsCode && (name.starts_with("python") || name.starts_with("pypy")) &&
          a.text.size() > 2 && a.text[0] == '-' && a.text[1] != '-' && a.text.back() == 'c') {
        handsCode = true;  // -Ic, -uc …
      }
      if (handsCode) {
        v.dangerous(Danger::HiddenCode);  // code that can do anything, written inline
        return;
      }
      // Handled here and not in scriptFile, which would call it hidden code in every case. This
      // way `curl x | python3 -` is named as a script from the internet.
      if (a.text == "-") {
        codeFromInput(c, v);
        return;
      }
      // Options that take a value are not known here, so in `python3 -m pip list` the word `pip`
      // is taken for the script, which makes the command a change.
      if (isOption(a)) continue;
      scriptFile(a, depth, v);
      return;
    }
    codeFromInput(c, v);
  }

  // A program that runs the command in the words after its own options.
  void wrapped(const SimpleCommand& c, Args rest, int depth, Verdict& v, bool keepInput) {
    // A wrapper with nothing behind it adds nothing to the verdict.
    if (rest.empty()) return;
    SimpleCommand inner;
    // With the input kept, `curl x | nohup sh` is still seen as a shell fed from a download. xargs
    // passes false, because it uses up the input itself to build arguments.
    inner.input = keepInput ? c.input : ShellInput::None;
    inner.upstream = c.upstream;
    // The depth is passed on unchanged. Each wrapper drops at least its own name from the words,
    // so a chain of wrappers ends by itself.
    v.merge(simple(inner, rest, depth));
  }

  // Skips options; `withValue` lists those that take the next word.
  static std::size_t skipOptions(Args args, const std::set<std::string>& withValue,
                                 std::size_t from = 0) {
    std::size_t i = from;
    while (i < args.size() && isOption(args[i])) {
      // The `--` belongs to the wrapper, so the command starts at the word after it.
      if (args[i].text == "--") return i + 1;
      // Only an exact match takes a second word: `-n 5` moves on by two, `-n5` by one.
      if (withValue.contains(args[i].text)) ++i;
      ++i;
    }
    // An option whose value is missing pushes the index past the end: for the single word `-n` it
    // reaches 2 and is cut back to 1. Callers pass the result to subspan, which is undefined
    // beyond the size.
    return std::min(i, args.size());
  }

  // Steps over git's global options, then rates the subcommand. The losses are tested first, then
  // the forms that only read, and whatever is left falls to the change at the end.
  void git(Args args, int depth, Verdict& v) {
    std::size_t i = 0;
    while (i < args.size() && isOption(args[i])) {
      const std::string& o = args[i].text;
      // `-c` sets a configuration value for this one run, and some values name a program for git
      // to start, such as `core.pager=x` or an alias that begins with `!`. The search is for parts
      // of the lower-cased word, so it does not depend on the full key.
      if (o == "-c" || o.starts_with("--config-env")) {
        const std::string value = i + 1 < args.size() ? lower(args[i + 1].text) : "";
        if (value.find('!') != std::string::npos || value.find("pager") != std::string::npos ||
            value.find("editor") != std::string::npos ||
            value.find("command") != std::string::npos ||
            value.find("fsmonitor") != std::string::npos ||
            value.find("hookspath") != std::string::npos) {
          v.dangerous(Danger::HiddenCode);
        }
        // Other settings can alter what the subcommand does too, so `git -c a.b=c status` is not
        // plain reading.
        v.changes();
        i += 2;
        continue;
      }
      // These options take the next word. Without the extra step `git -C dir status` would be
      // rated as a subcommand called `dir`.
      if (o == "-C" || o == "--git-dir" || o == "--work-tree" || o == "--namespace") ++i;
      if (o.starts_with("--exec-path=")) v.changes();
      ++i;
    }
    // True for a bare `git` and for `git --version`. The index may have passed the end after an
    // option without its value, hence `>=`.
    if (i >= args.size()) return;
    const std::string sub = args[i].text;
    Args rest = args.subspan(i + 1);
    // Asked before the subcommand is looked at, because `log` and `diff` are in the table of reads
    // and can still write their output to a file.
    if (hasLong(rest, "--output") || hasLong(rest, "-o")) v.changes();
    if (sub == "push") {
      // Besides the options, the refspec itself can lose work on the remote: a leading `+` forces
      // the update, and `git push origin :old` deletes the branch `old`.
      if (hasLong(rest, "--force") || hasLong(rest, "--force-with-lease") ||
          hasShortFlag(rest, 'f') || hasLong(rest, "--delete") || hasLong(rest, "--mirror") ||
          hasLong(rest, "--prune") || hasShortFlag(rest, 'd') ||
          std::any_of(rest.begin(), rest.end(), [](const ShellWord& w) {
            return w.text.starts_with("+") || w.text.starts_with(":");
          })) {
        v.dangerous(Danger::Overwrites);
      }
      // An ordinary push still alters the remote repository.
      v.changes();
      return;
    }
    // These modes touch the files in the working tree. Other resets go on to the change at the
    // end.
    if (sub == "reset" &&
        (hasLong(rest, "--hard") || hasLong(rest, "--merge") || hasLong(rest, "--keep"))) {
      v.dangerous(Danger::Overwrites);
      return;
    }
    // Without the force flag, as in `git clean -n`, the command goes on to the final change.
    if (sub == "clean" && (hasShortFlag(rest, 'f') || hasLong(rest, "--force"))) {
      v.dangerous(Danger::Overwrites);
      return;
    }
    // `--` or `.` means that paths are given, and their contents get replaced. `git checkout
    // branch` has neither and ends as a change.
    if (sub == "checkout" && (hasShortFlag(rest, 'f') || hasLong(rest, "--force") ||
                              hasWord(rest, "--") || hasWord(rest, "."))) {
      v.dangerous(Danger::Overwrites);
      return;
    }
    // restore writes the working tree by default. `--staged` alone limits it to the index, while
    // `--staged --worktree` writes both.
    if (sub == "restore" && !(hasLong(rest, "--staged") && !hasLong(rest, "--worktree"))) {
      v.dangerous(Danger::Overwrites);
      return;
    }
    // These two throw stashed work away. `list` and `show` are picked out further down as reads,
    // and the other forms are changes.
    if (sub == "stash" && !rest.empty() && (rest[0].text == "drop" || rest[0].text == "clear")) {
      v.dangerous(Danger::Overwrites);
      return;
    }
    // With `--cached` the files stay on disk and only leave the index, so that form is a change.
    if (sub == "rm" && !hasLong(rest, "--cached")) {
      v.dangerous(Danger::Deletes);
      return;
    }
    if (sub == "filter-branch" || sub == "filter-repo") {
      v.dangerous(Danger::Overwrites);
      return;
    }
    if (kGitReads.contains(sub)) {
      // `git reflog` and `git reflog show` read. Any other word after it, an option included,
      // makes the command a change.
      if (sub == "reflog" && !rest.empty() && rest[0].text != "show") v.changes();
      return;
    }
    if (sub == "branch") {
      static const std::set<std::string> kListing = {"-a",
                                                     "-r",
                                                     "-v",
                                                     "-vv",
                                                     "--list",
                                                     "-l",
                                                     "--show-current",
                                                     "--all",
                                                     "--remotes",
                                                     "--verbose",
                                                     "--merged",
                                                     "--no-merged",
                                                     "--contains",
                                                     "--no-color",
                                                     "--color"};
      // A plain word after `git branch` is a pattern when listing and otherwise the name of a
      // branch to create.
      const bool listing = hasWord(rest, "--list") || hasWord(rest, "-l");
      for (const ShellWord& w : rest) {
        // `git branch -a` and `git branch --list 'x*'` pass as reading, while `git branch new` and
        // `git branch -D old` are changes.
        if (isOption(w) ? !kListing.contains(w.text) : !listing) v.changes();
      }
      return;
    }
    if (sub == "tag") {
      const bool listing = hasWord(rest, "-l") || hasWord(rest, "--list");
      // A bare `git tag` lists the tags; `git tag v1` creates one.
      if (!(rest.empty() || listing)) v.changes();
      return;
    }
    if (sub == "remote") {
      // The empty test stands first so that rest[0] exists by the time it is read.
      if (!(rest.empty() || hasWord(rest, "-v") || hasWord(rest, "--verbose") ||
            rest[0].text == "show" || rest[0].text == "get-url")) {
        v.changes();
      }
      return;
    }
    if (sub == "config") {
      // Reading has to be asked for by option. `git config user.name` also reads, but it is not
      // told apart from the form that sets a value and counts as a change.
      if (!(hasWord(rest, "--get") || hasWord(rest, "--get-all") || hasWord(rest, "--list") ||
            hasWord(rest, "-l") || hasWord(rest, "--get-regexp"))) {
        v.changes();
      }
      return;
    }
    if (sub == "stash" && !rest.empty() && (rest[0].text == "list" || rest[0].text == "show")) {
      return;
    }
    (void)depth;
    // Covers commit, merge and the like, and also aliases, whose meaning stands in git's
    // configuration and not in this command.
    v.changes();
  }

  // find only reads until one of its actions deletes, writes or runs something. All words are
  // scanned, because actions may stand anywhere in the expression and there may be several.
  void find(Args args, int depth, Verdict& v) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i].text;
      if (a == "-delete") v.dangerous(Danger::Deletes);
      if (a == "-fprint" || a == "-fprint0" || a == "-fprintf" || a == "-fls") v.changes();
      if (a == "-exec" || a == "-execdir" || a == "-ok" || a == "-okdir") {
        // The command lies between `-exec` and its `;` or `+`: `find . -exec rm {} +` leads to
        // rating `rm {}`. If the terminator is missing, the rest of the words are taken.
        std::size_t end = i + 1;
        while (end < args.size() && args[end].text != ";" && args[end].text != "+") ++end;
        SimpleCommand inner;
        v.merge(simple(inner, args.subspan(i + 1, end - (i + 1)), depth));
        // Leaves the index on the terminator, which the loop then steps past, so actions that
        // follow are rated as well.
        i = end;
      }
    }
  }

  void sed(Args args, Verdict& v) {
    // In-place editing writes the files. With `-f` the script itself is in a file that is not read
    // here.
    if (hasShortFlag(args, 'i') || hasLong(args, "--in-place") || hasShortFlag(args, 'I') ||
        hasShortFlag(args, 'f') || hasLong(args, "--file")) {
      v.changes();
      return;
    }
    std::vector<std::string> scripts;
    bool given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i].text == "-e" || args[i].text == "--expression") {
        if (i + 1 < args.size()) scripts.push_back(args[i + 1].text);
        // Once a script is given by option the operands are input files, so the first one must not
        // be read as a script.
        given = true;
        ++i;
      }
    }
    if (!given) {
      // `operands` drops the options, so `sed -n 5p file` gives `5p` as the script.
      auto ops = operands(args);
      if (!ops.empty()) scripts.push_back(ops.front()->text);
    }
    for (const std::string& s : scripts) {
      if (!sedOnlyPrints(s)) v.changes();
    }
  }

  // Substitutions, deletions and printing only: no w, W, e or r commands or flags.
  static bool sedOnlyPrints(const std::string& script) {
    // Scans command by command and accepts only forms it knows. Whatever it cannot follow returns
    // false, which sed() turns into a change.
    std::size_t i = 0;
    // Steps over line numbers, `$`, separators and one pattern in slashes. It answers false only
    // for a pattern that is not closed; having no address at all is fine.
    auto skipAddress = [&] {
      while (i < script.size() &&
             (std::isdigit(static_cast<unsigned char>(script[i])) || script[i] == '$' ||
              script[i] == ',' || script[i] == '!' || script[i] == ' ')) {
        ++i;
      }
      if (i < script.size() && script[i] == '/') {
        const std::size_t close = script.find('/', i + 1);
        if (close == std::string::npos) return false;
        i = close + 1;
      }
      return true;
    };
    while (i < script.size()) {
      while (i < script.size() && (script[i] == ';' || script[i] == ' ' || script[i] == '\n')) ++i;
      if (i >= script.size()) break;
      if (!skipAddress()) return false;
      // Handles ranges. In `/a/,/b/p` the first call stops at the comma, the second one passes
      // `/b/`, and `p` is left as the command.
      while (i < script.size() && (script[i] == ',' || script[i] == ' ' || script[i] == '!')) {
        ++i;
        if (!skipAddress()) return false;
      }
      if (i >= script.size()) return false;
      const char command = script[i++];
      if (command == 's' || command == 'y') {
        if (i >= script.size()) return false;
        const char delimiter = script[i];
        // Each pass moves from one delimiter to the next. In `s/a/b/g` the index goes from 1 to 3
        // and then 5, and the step after the loop puts it on the flags at 6.
        for (int part = 0; part < 2; ++part) {
          std::size_t close = i + 1;
          while (close < script.size() && script[close] != delimiter) {
            // Skips the escaped character, so the `\/` in `s/a\/b/c/` does not end the pattern.
            if (script[close] == '\\') ++close;
            ++close;
          }
          if (close >= script.size()) return false;
          i = close;
        }
        ++i;
        while (i < script.size() && script[i] != ';' && script[i] != '\n') {
          const char flag = script[i++];
          // The flags `e`, which runs the result as a command, and `w`, which writes to a file,
          // are missing on purpose from this list. So is everything else not named in it.
          if (!(flag == 'g' || flag == 'i' || flag == 'I' || flag == 'p' || flag == 'm' ||
                flag == 'M' || std::isdigit(static_cast<unsigned char>(flag)))) {
            return false;
          }
        }
        continue;
      }
      // These print, delete, quit or move text between sed's two buffers. Commands outside the
      // list make the script a change, `a` and `{` included, although neither writes a file.
      if (std::string_view("pdqQnNDgGhHxl=P").find(command) == std::string_view::npos) {
        return false;
      }
    }
    return true;
  }

  // awk can run commands and write files from within its program text, so that text is searched
  // after the options have been stepped over.
  void awk(Args args, Verdict& v) {
    std::size_t i = 0;
    while (i < args.size() && isOption(args[i])) {
      // These options bring in a program, a library or an extension from a file, whose contents
      // are not looked at here.
      if (args[i].text == "-f" || args[i].text.starts_with("--file") || args[i].text == "-i" ||
          args[i].text.starts_with("--include") || args[i].text.starts_with("-l") ||
          args[i].text == "-E") {
        v.changes();
        return;
      }
      // Given bare, these two take the next word. `-F,` carries its value and is passed in one
      // step.
      if (args[i].text == "-F" || args[i].text == "-v") ++i;
      ++i;
    }
    if (i >= args.size()) return;
    const std::string& program = args[i].text;
    // A plain search, so the word also counts inside a string or a variable's name.
    if (program.find("system") != std::string::npos) {
      v.dangerous(Danger::HiddenCode);
    } else if (program.find('|') != std::string::npos || program.find('>') != std::string::npos ||
               program.find("getline") != std::string::npos) {
      v.changes();
    }
  }

  // Fetching and printing counts as reading. Only options known to leave it at that are let
  // through, so `-o`, `-d` and `-X` each make the command a change.
  void curl(Args args, Verdict& v) {
    static const std::set<std::string> kQuiet = {
        "--silent",     "--show-error", "--location",   "--head",     "--include",
        "--fail",       "--verbose",    "--compressed", "--max-time", "--connect-timeout",
        "--user-agent", "--header",     "-m",           "-A",         "-H",
        "--http1.1",    "--http2",      "--ipv4",       "--ipv6",     "--retry",
        "--url"};
    // The options here whose value is the next word. That word has to be skipped, or a header text
    // starting with a dash would be read as options.
    static const std::set<std::string> kWithValue = {
        "--max-time",   "--connect-timeout", "-m",      "-A",   "-H",
        "--user-agent", "--header",          "--retry", "--url"};
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i].text;
      if (!isOption(args[i])) continue;
      if (a.starts_with("--")) {
        const std::string name = a.substr(0, a.find('='));
        if (!kQuiet.contains(name)) v.changes();
        // Compares the whole word and not the name cut at `=`: `--max-time 5` uses up two words,
        // `--max-time=5` one.
        if (kWithValue.contains(a)) ++i;
        continue;
      }
      if (kWithValue.contains(a)) {
        ++i;
        continue;
      }
      // Every letter of a cluster must be known: `-sSL` passes, and in `-sSLo` the o makes it a
      // change.
      for (char flag : a.substr(1)) {
        if (std::string_view("sSLIifvk46").find(flag) == std::string_view::npos) v.changes();
      }
    }
  }

  void packageManager(const std::string& name, Args args, Verdict& v) {
    auto ops = operands(args);
    if (args.size() == 1 &&
        (args[0].text == "--version" || args[0].text == "-v" || args[0].text == "-V")) {
      return;
    }
    // dlx, like `pipx run` below, downloads a package and runs it at once, so it gets the same
    // reason as npx.
    if ((name == "pnpm" || name == "yarn") && !ops.empty() && ops[0]->text == "dlx") {
      v.dangerous(Danger::InternetScript);
      return;
    }
    if (name == "pipx" && !ops.empty() && ops[0]->text == "run") {
      v.dangerous(Danger::InternetScript);
      return;
    }
    // A manager called without a subcommand is a change, because a bare `yarn` installs the
    // project's packages.
    if (ops.empty() || !kPackageReads.contains(ops[0]->text)) {
      v.changes();
      return;
    }
    // `npm config get x` reads; `npm config set` and a bare `npm config` do not count as reading.
    if (ops[0]->text == "config" &&
        !(ops.size() >= 2 && (ops[1]->text == "get" || ops[1]->text == "list"))) {
      v.changes();
    }
  }

  // The options and operands of one program, with its name in lower case.
  void program(const std::string& name, const SimpleCommand& c, Args args, int depth, Verdict& v) {
    // The first matching rule returns, so the order of the branches is part of the rating. Tables
    // that decide by name come first and those of plain readers and changers last, so a program
    // with a rule for its options needs its branch above them.
    if (kAdmin.contains(name)) {
      v.dangerous(Danger::Admin);
      return;
    }
    if (name == "start-process") {
      if (hasWord(args, "RunAs") || hasWord(args, "runas")) v.dangerous(Danger::Admin);
      v.changes();
      return;
    }
    if (kDeleters.contains(name)) {
      v.dangerous(Danger::Deletes);
      return;
    }
    if (kDiskTools.contains(name) || name.starts_with("mkfs.") || name.starts_with("newfs_")) {
      v.dangerous(Danger::EraseDisk);
      return;
    }
    if (kShutdown.contains(name)) {
      v.dangerous(Danger::Shutdown);
      return;
    }
    if (kKillers.contains(name)) {
      v.dangerous(Danger::StopsPrograms);
      return;
    }
    if (kRunFromRegistry.contains(name)) {
      v.dangerous(Danger::InternetScript);
      return;
    }
    if (kShells.contains(name)) return shell(c, args, depth, v);
    // Versioned names such as `python3.12` share the inline options of `python3`.
    if (kInterpreters.contains(name) || name.starts_with("python3.")) {
      return interpreter(kInterpreters.contains(name) ? name : "python3", c, args, depth, v);
    }
    if (name == "eval" || name == "trap" || name == "alias" || name == "source" || name == ".") {
      // eval, trap and alias run text as code later; source runs a file in this shell.
      if (name == "eval") {
        for (const ShellWord& a : args) inlineCode(a, depth, v);
        if (args.empty()) return;
        return;
      }
      if (name == "source" || name == ".") {
        if (!args.empty()) scriptFile(args[0], depth, v);
        return;
      }
      // Without arguments `alias` and `trap` only list what is set.
      if (!args.empty()) v.dangerous(Danger::HiddenCode);
      return;
    }
    if (name == "exec" || name == "nohup" || name == "time" || name == "builtin" ||
        name == "noglob" || name == "nocorrect" || name == "-") {
      return wrapped(c, args, depth, v, true);
    }
    if (name == "command") {
      if (hasShortFlag(args, 'v') || hasShortFlag(args, 'V')) return;
      return wrapped(c, args.subspan(skipOptions(args, {})), depth, v, true);
    }
    // `nice -n 5 rm x` is rated as `rm x`.
    if (name == "nice") return wrapped(c, args.subspan(skipOptions(args, {"-n"})), depth, v, true);
    if (name == "timeout" || name == "gtimeout") {
      std::size_t i = skipOptions(args, {"-s", "-k", "--signal", "--kill-after"});
      // One more word is dropped for the duration. In `timeout -s KILL 5 rm x` the options end at
      // index 2, so the command starts at 3. The min covers a call with no duration.
      return wrapped(c, args.subspan(std::min(i + 1, args.size())), depth, v, true);
    }
    if (name == "caffeinate") {
      return wrapped(c, args.subspan(skipOptions(args, {"-t", "-w"})), depth, v, true);
    }
    if (name == "stdbuf") return wrapped(c, args.subspan(skipOptions(args, {})), depth, v, true);
    if (name == "env") {
      // This option splits one string into a command and its arguments, so the program to rate is
      // not there as a word of its own.
      if (hasShortFlag(args, 'S') || hasLong(args, "--split-string")) {
        v.dangerous(Danger::HiddenCode);
        return;
      }
      std::size_t i = skipOptions(args, {"-u", "--unset", "-C", "--chdir"});
      SimpleCommand inner;
      inner.input = c.input;
      inner.upstream = c.upstream;
      // Moved into the inner command's assignments so that simple() judges them like those written
      // in front of a program: `env LD_PRELOAD=x ls` is a change, `env TZ=UTC ls` is not.
      while (i < args.size() && args[i].text.find('=') != std::string::npos &&
             !args[i].text.starts_with("=")) {
        inner.assignments.push_back(args[i]);
        ++i;
      }
      if (i >= args.size()) {
        // A bare `env` prints the variables and reads. Assignments without a program still have to
        // be judged, hence the call with no words.
        if (!inner.assignments.empty()) v.merge(simple(inner, {}, depth));
        return;
      }
      inner.words.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      // The words passed are a view of inner.words, so `inner` has to stay alive and unmodified
      // until simple() returns.
      v.merge(simple(inner, inner.words, depth));
      return;
    }
    if (name == "xargs") {
      // The options that take a separate word; one missing here would have its value taken for the
      // program. The arguments xargs adds at run time are unknown, but `xargs rm` is already
      // dangerous by its name.
      std::size_t i =
          skipOptions(args, {"-n", "-L", "-P", "-I", "-d", "-s", "-E", "-a", "-J", "-R", "-S"});
      return wrapped(c, args.subspan(i), depth, v, false);
    }
    if (name == "find") return find(args, depth, v);
    if (name == "git") return git(args, depth, v);
    if (name == "sed" || name == "gsed") return sed(args, v);
    if (name == "awk" || name == "gawk" || name == "nawk" || name == "mawk") return awk(args, v);
    if (name == "curl") return curl(args, v);
    if (name == "wget") {
      // It saves what it fetches unless told to print it.
      if (!(hasWord(args, "-O-") || hasWord(args, "-qO-") ||
            (hasWord(args, "-O") && hasWord(args, "-")) || hasWord(args, "--output-document=-"))) {
        v.changes();
      }
      return;
    }
    if (kPackageManagers.contains(name)) return packageManager(name, args, v);
    if (name == "truncate") {
      v.dangerous(Danger::Overwrites);
      return;
    }
    if (name == "mv" || name == "cp" || name == "rsync" || name == "scp") {
      // The prefix also covers variants such as `--delete-after`. There is no return here, because
      // the destination may add a reason of its own.
      if (name == "rsync" && std::any_of(args.begin(), args.end(), [](const ShellWord& w) {
            return w.text.starts_with("--delete") || w.text == "--remove-source-files";
          })) {
        v.dangerous(Danger::Deletes);
      }
      // mv takes every operand away from where it was; the others write only the last.
      const auto ops = operands(args);
      // For `cp a b c` the loop starts at index 2 and looks at `c` alone; for mv it starts at 0.
      // The empty test keeps size() - 1 from wrapping around to a huge index.
      for (std::size_t i = name == "mv" ? 0 : (ops.empty() ? 0 : ops.size() - 1); i < ops.size();
           ++i) {
        if (isPrecious(*ops[i])) v.dangerous(Danger::Overwrites);
        if (ops[i]->literal() && isSystemPath(ops[i]->text)) v.dangerous(Danger::SystemSettings);
      }
      v.changes();
      return;
    }
    if (name == "chmod" || name == "chown" || name == "chgrp" || name == "icacls") {
      // `/T` is how icacls asks for whole folder trees. Without recursion the command is only a
      // change.
      if (hasShortFlag(args, 'R') || hasLong(args, "--recursive") || hasWord(args, "/T")) {
        v.dangerous(Danger::Permissions);
      }
      v.changes();
      return;
    }
    if (name == "tee") {
      // A bare `tee` just copies its input to its output and stays a read.
      for (const ShellWord* op : operands(args)) {
        if (op->text != "/dev/null") v.changes();
      }
      return;
    }
    if (name == "sort") {
      if (hasShortFlag(args, 'o') || hasLong(args, "--output")) v.changes();
      // The option names a program that sort starts for its temporary files.
      if (hasLong(args, "--compress-program")) v.dangerous(Danger::HiddenCode);
      return;
    }
    if (name == "man") {
      // A pager or browser named on the command line is a command of its own.
      if (hasShortFlag(args, 'P') || hasLong(args, "--pager") || hasShortFlag(args, 'H') ||
          hasLong(args, "--html")) {
        v.dangerous(Danger::HiddenCode);
      }
      return;
    }
    if (name == "uniq" || name == "xxd") {
      // The second operand of these two is the output file, as in `uniq in out`. The separate
      // value of an option counts too, so `uniq -f 1 in` is a change.
      if (operands(args).size() > 1) v.changes();
      return;
    }
    if (name == "base64") {
      if (hasShortFlag(args, 'o') || hasLong(args, "--output")) v.changes();
      return;
    }
    if (name == "date") {
      if (hasShortFlag(args, 's') || hasLong(args, "--set")) v.changes();
      // The value of an option counts as an operand here, so `date -d tomorrow` is a change
      // although it only prints.
      for (const ShellWord* op : operands(args)) {
        if (!op->text.starts_with("+")) v.changes();  // BSD date sets the clock from one
      }
      return;
    }
    if (name == "hostname") {
      // Given a name, the command sets it; bare, it prints the current one.
      if (!operands(args).empty()) v.changes();
      return;
    }
    if (name == "tar" || name == "bsdtar") {
      // With these options tar starts another program while it works, even when it is only
      // listing.
      for (const char* runs : {"--to-command", "--use-compress-program", "--checkpoint-action",
                               "--info-script", "--new-volume-script", "--rsh-command"}) {
        if (hasLong(args, runs)) v.dangerous(Danger::HiddenCode);
      }
      if (hasWord(args, "-I") || hasWord(args, "-F")) v.dangerous(Danger::HiddenCode);
      // The first word holds the mode letters, with or without a dash: `tf a.tar` and `-tvf a.tar`
      // both list. `--extract` contains a t as well, but its x rules it out.
      const std::string mode = args.empty() ? "" : args[0].text;
      const bool listing =
          hasLong(args, "--list") ||
          (mode.find('t') != std::string::npos && mode.find_first_of("xcru") == std::string::npos);
      if (!listing) v.changes();
      return;
    }
    if (name == "unzip") {
      if (!(hasShortFlag(args, 'l') || hasShortFlag(args, 'v') || hasShortFlag(args, 'Z') ||
            hasShortFlag(args, 't'))) {
        v.changes();
      }
      return;
    }
    if (name == "gzip" || name == "gunzip" || name == "bzip2" || name == "xz" || name == "zstd") {
      // `-c` writes to standard output, `-l` lists and `-t` tests. In the other forms the tool
      // replaces the file with its packed or unpacked version or writes one beside it.
      if (!(hasShortFlag(args, 'c') || hasShortFlag(args, 'l') || hasShortFlag(args, 't') ||
            hasLong(args, "--stdout"))) {
        v.changes();
      }
      return;
    }
    if (name == "crontab") {
      // `-r` removes the person's whole table at once, while `-l` as the sole word prints it.
      // Editing it or installing a new one is a change.
      if (hasShortFlag(args, 'r')) {
        v.dangerous(Danger::SystemSettings);
      } else if (!(args.size() == 1 && args[0].text == "-l")) {
        v.changes();
      }
      return;
    }
    if (name == "launchctl" || name == "systemctl") {
      // Only the first word is looked at, so with an option in front, as in `systemctl --user
      // status x`, the command falls to the settings reason below.
      const std::string sub = args.empty() ? "" : args[0].text;
      if (sub == "list" || sub == "print" || sub == "status" || sub.starts_with("list-") ||
          sub.starts_with("is-") || sub == "show" || sub == "cat") {
        return;
      }
      if (sub == "reboot" || sub == "poweroff" || sub == "halt") {
        v.dangerous(Danger::Shutdown);
      } else if (sub == "kill") {
        v.dangerous(Danger::StopsPrograms);
      } else {
        v.dangerous(Danger::SystemSettings);
      }
      return;
    }
    if (name == "diskutil") {
      // The verbs are written in mixed case, such as `eraseDisk`, so they are compared in lower
      // case.
      const std::string sub = args.empty() ? "" : lower(args[0].text);
      if (sub == "list" || sub == "info" || sub == "activity") return;
      if (sub.starts_with("erase") || sub.starts_with("partition") || sub.starts_with("zero") ||
          sub.starts_with("secureerase") || sub.starts_with("randomdisk") || sub == "reformat") {
        v.dangerous(Danger::EraseDisk);
        return;
      }
      v.changes();
      return;
    }
    if (name == "defaults") {
      const std::string sub = args.empty() ? "" : args[0].text;
      if (!(sub == "read" || sub == "domains" || sub == "find" || sub == "read-type")) v.changes();
      return;
    }
    if (name == "networksetup" || name == "systemsetup" || name == "scutil" || name == "pmset" ||
        name == "nvram" || name == "csrutil" || name == "spctl" || name == "dscl" ||
        name == "sysctl" || name == "set-executionpolicy" || name == "reg" || name == "bcdedit") {
      // These tools count as dangerous until a word shows that the call reads, so a bare call does
      // not pass as reading.
      bool reads = false;
      for (const ShellWord& a : args) {
        const std::string t = lower(a.text);
        if (t.starts_with("-get") || t.starts_with("-list") || t == "--get" || t == "-g" ||
            t == "status" || t == "--status" || t == "-p" || t == "-read" || t == "-list" ||
            t == "query" || t == "--assess" || t == "-a" || t == "-n") {
          reads = true;
        }
        if (t.find('=') != std::string::npos || t == "-w" || t.starts_with("-set") || t == "add" ||
            t == "delete" || t == "-delete" || t == "-create") {
          // A word that writes outweighs those that read, wherever it stands, and ending the loop
          // keeps a later word from undoing that. `sysctl -n a.b` reads; `sysctl -n a.b=1` does
          // not.
          reads = false;
          break;
        }
      }
      if (!reads || name == "set-executionpolicy") v.dangerous(Danger::SystemSettings);
      return;
    }
    if (name == "softwareupdate") {
      if (!(hasShortFlag(args, 'l') || hasLong(args, "--list"))) v.changes();
      return;
    }
    if (name == "ifconfig") {
      // One operand names the interface to show; a second one sets something, as in `ifconfig en0
      // down`.
      if (operands(args).size() > 1) v.changes();
      return;
    }
    // Reached by readers that have no branch of their own above. `man` is in the table too, but
    // its branch has returned by now.
    if (kReaders.contains(name)) return;
    if (kChangers.contains(name)) {
      v.changes();
      return;
    }
    v.changes();  // not known here
  }
};

}  // namespace

const char* riskLevelName(RiskLevel level) {
  switch (level) {
    case RiskLevel::Read:
      return "read";
    case RiskLevel::Change:
      return "change";
    case RiskLevel::Danger:
      return "danger";
  }
  // A value outside the enumerators is named as a change, so it does not pass for reading.
  return "change";
}

// The entry point: rates the text from depth 0 and turns the verdict into a level with its reason.
CommandRisk assessCommand(std::string_view command) {
  // Longer than any command a run takes (a character is at most four bytes): not read at all.
  if (command.size() > 4 * kMaxCommandCharacters) {
    // Rated a change because nothing is known about the text, and returned before parsing, so the
    // size test also bounds the work done below.
    return {RiskLevel::Change, std::string(kChangesFiles)};
  }
  Rater rater;
  Verdict v = rater.script(command, 0);
  // Text that shows differently from what runs (direction marks, invisible characters,
  // control characters) is never plain reading.
  if (hasHiddenCharacter(command) || firstControlCharacter(command)) v.changes();
  if (v.danger) return {RiskLevel::Danger, std::string(dangerText(*v.danger))};
  if (v.change) return {RiskLevel::Change, std::string(kChangesFiles)};
  // Reached only when nothing raised the verdict. Reading is the one level that comes without a
  // reason.
  return {RiskLevel::Read, std::nullopt};
}

}  // namespace tessaline
