/*
 * Decides whether a text can be a genuine card, bank, tax, identity or network number by computing
 * on its characters, without consulting any register. A typical check strips separators, tests the
 * length before indexing, tests the character classes before converting digits, and only then
 * works out the checksum; that order keeps the indexing and arithmetic in range. Some checks rest
 * on others: cards and Italian VAT on the Luhn sum, Aadhaar on Verhoeff, GSTIN on the PAN test,
 * PESEL on the calendar test. Nothing is remembered between calls except constant tables, and
 * input that does not fit gives false.
 */
#include "privacy/validators.hpp"
#include "privacy/ascii.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

namespace engine::privacy::validators {
namespace {

// Unlike digitsOf, this removes four separators only and keeps everything else, so a stray letter
// still reaches the caller's character checks and fails there.
std::string compact(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != ' ' && c != '-' && c != '.' && c != '/') out += c;
  return out;
}

// The caller must pass ASCII digits only, and few enough for an int (nine always fit). Empty input
// gives 0.
int num(std::string_view digits) {
  int v = 0;
  for (const char c : digits) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

// Drops every byte that is not an ASCII digit, letters included. Callers that must refuse other
// characters compare lengths or test the text themselves.
std::string digitsOf(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (isAsciiDigit(c)) out += c;
  return out;
}

// Works from the right because the check digit is last and stays undoubled, whatever the length.
// "18" passes: 8 + 2 = 10.
bool luhn(std::string_view digits) {
  if (digits.empty()) return false;
  int sum = 0;
  bool twice = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (!isAsciiDigit(*it)) return false;
    int d = *it - '0';
    if (twice) {
      d *= 2;
      // Taking 9 away equals adding the two digits of the product: 8 doubles to 16, which counts
      // as 7.
      if (d > 9) d -= 9;
    }
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

// The length test comes first so that the six-digit prefix below always exists. The prefix tests
// run from narrow to wide and the first match decides, so their order matters: 6011 must be seen
// before the general 60, and 65 before the 56 to 69 range.
bool creditCard(std::string_view text) {
  const std::string d = digitsOf(text);
  const std::size_t n = d.size();
  if (n < 13 || n > 19 || !luhn(d)) return false;
  const int p2 = num(std::string_view(d).substr(0, 2));
  const int p3 = num(std::string_view(d).substr(0, 3));
  const int p4 = num(std::string_view(d).substr(0, 4));
  const int p6 = num(std::string_view(d).substr(0, 6));
  if (d[0] == '4') return n == 13 || n == 16 || n == 19;                     // Visa
  if ((p2 >= 51 && p2 <= 55) || (p4 >= 2221 && p4 <= 2720)) return n == 16;  // Mastercard
  if (p2 == 34 || p2 == 37) return n == 15;                                  // American Express
  if (p4 == 6011 || p2 == 65 || (p3 >= 644 && p3 <= 649) || (p6 >= 622126 && p6 <= 622925))
    return n >= 16;              // Discover, UnionPay
  if (p2 == 62) return n >= 16;  // UnionPay
  if (p2 == 36 || p2 == 38 || (p3 >= 300 && p3 <= 305)) return n == 14 || n == 16;  // Diners
  if (p4 >= 3528 && p4 <= 3589) return n >= 16;                                     // JCB
  if (p2 == 60 || p2 == 81 || p2 == 82 || p3 == 508) return n == 16;                // RuPay
  if (p2 == 50 || (p2 >= 56 && p2 <= 69)) return n >= 12;                           // Maestro
  return false;
}

bool iban(std::string_view text) {
  // The transparent comparator std::less<> lets find take a string_view without building a string
  // for each lookup.
  static const std::map<std::string, std::size_t, std::less<>> lengths = {
      {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16},
      {"BG", 22}, {"BH", 22}, {"BR", 29}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24},
      {"DE", 22}, {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18},
      {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27},
      {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IS", 26}, {"IT", 27},
      {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LI", 21}, {"LT", 20}, {"LU", 20},
      {"LV", 21}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MR", 27}, {"MT", 31},
      {"MU", 30}, {"NL", 18}, {"NO", 15}, {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25},
      {"QA", 29}, {"RO", 24}, {"RS", 22}, {"SA", 24}, {"SE", 24}, {"SI", 19}, {"SK", 24},
      {"SM", 27}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}};
  std::string s;
  for (const char c : text)
    if (c != ' ') s += c;
  if (s.size() < 15 || s.size() > 34) return false;
  const auto it = lengths.find(std::string_view(s).substr(0, 2));
  if (it == lengths.end() || it->second != s.size()) return false;
  if (!isAsciiDigit(s[2]) || !isAsciiDigit(s[3])) return false;
  // The mod 97 rule reads the country code and check digits last, so the first four characters
  // move to the end.
  const std::string moved = s.substr(4) + s.substr(0, 4);
  int rem = 0;
  for (const char c : moved) {
    if (isAsciiDigit(c)) {
      rem = (rem * 10 + (c - '0')) % 97;
    } else if (isAsciiUpper(c)) {
      // A letter stands for two decimal digits (A is 10, Z is 35), hence the shift by 100 instead
      // of 10. Reducing at each step keeps the remainder below 97, so a number of any length fits
      // an int.
      const int v = c - 'A' + 10;
      rem = (rem * 100 + v) % 97;
    } else {
      return false;
    }
  }
  return rem == 1;
}

// The digits stay a string because leading zeros count: they fix where area, group and serial are
// cut, and one of the refused numbers starts with 0.
bool usSsn(std::string_view text) {
  const std::string d = digitsOf(text);
  if (d.size() != 9) return false;
  const int area = num(std::string_view(d).substr(0, 3));
  const int group = num(std::string_view(d).substr(3, 2));
  const int serial = num(std::string_view(d).substr(5, 4));
  if (area == 0 || area == 666 || area >= 900) return false;
  if (group == 0 || serial == 0) return false;
  // Numbers once published in advertising and never valid.
  if (d == "078051120" || d == "219099999") return false;
  return true;
}

// Runs the digits from the right through a permutation chosen by position (repeating every eight)
// and a multiplication table that is not commutative, which is how swapped neighbours are caught.
// The check digit is at position 0, where the permutation changes nothing. "2363" passes: c goes
// 3, 1, 4, 0.
bool verhoeff(std::string_view digits) {
  static constexpr int d[10][10] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 0, 6, 7, 8, 9, 5},
                                    {2, 3, 4, 0, 1, 7, 8, 9, 5, 6}, {3, 4, 0, 1, 2, 8, 9, 5, 6, 7},
                                    {4, 0, 1, 2, 3, 9, 5, 6, 7, 8}, {5, 9, 8, 7, 6, 0, 4, 3, 2, 1},
                                    {6, 5, 9, 8, 7, 1, 0, 4, 3, 2}, {7, 6, 5, 9, 8, 2, 1, 0, 4, 3},
                                    {8, 7, 6, 5, 9, 3, 2, 1, 0, 4}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}};
  static constexpr int p[8][10] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 5, 7, 6, 2, 8, 3, 0, 9, 4},
                                   {5, 8, 0, 3, 7, 9, 6, 1, 4, 2}, {8, 9, 1, 6, 0, 4, 3, 5, 2, 7},
                                   {9, 4, 5, 3, 1, 2, 6, 8, 7, 0}, {4, 2, 8, 6, 5, 7, 3, 9, 0, 1},
                                   {2, 7, 9, 3, 8, 0, 6, 4, 1, 5}, {7, 0, 4, 6, 9, 1, 3, 2, 5, 8}};
  if (digits.empty()) return false;
  int c = 0;
  std::size_t i = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++i) {
    if (!isAsciiDigit(*it)) return false;
    c = d[c][p[i % 8][*it - '0']];
  }
  return c == 0;
}

