// Account numbers by their column: a table (a spreadsheet read as "Name | Account | Phone", a
// Markdown table, tab-separated lines) whose heading names an account column makes every number
// in that column an account number, though no cue stands beside it.
#include <algorithm>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "privacy/detectors.hpp"
#include "privacy/validators.hpp"

namespace engine::privacy::detail {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct Cell {
  std::size_t start;
  std::size_t end;
};

// The cells of a line split at `sep` ('|' or '\t'), trimmed; a Markdown table's outer pipes
// leave no empty cell at either end.
std::vector<Cell> cellsOf(std::string_view text, std::size_t from, std::size_t to, char sep) {
  std::vector<Cell> cells;
  std::size_t s = from;
  while (s <= to) {
    std::size_t e = s;
    while (e < to && text[e] != sep) ++e;
    std::size_t a = s, b = e;
    while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r')) --b;
    cells.push_back(Cell{a, b});
    if (e >= to) break;
    s = e + 1;
  }
  if (sep == '|') {
    if (!cells.empty() && cells.front().start == cells.front().end) cells.erase(cells.begin());
    if (!cells.empty() && cells.back().start == cells.back().end) cells.pop_back();
  }
  return cells;
}

// Headings of an account column in the product's languages, in lower case without a final
// ".", ":" or "#".
bool accountHeading(std::string_view cell) {
  std::string h(cell);
  for (char& c : h) c = lowerAscii(c);
  while (!h.empty() && (h.back() == '.' || h.back() == ':' || h.back() == '#' || h.back() == ' '))
    h.pop_back();
  static constexpr std::string_view headings[] = {
      "account",
      "account no",
      "account number",
      "a/c",
      "a/c no",
      "acct",
      "acct no",
      "bank account",
      "bank account no",
      "bank account number",
      "konto",
      "kontonummer",
      "konto-nr",
      "konto nr",
      "compte",
      "n\xC2\xB0 de compte",
      "num\xC3\xA9ro de compte",
      "cuenta",
      "n\xC3\xBAmero de cuenta",
      "n\xC2\xBA de cuenta",
      "rachunek",
      "numer rachunku",
      "nr rachunku",
      "hesap",
      "hesap no",
      "hesap numaras\xC4\xB1",
      "\xE0\xA4\x96\xE0\xA4\xBE\xE0\xA4\xA4\xE0\xA4\xBE",
      "\xE0\xA4\x96\xE0\xA4\xBE\xE0\xA4\xA4\xE0\xA4\xBE \xE0\xA4\xB8\xE0\xA4\x82\xE0\xA4\x96\xE0"
      "\xA5\x8D\xE0\xA4\xAF\xE0\xA4\xBE",
      "\xE0\xA4\x96\xE0\xA4\xBE\xE0\xA4\xA4\xE0\xA4\xBE \xE0\xA4\xA8\xE0\xA4\x82\xE0\xA4\xAC\xE0"
      "\xA4\xB0"};
  for (const auto w : headings)
    if (h == w) return true;
  return false;
}

// Headings of a column of people's names.
bool personHeading(std::string_view cell) {
  std::string h(cell);
  for (char& c : h) c = lowerAscii(c);
  while (!h.empty() && (h.back() == ':' || h.back() == ' ')) h.pop_back();
  static constexpr std::string_view headings[] = {
      "name",
      "full name",
      "client",
      "client name",
      "customer",
      "customer name",
      "employee",
      "patient",
      "tenant",
      "kunde",
      "mandant",
      "nom",
      "nom complet",
      "nombre",
      "cliente",
      "imi\xC4\x99 i nazwisko",
      "klient",
      "ad\xC4\xB1 soyad\xC4\xB1",
      "m\xC3\xBC\xC5\x9Fteri",
      "\xE0\xA4\xA8\xE0\xA4\xBE\xE0\xA4\xAE",
      "\xE0\xA4\x97\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xB9\xE0\xA4\x95"};
  for (const auto w : headings)
    if (h == w) return true;
  return false;
}

// A person's name as a cell holds it: one to four words of letters, each capitalised (or in
// Devanagari), with no digits.
bool nameShaped(std::string_view v) {
  if (v.empty() || v.size() > 60) return false;
  std::size_t words = 0;
  bool start = true;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    if (c == ' ') {
      if (start) return false;
      start = true;
      continue;
    }
    if (c >= '0' && c <= '9') return false;
    if (start) {
      ++words;
      if (!((c >= 'A' && c <= 'Z') || c >= 0xC3)) return false;
      start = false;
    } else if (!(isAsciiAlnum(static_cast<char>(c)) || c >= 0x80 || c == '.' || c == '\'' ||
                 c == '-')) {
      return false;
    }
  }
  return words >= 1 && words <= 4 && !start;
}

// A Markdown table's rule under its heading: only "-", ":", "|" and spaces.
bool ruleLine(std::string_view line) {
  bool dash = false;
  for (const char c : line) {
    if (c == '-') dash = true;
    if (c != '-' && c != ':' && c != '|' && c != ' ' && c != '\t' && c != '\r') return false;
  }
  return dash;
}

}  // namespace

void findColumnValues(std::string_view text, std::vector<Finding>& out) {
  // Cheap test first: no separator at all, or no account word, means no account column.
  if (text.find('|') == std::string_view::npos && text.find('\t') == std::string_view::npos) return;
  std::size_t lineStart = 0;
  char sep = 0;
  std::size_t column = kNone;  // the account column
  std::size_t nameColumn = kNone;
  std::size_t columns = 0;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    if (sep != 0 && !ruleLine(line)) {
      // A row of the table: its cell in the account column, when it is a number.
      if (line.find(sep) == std::string_view::npos) {
        sep = 0;
      } else {
        const std::vector<Cell> cells = cellsOf(text, lineStart, lineEnd, sep);
        if (cells.size() == columns && nameColumn != kNone) {
          const Cell c = cells[nameColumn];
          if (nameShaped(text.substr(c.start, c.end - c.start)))
            out.push_back(Finding{c.start, c.end, "person", 0.85, "rules.nameColumn", false});
        }
        if (cells.size() == columns && column != kNone) {
          const Cell c = cells[column];
          const std::string_view value = text.substr(c.start, c.end - c.start);
          const bool shaped =
              !value.empty() && std::all_of(value.begin(), value.end(), [](char ch) {
                return (ch >= '0' && ch <= '9') || ch == ' ' || ch == '-';
              });
          const std::size_t digits = validators::digitsOf(value).size();
          if (shaped && digits >= 6 && digits <= 30 && value.front() != '-' && value.back() != '-')
            out.push_back(
                Finding{c.start, c.end, "bankAccount", 0.95, "rules.accountColumn", false});
        }
      }
    }
    if (sep == 0) {
      // A heading line: an account column makes it a table worth reading, and a column of
      // names is read with it.
      for (const char candidate : {'|', '\t'}) {
        if (line.find(candidate) == std::string_view::npos) continue;
        const std::vector<Cell> cells = cellsOf(text, lineStart, lineEnd, candidate);
        column = nameColumn = kNone;
        for (std::size_t k = 0; k < cells.size(); ++k) {
          const std::string_view cell = text.substr(cells[k].start, cells[k].end - cells[k].start);
          if (column == kNone && accountHeading(cell)) column = k;
          if (nameColumn == kNone && personHeading(cell)) nameColumn = k;
        }
        if (column != kNone) {
          sep = candidate;
          columns = cells.size();
          break;
        }
      }
    }
    lineStart = lineEnd + 1;
  }
}

}  // namespace engine::privacy::detail
