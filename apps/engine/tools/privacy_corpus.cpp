// The scanner's labelled corpus: generates realistic mixed business text for India, the United
// States and the European Union with sensitive values at known places, and measures the scanner's
// precision and recall per category against it.
//
//   privacy_corpus generate [--bytes N] [--seed S] > corpus.jsonl
//   privacy_corpus evaluate corpus.jsonl [--mode standard|fast|highSecurity|enterprise]
//   privacy_corpus generate-professional [--per-kind N] [--seed S] > professional.jsonl
//   privacy_corpus table [--bytes N] [--seed S]      (generate in memory, evaluate standard and
//                                                     highSecurity, print both tables, then the
//                                                     professional set's table per kind)
//   privacy_corpus results corpus.jsonl [--mode M] [--backend hyperscan|re2]
//                                                    (each document's ScanResult without its scan
//                                                     id, one line each: diff two builds' output to
//                                                     see what a change to the scanner changed)
//
// Each line of a corpus is {"text", "spans": [{"start","end","category"}], "terms": [...]}; offsets
// are bytes. Person names come from Debian's python3-fake-factory lists (and ruby-faker for India,
// which the scanner also uses), so most names are not from the scanner's own list. Hard negatives
// (versions, order ids, code, log lines, capitalised common words) carry no spans.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "privacy/detectors.hpp"
#include "privacy/scan_store.hpp"
#include "privacy/scanner.hpp"
#include "protocol/json_out.hpp"
#include "protocol/method_table.hpp"

namespace {

using engine::Json;
using engine::privacy::Mode;

struct Span {
  std::size_t start;
  std::size_t end;
  std::string category;
};

struct Document {
  std::string text;
  std::vector<Span> spans;
  std::vector<std::string> terms;
  std::string kind;  // the professional set's kind of sentence; empty in the mixed corpus
};

// ------------------------------------------------------------------------------------------
// Name data from Debian packages.

// Quoted names inside a tuple body (parsed by hand: std::regex overflows its stack on long input).
std::vector<std::string> quotedStrings(const std::string& body) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while ((pos = body.find('\'', pos)) != std::string::npos) {
    const std::size_t end = body.find('\'', pos + 1);
    if (end == std::string::npos) break;
    std::string name = body.substr(pos + 1, end - pos - 1);
    if (name.size() >= 2 && name.size() <= 40) out.push_back(std::move(name));
    pos = end + 1;
  }
  return out;
}

// first_names / last_names tuples of a python faker person provider.
void readPythonNames(const std::string& path, std::vector<std::string>& first,
                     std::vector<std::string>& last) {
  std::ifstream in(path);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string src = ss.str();
  for (const char* key : {"first_names_male", "first_names_female", "first_names", "last_names"}) {
    std::size_t pos = 0;
    while ((pos = src.find(key, pos)) != std::string::npos) {
      std::size_t k = pos + std::strlen(key);
      pos = k;
      while (k < src.size() && src[k] == ' ') ++k;
      if (k >= src.size() || src[k] != '=') continue;
      ++k;
      while (k < src.size() && (src[k] == ' ' || src[k] == '\n')) ++k;
      // Plain tuples, or weighted ones: OrderedDict((('Mary', 0.03), ...)).
      bool weighted = false;
      if (src.compare(k, 12, "OrderedDict(") == 0) {
        k += 12;
        weighted = true;
      }
      if (k >= src.size() || src[k] != '(') continue;
      const std::size_t close = src.find(weighted ? "))" : ")", k);
      if (close == std::string::npos) break;
      auto& target = std::string(key).rfind("last", 0) == 0 ? last : first;
      for (auto& n : quotedStrings(src.substr(k + 1, close - k - 1)))
        if (std::isupper(static_cast<unsigned char>(n[0]))) target.push_back(n);
      pos = close;
    }
  }
}

// A flow list ("key: [a, b]") from a ruby-faker locale file.
std::vector<std::string> yamlList(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> out;
  while (std::getline(in, line)) {
    const auto k = line.find(key + ": [");
    if (k == std::string::npos) continue;
    const auto open = line.find('[', k);
    const auto close = line.rfind(']');
    std::stringstream items(line.substr(open + 1, close - open - 1));
    std::string item;
    while (std::getline(items, item, ',')) {
      while (!item.empty() && item.front() == ' ') item.erase(0, 1);
      if (!item.empty() && item.find('#') == std::string::npos) out.push_back(item);
    }
    break;
  }
  return out;
}

struct NameData {
  std::map<std::string, std::vector<std::string>> first, last, cities;
  NameData() {
    const std::string py = "/usr/lib/python3/dist-packages/faker/providers/person/";
    const std::pair<const char*, const char*> locales[] = {
        {"US", "en_US"}, {"EU", "de_DE"}, {"EU", "fr_FR"}, {"EU", "it_IT"},
        {"EU", "es_ES"}, {"EU", "nl_NL"}, {"EU", "pl_PL"}};
    for (const auto& [j, loc] : locales)
      readPythonNames(py + loc + "/__init__.py", first[j], last[j]);
    std::string rb = "/usr/share/rubygems-integration/all/gems/faker-2.21.0/lib/locales/";
    first["IN"] = yamlList(rb + "en-IND.yml", "first_name");
    last["IN"] = yamlList(rb + "en-IND.yml", "last_name");
    cities["IN"] = yamlList(rb + "en-IND.yml", "city");
    cities["EU"] = {"Berlin",    "Munich",    "Hamburg",   "Paris",      "Lyon",
                    "Madrid",    "Barcelona", "Rome",      "Milan",      "Amsterdam",
                    "Rotterdam", "Vienna",    "Warsaw",    "Lisbon",     "Brussels",
                    "Dublin",    "Prague",    "Stockholm", "Copenhagen", "Helsinki"};
    cities["US"] = {"Chicago",     "Houston",  "Phoenix",       "Denver",  "Seattle",  "Boston",
                    "Los Angeles", "New York", "San Francisco", "Detroit", "Portland", "Dallas"};
    for (const auto* j : {"IN", "US", "EU"}) {
      if (first[j].empty()) first[j] = {"Alex", "Maria", "John"};
      if (last[j].empty()) last[j] = {"Miller", "Rossi", "Shah"};
    }
  }
};

// ------------------------------------------------------------------------------------------
// Value generators: every value is valid by construction (checksums included).

class Gen {
 public:
  explicit Gen(unsigned seed) : rng_(seed) {}