bool aadhaar(std::string_view text) {
  const std::string d = digitsOf(text);
  // The size is compared first, so d[0] is not read from an empty string.
  return d.size() == 12 && d[0] >= '2' && verhoeff(d);
}

bool indianPan(std::string_view text) {
  if (text.size() != 10) return false;
  for (int i = 0; i < 5; ++i)
    if (!isAsciiUpper(text[i])) return false;
  for (int i = 5; i < 9; ++i)
    if (!isAsciiDigit(text[i])) return false;
  if (!isAsciiUpper(text[9])) return false;
  // strchr would also find the terminating zero, but the loop above has already limited this
  // character to A to Z.
  return std::strchr("ABCFGHLJPTK", text[3]) != nullptr;
}

bool spanishDni(std::string_view text) {
  static constexpr char letters[] = "TRWAGMYFPDXBNJZSQVHLCKE";
  std::string s = compact(text);
  if (s.size() != 9) return false;
  // A leading X, Y or Z becomes 0, 1 or 2, so both kinds of number go through the same eight-digit
  // calculation.
  if (s[0] == 'X' || s[0] == 'Y' || s[0] == 'Z') s[0] = static_cast<char>('0' + (s[0] - 'X'));
  for (int i = 0; i < 8; ++i)
    if (!isAsciiDigit(s[i])) return false;
  // The remainder by 23 picks the letter: 12345678 leaves 14, and letters[14] is 'Z'.
  return isAsciiUpper(s[8]) && letters[num(std::string_view(s).substr(0, 8)) % 23] == s[8];
}

