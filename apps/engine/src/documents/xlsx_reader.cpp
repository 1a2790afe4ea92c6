// Excel workbooks: every sheet in the workbook's order under its name, cells row by row in
// reading order, values as the sheet shows them (shared strings, booleans, dates).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "documents/ooxml_parts.hpp"
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/zip_archive.hpp"

namespace engine::documents {

namespace {

constexpr const char* kDamaged = "This Excel workbook is damaged and could not be opened.";

std::string richText(const pugi::xml_node& si) {
  // A string item is plain <t> or runs <r><t>; phonetic runs (<rPh>) are not its text.
  std::string out;
  for (const auto& c : si.children()) {
    const auto name = localName(c);
    if (name == "t") {
      out += c.child_value();
    } else if (name == "r") {
      for (const auto& t : c.children()) {
        if (localName(t) == "t") out += t.child_value();
      }
    }
  }
  return out;
}

// Cells point into this list by position, so an item without text still takes a slot. When the
// workbook has no shared strings part the list is empty, and cells that refer to it read as blank.
std::vector<std::string> sharedStrings(ZipArchive& archive, const std::vector<Relationship>& rels) {
  std::vector<std::string> out;
  for (const auto& rel : rels) {
    if (!relationshipIs(rel, "sharedStrings")) continue;
    pugi::xml_document doc;
    if (!loadXmlPart(doc, archive, rel.target, kDamaged)) break;
    for (const auto& si : doc.document_element().children()) {
      if (localName(si) == "si") out.push_back(richText(si));
    }
    break;
  }
  return out;
}

bool isDateFormatCode(std::string_view code) {
  // Date letters outside quoted text, escapes and [colour]/[$-locale] sections.
  bool quoted = false;
  int bracket = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\\' || c == '_' || c == '*') {
      // The next character is a literal, a width or a fill, so a letter there says nothing about
      // dates.
      ++i;
      continue;
    }
    if (c == '[') ++bracket;
    if (c == ']' && bracket > 0) --bracket;
    if (bracket > 0) continue;
    const char l = static_cast<char>(c | 0x20);
    // An m can also mean minutes, so it counts only when the code holds a y or d: "m/yy" is a
    // date, "mm:ss" is not. In "[Red]0.00" the d sits inside brackets and never gets here.
    if (l == 'y' || l == 'd' || (l == 'm' && code.find_first_of("yd") != std::string_view::npos)) {
      return true;
    }
  }
  return false;
}

// For each cell style index, whether it shows a date.
std::vector<bool> dateStyles(ZipArchive& archive, const std::vector<Relationship>& rels) {
  std::vector<bool> out;
  for (const auto& rel : rels) {
    if (!relationshipIs(rel, "styles")) continue;
    pugi::xml_document doc;
    if (!loadXmlPart(doc, archive, rel.target, kDamaged)) break;
    // Custom formats are gathered before the cell styles, which name their format only by id. Each
    // xf then adds exactly one entry, date or not, because a cell's s attribute is a position in
    // this list.
    std::set<long long> customDates;
    if (const auto fmts = childNamed(doc.document_element(), "numFmts")) {
      for (const auto& f : fmts.children()) {
        if (isDateFormatCode(f.attribute("formatCode").value())) {
          customDates.insert(f.attribute("numFmtId").as_llong());
        }
      }
    }
    if (const auto xfs = childNamed(doc.document_element(), "cellXfs")) {
      for (const auto& xf : xfs.children()) {
        if (localName(xf) != "xf") continue;
        const long long id = xf.attribute("numFmtId").as_llong();
        const bool builtIn = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) ||
                             (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
        out.push_back(builtIn || customDates.count(id) > 0);
      }
    }
    break;
  }
  return out;
}

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  // Years are counted from 1 March, which puts the leap day last, within eras of 400 years. For
  // day 0: z is 719468, era 4, doe 135080, yoe 369 and doy 306, so mp is 10 and d is 1. That gives
  // month 1, and as January belongs to the next calendar year, 1969 becomes 1970.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