  int num(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <typename T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(num(0, static_cast<int>(v.size()) - 1))];
  }
  std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + num(0, 9));
    return s;
  }
  std::string alnum(int n, const char* alphabet =
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") {
    const std::string a = alphabet;
    std::string s;
    for (int i = 0; i < n; ++i)
      s += a[static_cast<std::size_t>(num(0, static_cast<int>(a.size()) - 1))];
    return s;
  }

  std::string luhnComplete(std::string body) {
    for (char c = '0'; c <= '9'; ++c) {
      std::string t = body + c;
      int sum = 0;
      bool twice = false;
      for (auto it = t.rbegin(); it != t.rend(); ++it) {
        int d = *it - '0';
        if (twice) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
        twice = !twice;
      }
      if (sum % 10 == 0) return t;
    }
    return body + "0";
  }
  std::string card() {
    const int kind = num(0, 2);
    if (kind == 2) {
      const std::string n = luhnComplete("37" + digits(12));
      return n.substr(0, 4) + " " + n.substr(4, 6) + " " + n.substr(10);
    }
    const std::string n =
        luhnComplete((kind == 0 ? "4" + digits(14) : "5" + std::to_string(num(1, 5)) + digits(13)));
    const std::string sep = num(0, 1) ? " " : "-";
    return n.substr(0, 4) + sep + n.substr(4, 4) + sep + n.substr(8, 4) + sep + n.substr(12);
  }
  std::string iban() {
    static const std::vector<std::pair<std::string, int>> countries = {
        {"DE", 18}, {"FR", 23}, {"ES", 20}, {"IT", 23}, {"NL", 14}, {"GB", 18}, {"BE", 12}};
    const auto& [cc, len] = pick(countries);
    std::string bban;
    if (cc == "NL")
      bban = alnum(4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + digits(10);
    else if (cc == "GB")
      bban = alnum(4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + digits(14);
    else if (cc == "IT")
      bban = alnum(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + digits(22);
    else
      bban = digits(len);
    std::string moved = bban + cc + "00";
    int rem = 0;
    for (const char c : moved) {
      if (c >= '0' && c <= '9')
        rem = (rem * 10 + (c - '0')) % 97;
      else
        rem = (rem * 100 + (c - 'A' + 10)) % 97;
    }
    const int check = 98 - rem;
    std::string raw = cc + (check < 10 ? "0" : "") + std::to_string(check) + bban;
    std::string spaced;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (i > 0 && i % 4 == 0) spaced += ' ';
      spaced += raw[i];
    }
    return spaced;
  }
  std::string ssn() {
    int area = num(1, 899);
    if (area == 666) area = 667;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d-%02d-%04d", area, num(1, 99), num(1, 9999));
    return buf;
  }
  std::string aadhaar() {
    static const int d[10][10] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 0, 6, 7, 8, 9, 5},
                                  {2, 3, 4, 0, 1, 7, 8, 9, 5, 6}, {3, 4, 0, 1, 2, 8, 9, 5, 6, 7},
                                  {4, 0, 1, 2, 3, 9, 5, 6, 7, 8}, {5, 9, 8, 7, 6, 0, 4, 3, 2, 1},
                                  {6, 5, 9, 8, 7, 1, 0, 4, 3, 2}, {7, 6, 5, 9, 8, 2, 1, 0, 4, 3},
                                  {8, 7, 6, 5, 9, 3, 2, 1, 0, 4}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}};
    static const int p[8][10] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 5, 7, 6, 2, 8, 3, 0, 9, 4},
                                 {5, 8, 0, 3, 7, 9, 6, 1, 4, 2}, {8, 9, 1, 6, 0, 4, 3, 5, 2, 7},
                                 {9, 4, 5, 3, 1, 2, 6, 8, 7, 0}, {4, 2, 8, 6, 5, 7, 3, 9, 0, 1},
                                 {2, 7, 9, 3, 8, 0, 6, 4, 1, 5}, {7, 0, 4, 6, 9, 1, 3, 2, 5, 8}};
    static const int inv[10] = {0, 4, 3, 2, 1, 5, 6, 7, 8, 9};
    const std::string body = std::to_string(num(2, 9)) + digits(10);
    int c = 0;
    for (std::size_t i = 0; i < body.size(); ++i)
      c = d[c][p[(i + 1) % 8][body[body.size() - 1 - i] - '0']];
    const std::string n = body + static_cast<char>('0' + inv[c]);
    return n.substr(0, 4) + " " + n.substr(4, 4) + " " + n.substr(8);
  }
  std::string pan() {
    return alnum(3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + alnum(1, "PCHFAT") +
           alnum(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + digits(4) +
           alnum(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  }
  std::string dni() {
    const int n = num(10000000, 99999999);
    return std::to_string(n) + "TRWAGMYFPDXBNJZSQVHLCKE"[n % 23];
  }
  std::string phone(const std::string& j) {
    char buf[40];
    if (j == "IN") {
      const std::string d = std::to_string(num(6, 9)) + digits(9);
      return num(0, 1) ? "+91 " + d.substr(0, 5) + " " + d.substr(5) : "+91-" + d;
    }
    if (j == "US") {
      const int area = num(201, 989), ex = num(200, 999), line = num(0, 9999);
      if (num(0, 1))
        std::snprintf(buf, sizeof buf, "(%d) %d-%04d", area, ex, line);
      else
        std::snprintf(buf, sizeof buf, "+1 %d-%d-%04d", area, ex, line);
      return buf;
    }
    switch (num(0, 2)) {
      case 0:
        return "+49 " + std::to_string(num(30, 89)) + " " + digits(7);
      case 1:
        return "+33 " + std::to_string(num(1, 9)) + " " + digits(2) + " " + digits(2) + " " +
               digits(2) + " " + digits(2);
      default:
        return "+39 0" + std::to_string(num(2, 9)) + " " + digits(4) + " " + digits(4);
    }
  }
  std::string ipv4() {
    return std::to_string(num(11, 223)) + "." + std::to_string(num(0, 255)) + "." +
           std::to_string(num(0, 255)) + "." + std::to_string(num(1, 254));
  }
  std::string ipv6() {
    return "2001:db8:" + alnum(4, "0123456789abcdef") + "::" + alnum(3, "123456789abcdef");
  }
  std::string date() {
    static const std::vector<std::string> months = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    const int y = num(1950, 2026), m = num(1, 12), d = num(1, 28);
    char buf[32];
    switch (num(0, 3)) {
      case 0:
        return std::to_string(d) + " " + months[m - 1] + " " + std::to_string(y);
      case 1:
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        return buf;
      case 2:
        return months[m - 1] + " " + std::to_string(d) + ", " + std::to_string(y);
      default:
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
        return buf;
    }
  }

 private:
  std::mt19937 rng_;
};

// ------------------------------------------------------------------------------------------
// Documents: sentences with slots "{category}" filled by values, plus hard negatives.

struct Builder {
  Document doc;
  void text(const std::string& s) { doc.text += s; }
  void value(const std::string& category, const std::string& v) {
    doc.spans.push_back(Span{doc.text.size(), doc.text.size() + v.size(), category});
    doc.text += v;
  }
};

Document makeDocument(Gen& g, const NameData& names, const std::string& j, std::size_t target) {
  Builder b;
  const auto person = [&] { return g.pick(names.first.at(j)) + " " + g.pick(names.last.at(j)); };
  const auto org = [&] {
    static const std::vector<std::string> in = {"Pvt Ltd", "Private Limited", "LLP", "Ltd"};
    static const std::vector<std::string> us = {"Inc.", "LLC", "Corp.", "LLP"};
    static const std::vector<std::string> eu = {"GmbH", "S.A.", "B.V.", "SpA", "AG", "SARL"};
    const auto& suffixes = j == "IN" ? in : j == "US" ? us : eu;
    static const std::vector<std::string> words = {"Apex",     "Northwind", "Bluestone",  "Vertex",
                                                   "Crescent", "Meridian",  "Silverline", "Harbor",
                                                   "Lotus",    "Summit"};
    static const std::vector<std::string> trades = {"Technologies", "Logistics", "Holdings",
                                                    "Pharma",       "Textiles",  "Capital",
                                                    "Builders",     "Foods"};
    return g.pick(words) + " " + g.pick(trades) + " " + g.pick(suffixes);
  };
  const std::string domain = [&] {
    static const std::vector<std::string> d = {"example.com", "acme.co.in", "firma.de",
                                               "societe.fr",  "studio.it",  "corp.us"};
    return g.pick(d);
  }();
  const std::vector<std::string> terms = {"Project Falcon", "Bluebird", "Orion Deal"};
  b.doc.terms = {terms[static_cast<std::size_t>(g.num(0, 2))]};

  while (b.doc.text.size() < target) {
    const std::string p = person();
    std::string first = p.substr(0, p.find(' '));
    std::string last = p.substr(p.find(' ') + 1);
    std::string mail;
    for (char c : first + "." + last)
      if (std::isalpha(static_cast<unsigned char>(c)) || c == '.')
        mail += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    switch (g.num(0, 27)) {
      case 0:
        b.text("Dear ");
        b.text(g.pick(std::vector<std::string>{"Mr. ", "Ms. ", "Dr. "}));
        b.value("person", p);
        b.text(",\nThank you for the update on the matter.\n");
        break;
      case 1:
        b.text("I met with ");
        b.value("person", p);
        b.text(" from ");
        b.value("organization", org());
        b.text(" last week to review the draft.\n");
        break;
      case 2:
        b.text("Please reach ");
        b.value("person", p);
        b.text(" at ");
        b.value("email", mail + "@" + domain);
        b.text(" or on ");
        b.value("phone", g.phone(j));
        b.text(".\n");
        break;
      case 3:
        b.text("Payment was made with card ");
        b.value("creditCard", g.card());
        b.text(" and refunded to IBAN ");
        b.value("iban", g.iban());
        b.text(".\n");
        break;
      case 4:
        if (j == "IN") {
          b.text("Her Aadhaar ");
          b.value("nationalId", g.aadhaar());
          b.text(" and PAN ");
          b.value("nationalId", g.pan());
          b.text(" were verified.\n");
        } else if (j == "US") {
          b.text("The applicant's SSN ");
          b.value("nationalId", g.ssn());
          b.text(" matches the IRS record.\n");
        } else {
          b.text("Su DNI ");
          b.value("nationalId", g.dni());
          b.text(" consta en el expediente.\n");
        }
        break;
      case 5:
        b.text("The VPN gateway at ");
        b.value("ipAddress", g.ipv4());
        b.text(" and ");
        b.value("ipAddress", g.ipv6());
        b.text(" rejected the login.\n");
        break;
      case 6:
        b.text("The signed copy is at ");
        b.value("url", "https://portal." + domain + "/files/" + g.alnum(8) + "?v=2");
        b.text(" for review.\n");
        break;
      case 7:
        b.text("Rotate the key ");
        b.value("apiKey", "AKIA" + g.alnum(16, "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"));
        b.text(" and the token ");
        b.value("accessToken", "ghp_" + g.alnum(36));
        b.text(" today.\n");
        break;
      case 8:
        b.text("OPENAI_API_KEY=");
        b.value("apiKey", "sk-proj-" + g.alnum(40));
        b.text("\ndb_password: ");
        b.value("password", g.alnum(6) + "!" + g.digits(3));
        b.text("\n");
        break;
      case 9:
        b.text("DATABASE_URL=");
        b.value("connectionString",
                "postgres://app:" + g.alnum(10) + "@db." + domain + ":5432/ledger");
        b.text("\n");
        break;
      case 10:
        b.text("Clone it from ");
        b.value("credentialInUrl",
                "https://deploy:" + g.alnum(12) + "@git." + domain + "/team/repo.git");
        b.text(" tonight.\n");
        break;
      case 11:
        b.text("Authorization: Bearer ");
        b.value("accessToken", "eyJ" + g.alnum(20) + ".eyJ" + g.alnum(30) + "." + g.alnum(30));
        b.text("\n");
        break;
      case 12:
        b.text("-----BEGIN RSA PRIVATE KEY-----\n");
        {
          std::string body = g.alnum(64) + "\n" + g.alnum(64) + "\n-----END RSA PRIVATE KEY-----";
          b.doc.spans.push_back(
              Span{b.doc.text.size() - 32, b.doc.text.size() + body.size(), "privateKey"});
          b.text(body);
        }
        b.text("\n");
        break;
      case 13:
        b.text("Transfer to account number ");
        b.value("bankAccount", g.digits(g.num(9, 14)));
        b.text(" before Friday.\n");
        break;
      case 14:
        if (j == "US") {
          b.text("Ship to ");
          b.value("streetAddress",
                  std::to_string(g.num(10, 9999)) + " " +
                      g.pick(std::vector<std::string>{"Maple", "Oak", "Lincoln", "Cedar Ridge"}) +
                      " " + g.pick(std::vector<std::string>{"Street", "Avenue", "Road", "Drive"}) +
                      ", " + g.pick(names.cities.at("US")) + ", " +
                      g.pick(std::vector<std::string>{"IL", "CA", "NY", "TX", "WA"}) + " " +
                      g.digits(5));
        } else if (j == "EU") {
          b.text("Lieferadresse: ");
          b.value("streetAddress",
                  g.pick(std::vector<std::string>{"Haupt", "Linden", "Goethe", "Bahnhof"}) +
                      g.pick(std::vector<std::string>{"straße", "weg", "platz"}) + " " +
                      std::to_string(g.num(1, 120)) + ", " + g.digits(5) + " " +
                      g.pick(std::vector<std::string>{"Berlin", "Hamburg", "Köln", "München"}));
        } else {
          b.text("Courier to ");
          b.value("streetAddress",
                  std::to_string(g.num(1, 300)) + ", " +
                      g.pick(std::vector<std::string>{"MG Road", "Nehru Nagar", "Park Street",
                                                      "Linking Road"}) +
                      ", " + g.pick(names.cities.at("IN")) + " - " +
                      std::to_string(g.num(110001, 799999)));
        }
        b.text(".\n");
        break;
      case 15:
        b.text("The hearing was moved to ");
        b.value("date", g.date());
        b.text(" at the client's request.\n");
        break;
      case 16:
        b.text("Date of birth: ");
        b.value("dateOfBirth", g.date());
        b.text("\n");
        break;
      case 17:
        b.text("The settlement of ");
        b.value("monetaryAmount", g.pick(std::vector<std::string>{"$", "USD ", "€", "Rs. ", "₹"}) +
                                      std::to_string(g.num(1, 999)) + "," + g.digits(3));
        b.text(" is due.\n");
        break;
      case 18:
        b.text("Refer to ");
        b.value("case", g.pick(std::vector<std::string>{
                            "Case No. 1:" + g.digits(2) + "-cv-" + g.digits(5),
                            "W.P.(C) No. " + g.digits(4) + "/20" + g.digits(2),
                            "Case No. 20" + g.digits(2) + "/CV/" + g.digits(5)}));
        b.text(" for the earlier ruling.\n");
        break;
      case 19:
        b.text("Our team in ");
        b.value("location", g.pick(names.cities.at(j)));
        b.text(" will handle the filing.\n");
        break;
      case 20:
        b.text("Keep ");
        b.value("customRule", b.doc.terms[0]);
        b.text(" confidential until the board votes.\n");
        break;
      case 21:
        b.value("person", p);
        b.text(" confirmed that the invoice was paid.\n");
        break;
      // Hard negatives: nothing here is sensitive.
      case 22:
        b.text("Upgraded OpenSSL to 3.0." + std::to_string(g.num(1, 15)) + " and node v18." +
               std::to_string(g.num(1, 20)) + ".1; build 1.0.0." + std::to_string(g.num(10, 99)) +
               " passed.\n");
        break;
      case 23:
        b.text("Order #" + g.digits(10) + " shipped; invoice INV-2024-" + g.digits(5) +
               " and ticket JIRA-" + g.digits(4) + " closed.\n");
        break;
      case 24:
        b.text("2024-03-14T10:22:" + g.digits(2) + ".044Z INFO [worker-" +
               std::to_string(g.num(1, 9)) + "] Processed " + g.digits(4) + " records in 0." +
               g.digits(2) + "s (pid " + g.digits(5) + ", port 8080)\n");
        break;
      case 25:
        b.text(
            "    const total = items.reduce((sum, item) => sum + item.price, 0); // "
            "HashMap<String, Integer> cache\n");
        break;
      case 26:
        b.text("The Quarterly Review covers Revenue, Growth, Compliance and the Annual Budget.\n");
        break;
      default:
        b.text("commit " + g.alnum(40, "0123456789abcdef") +
               " merged into main by the release bot.\n");
        break;
    }
  }
  return b.doc;
}

std::vector<Document> generate(std::size_t bytes, unsigned seed) {
  const NameData names;
  Gen g(seed);
  std::vector<Document> docs;
  std::size_t total = 0;
  const std::vector<std::string> js = {"IN", "US", "EU"};
  for (std::size_t i = 0; total < bytes; ++i) {
    docs.push_back(makeDocument(g, names, js[i % 3], static_cast<std::size_t>(g.num(1500, 4000))));
    total += docs.back().text.size();
  }
  return docs;
}

Json toJson(const Document& d) {
  Json spans = Json::array();
  for (const auto& s : d.spans)
    spans.push_back(Json{{"start", s.start}, {"end", s.end}, {"category", s.category}});
  Json j{{"text", d.text}, {"spans", spans}, {"terms", d.terms}};
  if (!d.kind.empty()) j["kind"] = d.kind;
  return j;
}

Document fromJson(const Json& j) {
  Document d;
  d.text = j["text"];
  for (const auto& s : j["spans"]) d.spans.push_back(Span{s["start"], s["end"], s["category"]});
  for (const auto& t : j.value("terms", Json::array())) d.terms.push_back(t);
  d.kind = j.value("kind", "");
  return d;
}

// ------------------------------------------------------------------------------------------
// Evaluation: a finding and a labelled value match when they overlap and share a category.

bool inScope(std::string_view category, Mode mode) {
  const bool strict = mode == Mode::highSecurity || mode == Mode::enterprise;
  if (category == "monetaryAmount" || category == "date") return strict;
  if (category == "person" || category == "organization" || category == "location")
    return mode != Mode::fast;
  return true;
}

// `show` names a category whose misses and false findings are listed on standard error.
Json evaluate(const std::vector<Document>& docs, Mode mode, const std::string& show = {},
              bool print = true) {
  struct Count {
    long tp = 0, fp = 0, fn = 0, gold = 0;
  };
  std::map<std::string, Count> counts;
  for (const auto& d : docs) {
    const auto found = engine::privacy::findSensitive(d.text, {mode, d.terms});
    std::vector<bool> matched(d.spans.size(), false);
    for (const auto& f : found) {
      if (!inScope(f.category, mode)) continue;
      bool hit = false;
      for (std::size_t i = 0; i < d.spans.size(); ++i) {
        const auto& s = d.spans[i];
        const bool same =
            s.category == f.category || (s.category == "location" && f.category == "gpe");
        if (same && f.start < s.end && s.start < f.end) {
          matched[i] = true;
          hit = true;
        }
      }
      if (hit) {
        ++counts[std::string(f.category)].tp;
      } else {
        ++counts[std::string(f.category)].fp;
        if (show == f.category)
          std::fprintf(stderr, "false+ %s: %s\n", std::string(f.category).c_str(),
                       d.text.substr(f.start, f.end - f.start).c_str());
      }
    }
    for (std::size_t i = 0; i < d.spans.size(); ++i) {
      if (!inScope(d.spans[i].category, mode)) continue;
      ++counts[d.spans[i].category].gold;
      if (!matched[i]) {
        ++counts[d.spans[i].category].fn;
        if (show == d.spans[i].category)
          std::fprintf(stderr, "missed %s: %s\n", d.spans[i].category.c_str(),
                       d.text.substr(d.spans[i].start, d.spans[i].end - d.spans[i].start).c_str());
      }
    }
  }
  Json metrics = Json::object();
  for (const auto& [category, c] : counts) {
    metrics[category] = Json{
        {"labelled", c.gold}, {"truePositives", c.tp}, {"falsePositives", c.fp}, {"missed", c.fn}};
  }
  if (!print) return metrics;
  std::printf("\nmode %s\n%-18s %8s %8s %8s %10s %8s\n",
              std::string(engine::privacy::modeName(mode)).c_str(), "category", "labelled", "found",
              "false+", "precision", "recall");
  for (const auto& [category, c] : counts) {
    const double precision = c.tp + c.fp ? double(c.tp) / double(c.tp + c.fp) : 1.0;
    const double recall = c.gold ? double(c.gold - c.fn) / double(c.gold) : 1.0;
    std::printf("%-18s %8ld %8ld %8ld %10.3f %8.3f\n", category.c_str(), c.gold, c.tp + c.fp, c.fp,
                precision, recall);
  }
  return metrics;
}

// ------------------------------------------------------------------------------------------
// The professional set: one sentence per document, each of a named kind, written the way
// lawyers, doctors and accountants in India, the US and the EU write them, with hard negatives of
// the same shapes (kind ends in "-") so that precision is measured too.

std::string gstinFor(Gen& g) {
  const std::string body =
      (g.num(0, 1) ? "27" : "07") + g.pan() + std::to_string(g.num(1, 9)) + "Z";
  const auto value = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  int sum = 0;
  for (std::size_t i = 0; i < 14; ++i) {
    const int product = value(body[i]) * (i % 2 == 0 ? 1 : 2);
    sum += product / 36 + product % 36;
  }
  const int check = (36 - sum % 36) % 36;
  return body + "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[check];
}

std::string germanVat(Gen& g) {
  const std::string n = std::to_string(g.num(1, 9)) + g.digits(7);
  int p = 10;
  for (const char c : n) {
    int s = (c - '0' + p) % 10;
    if (s == 0) s = 10;
    p = (2 * s) % 11;
  }
  return "DE" + n + std::to_string((11 - p) % 10);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

Document makeProfessional(Gen& g, const NameData& names, const std::string& kind) {
  Builder b;
  b.doc.kind = kind;
  const std::string j = g.pick(std::vector<std::string>{"IN", "US", "EU"});
  const std::string first = g.pick(names.first.at(j));
  const std::string last = g.pick(names.last.at(j));
  const auto said = [&](const std::string& before, const std::string& category,
                        const std::string& value, const std::string& after) {
    b.text(before);
    b.value(category, value);
    b.text(after);
  };
  static const std::vector<std::string> hindiFirst = {"राजेश",  "सुनीता", "अमित", "प्रिया", "विकास",
                                                      "अनीता", "रमेश",   "पूजा",  "सुरेश",   "नेहा",
                                                      "अर्जुन",  "कविता", "मोहन", "दीपा",  "संजय"};
  static const std::vector<std::string> hindiLast = {"शर्मा", "वर्मा", "गुप्ता",  "सिंह",  "पटेल",
                                                     "यादव", "जोशी", "मिश्रा", "कुमार", "अग्रवाल"};
  static const std::vector<std::string> nordic = {
      "Jiří Novák",      "Tomáš Dvořák",    "Petra Svobodová",   "Søren Jørgensen",
      "Åsa Lindström",   "Björn Öberg",     "Ingrid Ødegård",    "Mārtiņš Bērziņš",
      "Žofia Čermáková", "Ľubomír Šťastný", "Łukasz Wójcik",     "Małgorzata Żak",
      "Ágnes Szabó",     "Ștefan Popescu",  "Eglė Kazlauskienė", "Jüri Tamm"};
  if (kind == "lowercaseName") {
    const std::string p = lower(first) + " " + lower(last);
    switch (g.num(0, 2)) {
      case 0:
        return said("my client ", "person", p, " called about the lease renewal.\n"), b.doc;
      case 1:
        return said("the patient ", "person", p, " was admitted with chest pain.\n"), b.doc;
      default:
        return said("name: ", "person", p, "\n"), b.doc;
    }
  }
  if (kind == "devanagariName") {
    const std::string p = g.pick(hindiFirst) + " " + g.pick(hindiLast);
    switch (g.num(0, 4)) {
      case 0:
        said("मेरे मुवक्किल ", "person", p, " ने अदालत में आवेदन दिया है।\n");
        break;
      case 1:
        said("श्री ", "person", p, " ने किराया समझौते पर हस्ताक्षर किए।\n");
        break;
      case 2:
        said("मरीज ", "person", p, " को कल भर्ती किया गया।\n");
        break;
      case 3:
        said("मेरा नाम ", "person", p, " है और मैं वकील हूँ।\n");
        break;
      default:
        said("श्रीमती ", "person", p, " का बयान दर्ज किया गया।\n");
        break;
    }
    return b.doc;
  }
  if (kind == "devanagariName-") {
    b.text(g.pick(std::vector<std::string>{"अदालत ने अगली सुनवाई की तारीख तय की।\n",
                                           "किराया समझौता अगले महीने समाप्त होगा।\n",
                                           "रिपोर्ट में रक्तचाप सामान्य बताया गया है।\n"}));
    return b.doc;
  }
  if (kind == "singleName") {
    const std::string f = g.pick(names.first.at(j));
    switch (g.num(0, 4)) {
      case 0:
        said("Name: ", "person", f, "\n");
        break;
      case 1:
        said("Hello, my name is ", "person", f, " and I need help with my order.\n");
        break;
      case 2:
        said("Hi ", "person", f, ", thanks for the quick reply.\n");
        break;
      case 3:
        said("", "person", f,
             ": I was charged twice for the same invoice.\nAgent: Let me check.\n");
        break;
      default:
        said("Dear ", "person", last, ",\nPlease find the report attached.\n");
        break;
    }
    return b.doc;
  }
  if (kind == "singleName-") {
    b.text(g.pick(std::vector<std::string>{
        "Note: the meeting moved to the large room.\n", "Subject: Quarterly Review of the budget\n",
        "Agent: Please hold while I check the order.\n", "Summary: the tenant paid the deposit.\n",
        "Customer: I was charged twice.\n"}));
    return b.doc;
  }
  if (kind == "diacriticName") {
    const std::string p = g.pick(nordic);
    said(g.pick(std::vector<std::string>{"I met with ", "Dear Dr. ", "The report was signed by "}),
         "person", p, " yesterday.\n");
    return b.doc;
  }
  if (kind == "stdLandline") {
    const std::string std3 =
        g.pick(std::vector<std::string>{"011", "022", "033", "044", "080", "040"});
    const std::string n8 = std::to_string(g.num(2, 6)) + g.digits(7);
    std::string phone;
    switch (g.num(0, 3)) {
      case 0:
        phone = std3 + "-" + n8.substr(0, 4) + " " + n8.substr(4);
        break;
      case 1:
        phone = "(" + std3 + ") " + n8.substr(0, 4) + " " + n8.substr(4);
        break;
      case 2:
        phone = "0" + std::to_string(g.num(120, 891)) + "-" + n8.substr(0, 7);
        break;
      default:
        phone = std3 + " " + n8.substr(0, 4) + " " + n8.substr(4);
        break;
    }
    said(g.pick(std::vector<std::string>{"Call the chambers on ",
                                         "Landline: ", "You can reach the clinic at "}),
         "phone", phone, " before noon.\n");
    return b.doc;
  }
  if (kind == "nationalPhone") {
    std::string phone;
    switch (g.num(0, 6)) {
      case 0:
        phone = "030 " + g.digits(8);
        break;
      case 1:
        phone = "06 " + g.digits(2) + " " + g.digits(2) + " " + g.digits(2) + " " + g.digits(2);
        break;
      case 2:
        phone = std::to_string(g.num(6, 9)) + g.digits(2) + " " + g.digits(3) + " " + g.digits(3);
        break;
      case 3:
        phone = "02 " + g.digits(4) + " " + g.digits(4);
        break;
      case 4:
        phone = "03-" + g.digits(4) + "-" + g.digits(4);
        break;
      case 5:
        phone = "138 " + g.digits(4) + " " + g.digits(4);
        break;
      default:
        phone = "08-" + g.digits(3) + " " + g.digits(3) + " " + g.digits(2);
        break;
    }
    said(g.pick(std::vector<std::string>{"Phone: ", "Tel. ", "Fax: ", "call me at ", "Mobile: "}),
         "phone", phone, g.pick(std::vector<std::string>{"\n", " after 5 pm.\n"}));
    return b.doc;
  }
  if (kind == "phone-") {
    b.text(g.pick(std::vector<std::string>{"The phone model 2023 ships in March.\n",
                                           "Call me at 5 pm about the draft.\n",
                                           "Fax cover sheet, version 2.1, page 3 of 12.\n",
                                           "Invoice INV-2024-" + g.digits(5) + " was sent.\n",
                                           "Take 500 mg twice daily for 10 days.\n"}));
    return b.doc;
  }
  if (kind == "indianAddress") {
    const std::string unit = g.pick(std::vector<std::string>{
        "Flat " + std::to_string(g.num(101, 1204)), "B-" + std::to_string(g.num(1, 99)),
        "House No. " + std::to_string(g.num(1, 300)), "Plot " + std::to_string(g.num(1, 90)),
        "No. " + std::to_string(g.num(1, 60))});
    const std::string building = g.pick(
        std::vector<std::string>{"Sai Krupa Apartments", "Green Park Society", "Shanti Niketan CHS",
                                 "Sector 21", "Prestige Towers", "Gokul Dham", "2nd Cross"});
    const std::string area = g.pick(std::vector<std::string>{
        "Andheri West", "Baner", "Koramangala", "Salt Lake", "Banjara Hills", "Vasant Kunj"});
    const std::string city = g.pick(std::vector<std::string>{
        "Mumbai", "Pune", "Bengaluru", "Kolkata", "Hyderabad", "New Delhi", "Chennai"});
    const std::string pin = std::to_string(g.num(110001, 799999));
    said(g.pick(
             std::vector<std::string>{"Our client lives at ", "Send the notice to ", "Address: "}),
         "streetAddress",
         unit + ", " + building + ", " + area + ", " + city +
             g.pick(std::vector<std::string>{" - ", " ", ", PIN "}) + pin,
         ".\n");
    return b.doc;
  }
  if (kind == "addressBlock") {
    std::string block;
    switch (g.num(0, 4)) {
      case 0:
        block = std::to_string(g.num(10, 9999)) + " " +
                g.pick(std::vector<std::string>{"Maple", "Oak", "Lincoln"}) + " Street\nApt " +
                std::to_string(g.num(1, 40)) + "B\n" +
                g.pick(std::vector<std::string>{"Springfield", "Columbus", "Denver"}) + ", " +
                g.pick(std::vector<std::string>{"IL", "OH", "CO"}) + " " + g.digits(5) + "\nUSA";
        break;
      case 1:
        block = "Keizersgracht " + std::to_string(g.num(1, 400)) + "\n" +
                std::to_string(g.num(1011, 1099)) + " " +
                g.pick(std::vector<std::string>{"CJ", "AB", "LK"}) + " Amsterdam\nNetherlands";
        break;
      case 2:
        block = "ul. Długa " + std::to_string(g.num(1, 80)) + "/" + std::to_string(g.num(1, 20)) +
                "\n" + g.digits(2) + "-" + g.digits(3) + " Warszawa\nPoland";
        break;
      case 3:
        block = "Storgatan " + std::to_string(g.num(1, 80)) + "\n" +
                std::to_string(g.num(111, 199)) + " " + g.digits(2) + " Stockholm\nSweden";
        break;
      default:
        block = "Suite " + std::to_string(g.num(100, 900)) + ", " + std::to_string(g.num(10, 999)) +
                " Market Street\nSan Francisco, CA " + g.digits(5);
        break;
    }
    said("Please send the signed copy to:\n", "streetAddress", block, "\n");
    return b.doc;
  }
  if (kind == "address-") {
    b.text(g.pick(std::vector<std::string>{"See paragraphs 12, 14 and 22 of the order.\n",
                                           "Room 12, Floor 3 is booked for the hearing.\n",
                                           "Take 250 mg at night, 500 mg in the morning.\n",
                                           "Version 10.2.1, build 45012, was released.\n",
                                           "Section 420, IPC, and Section 120B apply.\n"}));
    return b.doc;
  }
  if (kind == "cuedId") {
    switch (g.num(0, 10)) {
      case 0:
        said("Passport No. ", "nationalId",
             std::string(1, "JKLMNPRSTUVZ"[g.num(0, 11)]) + g.digits(7), " was issued in 2019.\n");
        break;
      case 1:
        said("His passport number is ", "nationalId", std::to_string(g.num(1, 9)) + g.digits(8),
             ".\n");
        break;
      case 2:
        said("Driving licence: ", "nationalId", "MH" + g.digits(2) + " " + "20" + g.digits(9),
             "\n");
        break;
      case 3:
        said("driver's license ", "nationalId",
             "D" + g.digits(3) + "-" + g.digits(4) + "-" + g.digits(4), " expires next year.\n");
        break;
      case 4:
        said("MRN ", "nationalId", g.digits(8), " — admitted for observation.\n");
        break;
      case 5:
        said("Insurance policy number ", "bankAccount",
             "POL/" + std::to_string(g.num(2015, 2024)) + "/" + g.digits(6),
             " covers the claim.\n");
        break;
      case 6:
        said("Customer number: ", "bankAccount", "CU-" + g.digits(8), "\n");
        break;
      case 7:
        said("GSTIN ", "nationalId", gstinFor(g), " appears on the invoice.\n");
        break;
      case 8:
        said("TAN: ", "nationalId",
             g.alnum(4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + g.digits(5) +
                 g.alnum(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
             "\n");
        break;
      case 9:
        said("The company's EIN is ", "nationalId", g.digits(2) + "-" + g.digits(7), ".\n");
        break;
      default:
        said("VAT number ", "nationalId", germanVat(g), " (Germany).\n");
        break;
    }
    return b.doc;
  }
  if (kind == "bareChecksumId") {
    // No cue word: found only because the check digit holds.
    // The firm billed is a value too (a trading name the scanner hides).
    const std::string lead =
        g.pick(std::vector<std::string>{"Bill to Apex Traders, ", "Supplier registered as "});
    const std::string id = g.num(0, 1) ? gstinFor(g) : germanVat(g);
    if (lead.starts_with("Bill to")) {
      said("Bill to ", "organization", "Apex Traders", ", ");
      said("", "nationalId", id, ".\n");
    } else {
      said(lead, "nationalId", id, ".\n");
    }
    return b.doc;
  }
  if (kind == "identifier-") {
    b.text(g.pick(std::vector<std::string>{
        "Invoice no. INV-2024-" + g.digits(5) + " is overdue.\n",
        "Ticket #" + g.digits(5) + " was closed.\n",
        "Upgrade to version 4." + g.digits(1) + ".1.\n",
        "See Section 138 of the Negotiable Instruments Act.\n",
        "Refer to page 12, paragraph 4.2.\n", "Give 500 mg of paracetamol every 6 hours.\n",
        "VAT for 2023-24 was filed on time.\n", "The policy 2019/2020 review is done.\n",
        "Order id " + g.digits(8) + " shipped.\n"}));
    return b.doc;
  }
  if (kind == "password") {
    const std::string secret = g.alnum(5) +
                               g.pick(std::vector<std::string>{"!", ",", ";", "&", "#"}) +
                               g.alnum(3) + g.digits(2);
    switch (g.num(0, 4)) {
      case 0:
        said("pass: ", "password", secret, "\n");
        break;
      case 1:
        said("pwd = ", "password", secret, "\n");
        break;
      case 2:
        said("The passcode is ", "password", g.digits(6), ".\n");
        break;
      case 3:
        said("My ATM PIN is ", "password", g.digits(4), ".\n");
        break;
      default:
        said("Wi-Fi password: ", "password", secret, "\n");
        break;
    }
    return b.doc;
  }
  if (kind == "password-") {
    b.text(g.pick(std::vector<std::string>{
        "Please pass the file to the team.\n", "The pass rate rose to 92% this year.\n",
        "Reset your password from the settings page.\n", "The PIN must have four digits.\n"}));
    return b.doc;
  }
  if (kind == "caseNumber") {
    const std::string y = std::to_string(g.num(2010, 2024));
    const std::string n = std::to_string(g.num(1, 29999));
    const std::vector<std::string> forms = {
        "SLP (C) No. " + n + "/" + y,
        "Special Leave Petition (Civil) No. " + n + " of " + y,
        "Crl.A. No. " + n + "/" + y,
        "W.P.(C) " + n + "/" + y,
        "CWP-" + n + "-" + y,
        "Civil Appeal No. " + n + " of " + y,
        "CRL.M.C. " + n + "/" + y,
        "O.A. No. " + n + "/" + y,
        "CS(COMM) " + n + "/" + y,
        "ITA No. " + n + "/Mum/" + y,
        "Bail Application No. " + n + "/" + y,
        "No. " + std::to_string(g.num(1, 5)) + ":" + y.substr(2) + "-cv-" + g.digits(5) + "-" +
            g.alnum(3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        y.substr(2) + "-cr-" + g.digits(4),
        "Case C-" + std::to_string(g.num(1, 999)) + "/" + y.substr(2),
        "T-" + std::to_string(g.num(1, 999)) + "/" + y.substr(2),
        "C\xE2\x80\x91" + std::to_string(g.num(1, 999)) + "/" + y.substr(2) + " P",
        "ECLI:EU:C:" + y + ":" + std::to_string(g.num(1, 999))};
    said(g.pick(std::vector<std::string>{"The ruling in ", "Listed today: ", "Refer to "}), "case",
         g.pick(forms), " is relevant here.\n");
    return b.doc;
  }
  if (kind == "caseNumber-") {
    b.text(g.pick(std::vector<std::string>{"See Section 138 of the Negotiable Instruments Act.\n",
                                           "Article 21 of the Constitution applies.\n",
                                           "Rule 3(1)(b) and Order XXXIX Rule 1 were argued.\n",
                                           "Regulation (EU) 2016/679 governs the data.\n",
                                           "Page 12 of the 2023 report has the table.\n"}));
    return b.doc;
  }
  if (kind == "cardNumber") {
    const int len = g.num(12, 19);
    const std::string body = std::to_string(g.num(1, 9)) + g.digits(len - 2);
    std::string n = g.luhnComplete(body);
    std::string spaced;
    for (std::size_t i = 0; i < n.size(); ++i) {
      if (i > 0 && i % 4 == 0) spaced += ' ';
      spaced += n[i];
    }
    said(g.pick(
             std::vector<std::string>{"Card number: ", "It was charged to card ", "Loyalty card "}),
         "creditCard", spaced, ".\n");
    return b.doc;
  }
  if (kind == "cardNumber-") {
    b.text(
        g.pick(std::vector<std::string>{"Order #" + g.digits(16) + " shipped.\n",
                                        "Tracking number " + g.digits(4) + " " + g.digits(4) + " " +
                                            g.digits(4) + " " + g.digits(4) + " arrived.\n",
                                        "The card game lasted 2 hours.\n"}));
    return b.doc;
  }
  if (kind == "internalHost") {
    said(g.pick(std::vector<std::string>{"The file share at ", "ssh into ", "Backups run on "}),
         "ipAddress",
         g.pick(std::vector<std::string>{"fs01", "build-7", "db-primary", "nas"}) + "." +
             g.pick(
                 std::vector<std::string>{"corp.internal", "acme.local", "lan", "office.intranet"}),
         " every night.\n");
    return b.doc;
  }
  // "internalHost-"
  b.text(g.pick(std::vector<std::string>{"Set this.internal = true before saving.\n",
                                         "Copy config.local.json to the server folder.\n",
                                         "The local team handles internal audits.\n"}));
  return b.doc;
}

const std::vector<std::string>& professionalKinds() {
  static const std::vector<std::string> kinds = {
      "lowercaseName", "devanagariName", "devanagariName-", "singleName",     "singleName-",
      "diacriticName", "stdLandline",    "nationalPhone",   "phone-",         "indianAddress",
      "addressBlock",  "address-",       "cuedId",          "bareChecksumId", "identifier-",
      "password",      "password-",      "caseNumber",      "caseNumber-",    "cardNumber",
      "cardNumber-",   "internalHost",   "internalHost-"};
  return kinds;
}

std::vector<Document> generateProfessional(std::size_t perKind, unsigned seed) {
  const NameData names;
  Gen g(seed);
  std::vector<Document> docs;
  for (const auto& kind : professionalKinds())
    for (std::size_t i = 0; i < perKind; ++i) docs.push_back(makeProfessional(g, names, kind));
  return docs;
}

// Per kind: recall of its labelled values, and precision of everything found in its documents
// (a hard negative's kind ends in "-" and has no values: anything found there is false). The
// clean-text rate is the share of hard negatives left as they were.
void evaluateKinds(const std::vector<Document>& docs, Mode mode, const std::string& show) {
  struct Count {
    long gold = 0, missed = 0, tp = 0, fp = 0, clean = 0, negatives = 0;
  };
  std::map<std::string, Count> counts;
  std::vector<std::string> order;
  for (const auto& d : docs) {
    if (!counts.count(d.kind)) order.push_back(d.kind);
    Count& c = counts[d.kind];
    const auto found = engine::privacy::findSensitive(d.text, {mode, d.terms});
    std::vector<bool> matched(d.spans.size(), false);
    for (const auto& f : found) {
      if (!inScope(f.category, mode)) continue;
      bool hit = false;
      for (std::size_t i = 0; i < d.spans.size(); ++i)
        if (d.spans[i].category == f.category && f.start < d.spans[i].end &&
            d.spans[i].start < f.end)
          matched[i] = hit = true;
      ++(hit ? c.tp : c.fp);
      if (!hit && (show == d.kind || show == "all"))
        std::fprintf(stderr, "false+ %s %s: %s\n", d.kind.c_str(), std::string(f.category).c_str(),
                     d.text.substr(f.start, f.end - f.start).c_str());
    }
    for (std::size_t i = 0; i < d.spans.size(); ++i) {
      ++c.gold;
      if (!matched[i]) {
        ++c.missed;
        if (show == d.kind || show == "all")
          std::fprintf(stderr, "missed %s: %s\n", d.kind.c_str(),
                       d.text.substr(d.spans[i].start, d.spans[i].end - d.spans[i].start).c_str());
      }
    }
    if (d.spans.empty()) {
      ++c.negatives;
      c.clean += found.empty() ? 1 : 0;
    }
  }
  std::printf("\nprofessional set, mode %s\n%-16s %6s %6s %7s %10s %8s %7s\n",
              std::string(engine::privacy::modeName(mode)).c_str(), "kind", "docs", "found",
              "false+", "precision", "recall", "clean");
  for (const auto& kind : order) {
    const Count& c = counts[kind];
    const long docsOfKind = c.negatives ? c.negatives : static_cast<long>(c.gold);
    const double precision = c.tp + c.fp ? double(c.tp) / double(c.tp + c.fp) : 1.0;
    if (c.negatives)
      std::printf("%-16s %6ld %6ld %7ld %10s %8s %7.3f\n", kind.c_str(), docsOfKind, c.tp + c.fp,
                  c.fp, "-", "-", double(c.clean) / double(c.negatives));
    else
      std::printf("%-16s %6ld %6ld %7ld %10.3f %8.3f %7s\n", kind.c_str(), docsOfKind, c.tp + c.fp,
                  c.fp, precision, c.gold ? double(c.gold - c.missed) / double(c.gold) : 1.0, "-");
  }
}

std::size_t argSize(int argc, char** argv, const std::string& name, std::size_t fallback) {
  for (int i = 0; i + 1 < argc; ++i)
    if (argv[i] == name) return static_cast<std::size_t>(std::stoull(argv[i + 1]));
  return fallback;
}

std::string argString(int argc, char** argv, const std::string& name, const std::string& fallback) {
  for (int i = 0; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "table";
  const std::size_t bytes = argSize(argc, argv, "--bytes", 1 << 20);
  const unsigned seed = static_cast<unsigned>(argSize(argc, argv, "--seed", 7));
  if (command == "generate") {
    for (const auto& d : generate(bytes, seed)) std::cout << toJson(d).dump() << "\n";
    return 0;
  }
  const std::size_t perKind = argSize(argc, argv, "--per-kind", 200);
  if (command == "generate-professional") {
    for (const auto& d : generateProfessional(perKind, seed)) std::cout << toJson(d).dump() << "\n";
    return 0;
  }
  if (command == "results" && argc > 2) {
    namespace d = engine::privacy::detail;
    if (argString(argc, argv, "--backend", "") == "re2")
      d::setPatternBackend(d::PatternBackend::re2);
    const auto mode = engine::privacy::modeFromName(argString(argc, argv, "--mode", "standard"));
    auto& store = engine::privacy::ScanStore::shared();
    std::ifstream in(argv[2]);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      const Document doc = fromJson(Json::parse(line));
      Json r = store.scan(doc.text, {mode.value_or(Mode::standard), doc.terms}).json();
      store.close(r["scanId"]);
      r.erase("scanId");
      std::cout << r.dump() << "\n";
    }
    return 0;
  }
  if (command == "evaluate" && argc > 2) {
    std::ifstream in(argv[2]);
    std::vector<Document> docs;
    std::string line;
    while (std::getline(in, line))
      if (!line.empty()) docs.push_back(fromJson(Json::parse(line)));
    const auto mode = engine::privacy::modeFromName(argString(argc, argv, "--mode", "standard"));
    if (!docs.empty() && !docs.front().kind.empty())
      evaluateKinds(docs, mode.value_or(Mode::standard), argString(argc, argv, "--show", ""));
    else
      evaluate(docs, mode.value_or(Mode::standard));
    return 0;
  }
  if (command == "bench" && argc > 2) {
    // Throughput of privacy.scanText's work (scan, placeholders, ScanResult) on a corpus file,
    // one core, and the per-category figures of "standard"; written as JSON for the comparison.
    std::ifstream in(argv[2]);
    std::vector<Document> docs;
    std::string line;
    std::size_t corpusBytes = 0;
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      docs.push_back(fromJson(Json::parse(line)));
      corpusBytes += docs.back().text.size();
    }
    auto& store = engine::privacy::ScanStore::shared();
    const auto run = [&](Mode mode) {
      // Warm up once (loads the pattern database and the name lists), then time.
      store.close(store.scan(docs[0].text, {mode, docs[0].terms}).json()["scanId"]);
      // Thread CPU time: the figure per core, whatever else the machine is running.
      const auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
      };
      const double t0 = cpu();
      // Each result written as the engine writes its reply; the scan id is its first member.
      std::string reply;
      engine::JsonOut out([&](std::string_view piece) { reply.append(piece); });
      for (const auto& d : docs) {
        reply.clear();
        store.scan(d.text, {mode, d.terms}).write(out);
        out.flush();
        const std::size_t id = reply.find("scan-");
        store.close(reply.substr(id, reply.find('"', id) - id));
      }
      const double s = cpu() - t0;
      return double(corpusBytes) / (1024.0 * 1024.0) / s;
    };
    Json out = Json::object();
    out["bytes"] = corpusBytes;
    out["documents"] = docs.size();
    namespace d = engine::privacy::detail;
    if (d::hyperscanAvailable()) {
      d::setPatternBackend(d::PatternBackend::re2);
      out["fastRe2MBps"] = run(Mode::fast);
      d::setPatternBackend(d::PatternBackend::hyperscan);
    }
    out["fastMBps"] = run(Mode::fast);
    out["standardMBps"] = run(Mode::standard);
    out["standard"] = evaluate(docs, Mode::standard, {}, false);
    std::printf("tessaline-engine on %.1f MB (%zu documents), one core:\n",
                double(corpusBytes) / 1048576.0, docs.size());
    if (out.contains("fastRe2MBps"))
      std::printf("  fast      %8.1f MB/s (Hyperscan)   %8.1f MB/s (RE2)\n",
                  out["fastMBps"].get<double>(), out["fastRe2MBps"].get<double>());
    else
      std::printf("  fast      %8.1f MB/s\n", out["fastMBps"].get<double>());
    std::printf("  standard  %8.1f MB/s\n", out["standardMBps"].get<double>());
    const std::string jsonPath = argString(argc, argv, "--json", "");
    if (!jsonPath.empty()) std::ofstream(jsonPath) << out.dump(2) << "\n";
    return 0;
  }
  if (command == "table") {
    const auto docs = generate(bytes, seed);
    const std::string show = argString(argc, argv, "--show", "");
    evaluate(docs, Mode::standard, show);
    evaluate(docs, Mode::highSecurity, show);
    evaluateKinds(generateProfessional(perKind, seed), Mode::standard, show);
    return 0;
  }
  std::cerr << "usage: privacy_corpus generate|generate-professional|evaluate FILE|results FILE|"
               "bench FILE|table "
               "[--bytes N] [--seed S] [--mode M] [--backend hyperscan|re2] [--json OUT]\n";
  return 2;
}
