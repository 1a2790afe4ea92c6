// Build step: turns the name and place lists of Debian's data packages into a C++ source file
// that the engine compiles in, so the engine needs no data files at run time.
//
//   gazetteer_gen OUT.cpp --dict WORDS_FILE --yaml FILE...
//
// YAML files are the locale files of the Faker data set (ruby-faker): flow lists ("key: [a, b]")
// and block lists ("key:\n  - a") under a section ("name", "address", "company"). A missing
// input yields empty lists; the engine then reports names and places as degraded.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/trim.hpp"

namespace {

// Trimmed, and without the quotes around a quoted YAML value.
std::string trim(std::string_view text) {
  std::string s = tessaline::base::trimmed(text);
  if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front())
    s = s.substr(1, s.size() - 2);
  return s;
}

std::vector<std::string> splitFlow(const std::string& body) {
  std::vector<std::string> items;
  std::string cur;
  char quote = 0;
  for (const char c : body) {
    if (quote) {
      if (c == quote) quote = 0;
      cur += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      cur += c;
    } else if (c == ',') {
      items.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!trim(cur).empty()) items.push_back(trim(cur));
  return items;
}

std::string listFor(const std::string& section, const std::string& key) {
  if (key.find("first_name") != std::string::npos) return "first";
  if (key.find("last_name") != std::string::npos) return "last";
  if (section == "address") {
    if (key == "city" || key == "city_name") return "city";
    if (key == "state" || key == "state_name" || key == "region" || key == "province" ||
        key == "community")
      return "region";
    if (key == "country" || key == "default_country") return "country";
    if (key == "time_zone") return "zone";
  }
  if (section == "company" && key == "suffix") return "orgSuffix";
  return {};
}

bool usable(const std::string& item) {
  if (item.empty() || item.size() > 60) return false;
  if (item.find("#{") != std::string::npos || item.find('#') != std::string::npos) return false;
  return std::isupper(static_cast<unsigned char>(item[0])) ||
         static_cast<unsigned char>(item[0]) >= 0x80;
}

void addItem(std::map<std::string, std::set<std::string>>& lists, const std::string& list,
             std::string item) {
  if (list == "zone") {
    const auto slash = item.rfind('/');
    if (slash == std::string::npos) return;
    item = item.substr(slash + 1);
    std::replace(item.begin(), item.end(), '_', ' ');
    lists["city"].insert(item);
    return;
  }
  if (usable(item)) lists[list].insert(item);
}

void readYaml(const std::string& path, std::map<std::string, std::set<std::string>>& lists) {
  std::ifstream in(path);
  std::string line;
  std::map<std::size_t, std::string> keyAt;  // indentation -> key
  std::string blockList;                     // list being read as "- item" lines
  std::size_t blockIndent = 0;
  while (std::getline(in, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line[indent] == '#') continue;
    const std::string rest = line.substr(indent);
    if (!blockList.empty() && indent > blockIndent && rest.rfind("- ", 0) == 0) {
      addItem(lists, blockList, trim(rest.substr(2)));
      continue;
    }
    blockList.clear();
    const auto colon = rest.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = rest.substr(0, colon);
    if (key.find(' ') != std::string::npos) continue;
    for (auto it = keyAt.begin(); it != keyAt.end();)
      it = it->first >= indent ? keyAt.erase(it) : std::next(it);
    keyAt[indent] = key;
    // The section is the key two levels above (locale: faker: SECTION: key).
    std::string section;
    if (keyAt.size() >= 2) section = std::prev(keyAt.end(), 2)->second;
    const std::string list = listFor(section, key);
    const std::string value = trim(rest.substr(colon + 1));
    if (list.empty()) continue;
    if (value.empty()) {
      blockList = list;
      blockIndent = indent;
    } else if (value.front() == '[' && value.back() == ']') {
      for (auto& item : splitFlow(value.substr(1, value.size() - 2))) addItem(lists, list, item);
    }
  }
}

void readDict(const std::string& path, std::set<std::string>& words) {
  std::ifstream in(path);
  std::string w;
  while (std::getline(in, w)) {
    if (w.size() < 2 || w.find('\'') != std::string::npos) continue;
    bool lower = true;
    for (const char c : w) lower &= c >= 'a' && c <= 'z';
    if (lower) words.insert(w);
  }
}

void writeList(std::ofstream& out, const std::string& name, const std::set<std::string>& items) {
  out << "extern const char* const " << name << "[];\nconst char* const " << name << "[] = {\n";
  for (const auto& item : items) {
    out << "    \"";
    for (const char c : item) {
      if (c == '"' || c == '\\') out << '\\';
      out << c;
    }
    out << "\",\n";
  }
  out << "    nullptr};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: gazetteer_gen OUT.cpp [--dict FILE] [--yaml FILE...]\n";
    return 2;
  }
  std::map<std::string, std::set<std::string>> lists;
  std::set<std::string> common;
  std::string mode;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dict" || arg == "--yaml") {
      mode = arg;
      continue;
    }
    if (mode == "--dict") readDict(arg, common);
    if (mode == "--yaml") readYaml(arg, lists);
  }
  std::ofstream out(argv[1]);
  out << "// Generated by gazetteer_gen from Debian's ruby-faker and wamerican data. Do not edit.\n"
      << "namespace engine::privacy::gazetteer_data {\n";
  writeList(out, "kFirstNames", lists["first"]);
  writeList(out, "kLastNames", lists["last"]);
  writeList(out, "kCities", lists["city"]);
  writeList(out, "kRegions", lists["region"]);
  writeList(out, "kCountries", lists["country"]);
  writeList(out, "kOrgSuffixes", lists["orgSuffix"]);
  writeList(out, "kCommonWords", common);
  out << "}  // namespace engine::privacy::gazetteer_data\n";
  std::cerr << "gazetteer: " << lists["first"].size() << " first names, " << lists["last"].size()
            << " last names, " << lists["city"].size() << " cities, " << lists["region"].size()
            << " regions, " << lists["country"].size() << " countries, " << common.size()
            << " common words\n";
  return out ? 0 : 1;
}