// The whole part of the serial is the day and the fraction the time. "45292.75" in the 1900 system
// becomes day 19723 after the shifts, and 0.75 is 64800 seconds, so the result is "2024-01-01
// 18:00". A whole number gives the date alone. Text that does not start with a number, and values
// that are negative, not finite or above the limit, come back unchanged.
std::string serialToDate(const std::string& raw, bool date1904) {
  char* end = nullptr;
  const double v = std::strtod(raw.c_str(), &end);
  if (end == raw.c_str() || !std::isfinite(v) || v < 0 || v > 2958465) return raw;
  long long days = static_cast<long long>(std::floor(v));
  const double fraction = v - static_cast<double>(days);
  // Serial 60 is the 29 February 1900 that never was; later serials are one day ahead.
  if (!date1904) {
    if (days >= 60) --days;
    days -= 25568;  // serial 1 is 1900-01-01, day -25567 counted from 1970-01-01
  } else {
    days -= 24107;  // 1904-01-01 → 1970 day -24107
  }
  long long y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  char buf[48];
  const long long seconds = std::llround(fraction * 86400.0);
  if (seconds > 0 && seconds < 86400) {
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld", y, m, d, seconds / 3600,
                  (seconds / 60) % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", y, m, d);
  }
  return buf;
}

// "BC12" → (row 12, column index of BC); column -1 when the reference is missing.
void parseReference(std::string_view ref, long long& row, long long& col) {
  col = -1;
  row = -1;
  std::size_t i = 0;
  long long c = 0;
  // Letters count as digits 1 to 26 with no zero, hence the + 1 here and the - 1 for the
  // zero-based column: "BC" is 2 * 26 + 3 = 55, so column 54. The bound on c stops a long run of
  // letters from overflowing.
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c < 100000) {
    c = c * 26 + (ref[i] - 'A' + 1);
    ++i;
  }
  if (i == 0) return;
  col = c - 1;
  long long r = 0;
  while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r < 100000000) {
    r = r * 10 + (ref[i] - '0');
    ++i;
  }
  row = r;
}

// The cell's type decides before its style does: only a cell whose type is none of those listed
// can become a date. A missing style counts as style 0, and a style past the end of the list
// leaves the value as stored.
std::string cellValue(const pugi::xml_node& c, const std::vector<std::string>& strings,
                      const std::vector<bool>& dates, bool date1904) {
  const std::string_view type = c.attribute("t").value();
  const std::string v = childNamed(c, "v").child_value();
  if (type == "s") {
    char* end = nullptr;
    const unsigned long long i = std::strtoull(v.c_str(), &end, 10);
    // The stored value is an index here; one that is not a number or lies past the list gives
    // empty text.
    return (end != v.c_str() && i < strings.size()) ? strings[i] : std::string();
  }
  if (type == "inlineStr") return richText(childNamed(c, "is"));
  if (type == "b") return v == "1" ? "TRUE" : "FALSE";
  if (type == "str" || type == "e" || type == "d") return v;
  const long long style = c.attribute("s").as_llong(0);
  if (!v.empty() && style >= 0 && static_cast<std::size_t>(style) < dates.size() && dates[style]) {
    return serialToDate(v, date1904);
  }
  return v;
}