bool italianFiscalCode(std::string_view text) {
  if (text.size() != 16) return false;
  static constexpr int odd[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                  20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
  int sum = 0;
  for (int i = 0; i < 15; ++i) {
    const char c = text[i];
    int v = 0;
    if (isAsciiDigit(c)) {
      v = c - '0';
    } else if (isAsciiUpper(c)) {
      v = c - 'A';
    } else {
      return false;
    }
    // Digits and letters share the table, so '0' weighs the same as 'A': 1 at an odd position and
    // 0 at an even one.
    sum += (i % 2 == 0) ? odd[v] : v;  // positions are counted from 1: index 0 is "odd"
  }
  return text[15] == static_cast<char>('A' + sum % 26);
}

bool frenchNir(std::string_view text) {
  std::string s = compact(text);
  if (s.size() != 15) return false;
  // Corsica: the departments 2A and 2B count as 19 and 18 for the key.
  if (s[5] == '2' && (s[6] == 'A' || s[6] == 'B')) s.replace(5, 2, s[6] == 'A' ? "19" : "18");
  for (const char c : s)
    if (!isAsciiDigit(c)) return false;
  if (s[0] != '1' && s[0] != '2') return false;
  // Thirteen digits do not fit a 32-bit int, so the body is read as long long. The loop above must
  // come first, because stoll throws when it finds no number.
  const long long body = std::stoll(s.substr(0, 13));
  const int key = num(std::string_view(s).substr(13, 2));
  // The key runs from 1 to 97; a body divisible by 97 has the key 97, not 0.
  return key == 97 - static_cast<int>(body % 97);
}

bool polishPesel(std::string_view text) {
  if (text.size() != 11) return false;
  for (const char c : text)
    if (!isAsciiDigit(c)) return false;
  static constexpr int w[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
  int sum = 0;
  for (int i = 0; i < 10; ++i) sum += w[i] * (text[i] - '0');
  // The outer % 10 turns a result of 10 into 0 when the sum is already a multiple of ten.
  if ((10 - sum % 10) % 10 != text[10] - '0') return false;
  int month = num(text.substr(2, 2));
  const int day = num(text.substr(4, 2));
  int year = num(text.substr(0, 2));
  // The month also carries the century: year 02 with month 27 means July 2002. Values that are
  // still above 12 after the shift are refused by calendarDate.
  if (month > 80) {
    year += 1800;
    month -= 80;
  } else if (month > 20) {
    year += 2000;
    month -= 20;
  } else {
    year += 1900;
  }
  return calendarDate(year, month, day);
}

bool dutchBsn(std::string_view text) {
  if (text.size() != 9) return false;
  int sum = 0;
  for (int i = 0; i < 9; ++i) {
    if (!isAsciiDigit(text[i])) return false;
    // The weights run from 9 down to 2, and the last digit counts as -1. 111222333 gives 66, which
    // 11 divides.
    sum += (i < 8 ? (9 - i) : -1) * (text[i] - '0');
  }
  // Nine zeros also sum to 0 and would pass, so they are excluded by name.
  return sum % 11 == 0 && text != "000000000";
}

bool gstin(std::string_view text) {
  const std::string v = compact(text);
  // The length test must stay first: the later conditions index and cut the string on the strength
  // of it.
  if (v.size() != 15 || !isAsciiDigit(v[0]) || !isAsciiDigit(v[1]) || !indianPan(v.substr(2, 10)) ||
      v[13] != 'Z')
    return false;
  const int state = num(std::string_view(v).substr(0, 2));
  if (state < 1 || state > 38) return false;
  // The -1 for other characters is refused in the loop, and in the last place it can never equal a
  // check value of 0 to 35.
  const auto value = [](char c) {
    return isAsciiDigit(c) ? c - '0' : isAsciiUpper(c) ? c - 'A' + 10 : -1;
  };
  int sum = 0;
  for (std::size_t i = 0; i < 14; ++i) {
    const int d = value(v[i]);
    if (d < 0) return false;
    const int product = d * (i % 2 == 0 ? 1 : 2);
    // Adds the two base-36 digits of the product. The fixed 'Z' is 35, doubled to 70, which counts
    // as 1 + 34 = 35.
    sum += product / 36 + product % 36;
  }
  const int check = (36 - sum % 36) % 36;
  return value(v[14]) == check;
}

// The two-letter prefix selects the rule, and each branch checks length and digits before it
// calculates. Prefixes are compared in upper case only.
bool euVat(std::string_view text) {
  const std::string v = compact(text);
  if (v.size() < 4) return false;
  const std::string_view cc = std::string_view(v).substr(0, 2);
  const std::string_view n = std::string_view(v).substr(2);
  const auto allDigits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isAsciiDigit);
  };
  if (cc == "DE") {  // ISO 7064 MOD 11,10
    if (n.size() != 9 || !allDigits(n) || n[0] == '0') return false;
    int p = 10;
    for (std::size_t i = 0; i < 8; ++i) {
      int s = (n[i] - '0' + p) % 10;
      // A zero must become 10, otherwise p would drop to 0. This way p stays between 1 and 10.
      if (s == 0) s = 10;
      p = (2 * s) % 11;
    }
    const int check = (11 - p) % 10;
    return n[8] - '0' == check;
  }
  if (cc == "IT") return n.size() == 11 && allDigits(n) && luhn(n);
  if (cc == "BE") {
    if (n.size() != 10 || !allDigits(n) || (n[0] != '0' && n[0] != '1')) return false;
    long body = 0;
    for (std::size_t i = 0; i < 8; ++i) body = body * 10 + (n[i] - '0');
    return 97 - body % 97 == num(n.substr(8, 2));
  }
  if (cc == "FR") {
    if (n.size() != 11 || !allDigits(n)) return false;
    long siren = 0;
    for (std::size_t i = 2; i < 11; ++i) siren = siren * 10 + (n[i] - '0');
    // Only keys made of two digits get this far. For 732829320 the remainder by 97 is 43, and 12 +
    // 129 = 141 leaves the key 44.
    return (12 + 3 * (siren % 97)) % 97 == num(n.substr(0, 2));
  }
  if (cc == "NL") {
    if (n.size() != 12 || !allDigits(n.substr(0, 9)) || n[9] != 'B' || !allDigits(n.substr(10)))
      return false;
    // The old eleven test, or since 2020 ISO 7064 mod 97 over the whole number.
    int sum = 0;
    for (std::size_t i = 0; i < 8; ++i) sum += (n[i] - '0') * static_cast<int>(9 - i);
    if ((sum - (n[8] - '0')) % 11 == 0) return true;
    int rem = 0;
    for (const char c : v) {
      // The checks above leave only digits and the capitals N, L and B, so subtracting 'A' is
      // enough for the rest.
      const int d = isAsciiDigit(c) ? c - '0' : c - 'A' + 10;
      rem = (d >= 10 ? rem * 100 + d : rem * 10 + d) % 97;
    }
    return rem == 1;
  }
  if (cc == "AT") {
    if (n.size() != 9 || n[0] != 'U' || !allDigits(n.substr(1))) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 7; ++i) {
      int d = n[1 + i] - '0';
      // Every second digit is doubled and the digits of the product added, so 8 counts as 1 + 6 =
      // 7. U13585627 sums to 29; with the constant 4 that is 33, so the check digit is 7.
      if (i % 2 == 1) d = d * 2 / 10 + d * 2 % 10;
      sum += d;
    }
    return (10 - (sum + 4) % 10) % 10 == n[8] - '0';
  }
  if (cc == "PL") {
    if (n.size() != 10 || !allDigits(n)) return false;
    static constexpr int w[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (std::size_t i = 0; i < 9; ++i) sum += (n[i] - '0') * w[i];
    // A remainder of 10 cannot be written as one digit, so such numbers are refused.
    return sum % 11 != 10 && sum % 11 == n[9] - '0';
  }
  return false;
}