std::string readSheet(ZipArchive& archive, const std::string& part,
                      const std::vector<std::string>& strings, const std::vector<bool>& dates,
                      bool date1904, std::size_t textSoFar) {
  pugi::xml_document doc;
  if (!loadXmlPart(doc, archive, part, kDamaged)) return {};
  const auto data = childNamed(doc.document_element(), "sheetData");
  // Rows and cells are normally in order already; sorting keeps reading order when not.
  std::map<long long, std::map<long long, std::string>> grid;
  // Rows and cells may leave out their reference; each then takes the place after the one before
  // it.
  long long nextRow = 1;
  std::size_t held = 0;  // bytes of cell text gathered so far, checked as it grows
  for (const auto& row : data.children()) {
    if (localName(row) != "row") continue;
    long long r = row.attribute("r").as_llong(nextRow);
    nextRow = r + 1;
    long long nextCol = 0;
    for (const auto& c : row.children()) {
      if (localName(c) != "c") continue;
      long long cr, cc;
      parseReference(c.attribute("r").value(), cr, cc);
      if (cc < 0) cc = nextCol;
      nextCol = cc + 1;
      std::string value = cellValue(c, strings, dates, date1904);
      // A sheet row must stay one line of output, so line breaks inside a cell become spaces.
      for (char& ch : value) {
        if (ch == '\n' || ch == '\r') ch = ' ';
      }
      held += value.size();
      // A long shared string costs the file only a few bytes for each cell that repeats it, so the
      // text is checked before each value is stored, with the earlier sheets counted in.
      archive.checkTextSize(textSoFar + held);
      // Empty values are not stored, so a row without any text gives no line. If two cells claim
      // the same place, the later one with text wins.
      if (!value.empty()) grid[r][cc] = std::move(value);
    }
  }
  std::string out;
  for (const auto& [r, cells] : grid) {
    // Empty cells between filled ones keep their place (up to a few), so columns line up.
    std::vector<std::string> row;
    long long col = 0;
    for (const auto& [c, value] : cells) {
      // With only A and D filled, col is 1 when D (c = 3) arrives, so two blanks go in and the
      // line reads "a |  |  | d". A wider gap adds 8 at most, so one far-off cell cannot produce a
      // huge line.
      for (long long g = std::min<long long>(c - col, 8); g > 0; --g) row.emplace_back();
      row.push_back(value);
      col = c + 1;
    }
    std::string line;
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (k > 0) line += " | ";
      line += row[k];
    }
    out += line + '\n';
  }
  return out;
}

}  // namespace

// Shared strings and date styles are loaded once, before the sheets whose cells need them. Only
// the workbook part is required here: a sheet for which loadXmlPart returns false still gets its
// heading, with nothing below it.
ExtractedText readXlsx(ZipArchive& archive, const std::string& mainPart) {
  ExtractedText out;
  out.format = "xlsx";
  pugi::xml_document workbook;
  if (!loadXmlPart(workbook, archive, mainPart, kDamaged)) throw ReadingFailure(kDamaged);
  const auto root = workbook.document_element();
  const bool date1904 = childNamed(root, "workbookPr").attribute("date1904").as_bool(false);

  const auto rels = relationshipsOf(archive, mainPart, kDamaged);
  const auto strings = sharedStrings(archive, rels);
  const auto dates = dateStyles(archive, rels);

  std::set<std::string> seenSheets;  // a sheet listed twice is read once
  for (const auto& sheet : childNamed(root, "sheets").children()) {
    if (localName(sheet) != "sheet") continue;
    std::string relId;
    for (const auto& attr : sheet.attributes()) {
      const std::string_view name(attr.name());
      // The namespace prefix is the file's own choice, so any name ending in ":id" is accepted.
      // The plain sheetId attribute has no colon and does not match.
      if (name == "r:id" || (name.size() > 3 && name.substr(name.size() - 3) == ":id")) {
        relId = attr.value();
      }
    }
    const auto rel = std::find_if(rels.begin(), rels.end(),
                                  [&](const Relationship& r) { return r.id == relId; });
    if (rel == rels.end() || rel->external || !relationshipIs(*rel, "worksheet")) continue;
    // The key is the part's path, so two entries with different names for the same part give one
    // section, under the first name.
    if (!seenSheets.insert(rel->target).second) continue;
    const std::string body =
        readSheet(archive, rel->target, strings, dates, date1904, out.text.size());
    if (!out.text.empty()) out.text += '\n';
    out.text += std::string("Sheet: ") + sheet.attribute("name").value() + '\n' + body;
  }
  return out;
}

}  // namespace engine::documents