bool abaRouting(std::string_view text) {
  if (text.size() != 9) return false;
  int sum = 0;
  static constexpr int w[9] = {3, 7, 1, 3, 7, 1, 3, 7, 1};
  for (int i = 0; i < 9; ++i) {
    if (!isAsciiDigit(text[i])) return false;
    sum += w[i] * (text[i] - '0');
  }
  // 123456780 gives 150 and starts with 1, so it passes.
  return sum % 10 == 0 && text[0] <= '3';
}

bool ipv4(std::string_view text) {
  int parts = 0;
  std::size_t i = 0;
  // The <= lets the loop run once more after a trailing dot, or on empty text, where the empty
  // part is refused.
  while (i <= text.size()) {
    std::size_t j = i;
    while (j < text.size() && isAsciiDigit(text[j])) ++j;
    const std::size_t len = j - i;
    if (len == 0 || len > 3) return false;
    if (len > 1 && text[i] == '0') return false;
    // The length limit above keeps num to three digits.
    if (num(text.substr(i, len)) > 255) return false;
    ++parts;
    if (j == text.size()) break;
    if (text[j] != '.') return false;
    i = j + 1;
  }
  return parts == 4;
}

bool ipv6(std::string_view text) {
  if (text.size() < 3 || text.size() > 45) return false;
  int colons = 0;
  for (const char c : text) colons += c == ':';
  if (colons < 2) return false;
  std::array<unsigned char, 16> buf{};
  // inet_pton needs a terminating zero, which a string_view does not promise, so the text is
  // copied.
  const std::string s(text);
  return inet_pton(AF_INET6, s.c_str(), buf.data()) == 1;
}

double entropy(std::string_view text) {
  if (text.empty()) return 0;
  std::array<int, 256> counts{};
  for (const char c : text) ++counts[static_cast<unsigned char>(c)];
  double h = 0;
  const double n = static_cast<double>(text.size());
  for (const int c : counts) {
    // Unused byte values are skipped because log2(0) is minus infinity and would turn the sum into
    // NaN. "aabb" gives 1 bit.
    if (c == 0) continue;
    const double p = c / n;
    h -= p * std::log2(p);
  }
  return h;
}

bool calendarDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  // A year below 100 counts as two digits with its century unknown, so 29 February is accepted for
  // it without the leap year test.
  if (year >= 100 && (year < 1900 || year > 2099)) return false;
  static constexpr int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > days[month - 1]) return false;
  if (month == 2 && day == 29 && year >= 100) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (!leap) return false;
  }
  return true;
}

bool turkishKimlik(std::string_view text) {
  const std::string d = digitsOf(text);
  // Comparing the two sizes refuses any separator or letter that digitsOf dropped.
  if (d.size() != 11 || d.size() != text.size() || d[0] == '0') return false;
  int odd = 0, even = 0, all = 0;
  for (int k = 0; k < 9; ++k) (k % 2 == 0 ? odd : even) += d[k] - '0';
  for (int k = 0; k < 10; ++k) all += d[k] - '0';
  // The difference can be negative, and % keeps the sign in C++, so 10 is added before the second
  // %. 10000000146 has odd 2 and even 0, giving 14 and the digit 4; all ten digits then sum to 6,
  // the last digit.
  const int tenth = ((odd * 7 - even) % 10 + 10) % 10;
  return tenth == d[9] - '0' && all % 10 == d[10] - '0';
}

}  // namespace engine::privacy::validators
