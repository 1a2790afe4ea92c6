/*
 * Fills one shared table that gives each listed word a set of flag bits, and a map from the first
 * word of a place name to the places that start with it. The data comes from null-terminated
 * arrays that the build step gazetteer_gen writes, then from the shorter lists spelled out in the
 * constructor. All filling happens during construction; lookups afterwards are const. Place names
 * take a separate path through addPlace, which also flags their first word, so a caller can test
 * that flag before paying for a call to place().
 */
#include "privacy/gazetteer.hpp"

#include <sstream>

namespace engine::privacy {

namespace gazetteer_data {
// The names must match those gazetteer_gen writes, or the engine does not link. The arrays carry
// no length: the generator ends each with nullptr, so a list with no items is a lone nullptr and
// loops over it do nothing.
extern const char* const kFirstNames[];
extern const char* const kLastNames[];
extern const char* const kCities[];
extern const char* const kRegions[];
extern const char* const kCountries[];
extern const char* const kOrgSuffixes[];
extern const char* const kCommonWords[];
}  // namespace gazetteer_data

namespace {

// Walks the array up to its nullptr, the only end marker it has; an array without one would be
// read past its end.
void mark(WordTable& table, const char* const* list, Gazetteer::WordFlag flag) {
  for (; *list != nullptr; ++list) table.add(*list, flag);
}

}  // namespace

const Gazetteer& Gazetteer::shared() {
  // A function-local static is built on the first call, and the language makes concurrent first
  // calls wait for it. That call pays for filling every list; later ones return the same object.
  static const Gazetteer g;
  return g;
}

Gazetteer::Gazetteer() {
  using namespace gazetteer_data;
  // The lists overlap, and a word found in several carries the bits of each: one that is both a
  // first and a last name has 1 + 2 = 3.
  mark(words_, kFirstNames, kFirstName);
  mark(words_, kLastNames, kLastName);
  mark(words_, kOrgSuffixes, kOrgSuffix);
  // The generator keeps dictionary words of two or more letters, all within a to z. This flag
  // therefore answers for "may" and not for "May", which is why isCommonWord expects its argument
  // in lower case.
  mark(words_, kCommonWords, kCommonWord);
  // Counts entries by flag bit: flags of 3 add one, flags of 2 add nothing. It has to run after
  // the first names are marked. Since loaded() tests this count, an empty generated name list is
  // still noticed although the lists below put plenty of other words in the table.
  words_.forEach([&](std::string_view, std::uint8_t f) { firstNames_ += (f & kFirstName) != 0; });
  // The order of these loops decides ties. place() replaces a match only with a longer one, so a
  // name listed as both city and region answers city, and an English city name added further down
  // does not override the same name already listed as a region or country.
  for (const char* const* p = kCities; *p; ++p) addPlace(*p, Place::city);
  for (const char* const* p = kRegions; *p; ++p) addPlace(*p, Place::region);
  for (const char* const* p = kCountries; *p; ++p) addPlace(*p, Place::country);
  // The lists above name European cities in their own languages and few US cities; add the
  // English names of the larger ones.
  for (const char* city :
       {"Munich",        "Cologne",   "Frankfurt",    "Stuttgart",    "Vienna",      "Rome",
        "Milan",         "Naples",    "Turin",        "Florence",     "Venice",      "Lisbon",
        "Porto",         "Brussels",  "Antwerp",      "Prague",       "Warsaw",      "Krakow",
        "Copenhagen",    "Stockholm", "Gothenburg",   "Helsinki",     "Athens",      "Bucharest",
        "Budapest",      "Sofia",     "Zagreb",       "Ljubljana",    "Bratislava",  "Vilnius",
        "Riga",          "Tallinn",   "Luxembourg",   "Valletta",     "Nicosia",     "The Hague",
        "Rotterdam",     "Amsterdam", "Marseille",    "Lyon",         "Toulouse",    "Nice",
        "Seville",       "Valencia",  "Barcelona",    "Madrid",       "Dublin",      "Cork",
        "Chicago",       "Houston",   "Phoenix",      "Philadelphia", "San Antonio", "San Diego",
        "Dallas",        "Austin",    "Jacksonville", "Columbus",     "Charlotte",   "Indianapolis",
        "San Francisco", "Seattle",   "Denver",       "Boston",       "Nashville",   "Portland",
        "Las Vegas",     "Atlanta",   "Miami",        "Minneapolis",  "Pittsburgh",  "Baltimore",
        "Sacramento",    "Orlando",   "San Jose",     "Los Angeles",  "New York",    "Washington",
        "Detroit",       "Cleveland", "New Delhi",    "Mumbai",       "Bengaluru",   "Bangalore",
        "Chennai",       "Kolkata",   "Hyderabad",    "Pune",         "Gurugram",    "Gurgaon",
        "Noida"})
    addPlace(city, Place::city);
  // Rule words: forms of address and legal suffixes, in the three jurisdictions' languages.
  for (const char* w :
       {"Mr",        "Mrs",  "Ms",     "Miss",     "Mx",      "Dr",    "Prof",    "Professor",
        "Sir",       "Dame", "Lord",   "Lady",     "Shri",    "Shree", "Sri",     "Smt",
        "Kumari",    "Km",   "Sushri", "Herr",     "Frau",    "Mme",   "Mlle",    "Madame",
        "Monsieur",  "Sig",  "Sig.ra", "Signor",   "Signora", "Sr",    "Sra",     "Srta",
        "Don",       "Dona", "Adv",    "Advocate", "Justice", "Judge", "Hon'ble", "Counsel",
        "Dipl.-Ing", "Mag",  "Ing",    "Pandit",   "Ustad",   "Rev",   "Fr",      "Hr"})
    words_.add(w, kHonorific);
  // Spellings with and without dots or capitals are separate entries because flags belong to a
  // word as written.
  for (const char* w :
       {"Ltd", "Ltd.", "Limited", "LLP", "LLC", "L.L.C.", "Inc", "Inc.", "Incorporated", "Corp",
        "Corp.", "Corporation", "Co.", "PLC", "Plc", "GmbH", "AG", "KG", "SE", "SA", "S.A.", "SAS",
        "SARL", "S.A.R.L.", "SpA", "S.p.A.", "Srl", "S.r.l.", "BV", "B.V.", "NV", "N.V.", "Oy",
        "AB", "ASA", "A/S", "ApS", "Pvt", "Pvt.", "LP", "L.P.", "PC", "P.C.", "PLLC", "Sp.",
        "Technologies", "Solutions", "Industries", "Holdings", "Partners", "Associates",
        "Enterprises", "Bank", "Consulting", "Systems", "Labs", "Group", "Foundation", "Trust",
        // Firms named by their trade, as Indian and European businesses often are.
        "Textiles", "Traders", "Exports", "Mills", "Pharma", "Motors", "Builders", "Infotech",
        "Advocates", "Solicitors", "Attorneys"})
    words_.add(w, kOrgSuffix);
  // Some of these are also suffixes or honorifics: "Limited" ends up with 8 + 16 = 24, "Judge"
  // with 4 + 16 = 20. Take care when adding words that occur in names: startsNothing in
  // institutions.cpp reads this flag, so a town listed here could no longer be the word that makes
  // an institution a particular one.
  for (const char* w :
       {"January",    "February",  "March",     "April",      "May",      "June",
        "July",       "August",    "September", "October",    "November", "December",
        "Monday",     "Tuesday",   "Wednesday", "Thursday",   "Friday",   "Saturday",
        "Sunday",     "I",         "The",       "A",          "An",       "This",
        "That",       "These",     "Those",     "It",         "We",       "You",
        "He",         "She",       "They",      "Our",        "Your",     "His",
        "Her",        "Their",     "My",        "If",         "In",       "On",
        "At",         "For",       "From",      "To",         "By",       "With",
        "And",        "Or",        "But",       "As",         "Of",       "Re",
        "Dear",       "Hi",        "Hello",     "Thanks",     "Regards",  "Please",
        "Note",       "Subject",   "Date",      "Total",      "Yes",      "No",
        "OK",         "Court",     "Section",   "Article",    "Act",      "Rule",
        "Order",      "Schedule",  "Clause",    "Page",       "Table",    "Figure",
        "Street",     "Road",      "Avenue",    "Tax",        "Income",   "Invoice",
        "Agreement",  "Contract",  "Client",    "Patient",    "Company",  "Bank",
        "Limited",    "Republic",  "State",     "Government", "Ministry", "Department",
        "Union",      "European",  "Indian",    "American",   "English",  "German",
        "French",     "Hindi",     "Christmas", "Diwali",     "Easter",   "Summary",
        "Meeting",    "Project",   "Team",      "Board",      "Director", "Manager",
        "Partner",    "Chief",     "Officer",   "President",  "Chairman", "Judge",
        "Justice",    "Version",   "Release",   "Error",      "Warning",  "Info",
        "Debug",      "Exception", "Null",      "True",       "False",    "Amount",
        "Account",    "Number",    "Name",      "Phone",      "Email",    "Address",
        "Mobile",     "Ref",       "Reference", "Case",       "Matter",   "Petitioner",
        "Respondent", "Plaintiff", "Defendant", "Appellant",  "Hon'ble",  "Honourable",
        "Sir",        "Madam",     "Mr",        "Mrs",        "Ms",       "Dr"})
    words_.add(w, kStopWord);
  // Keys are in lower case, so callers lower a word before asking isPersonCue. Entries such as
  // "from:" cover a word that still has its colon attached.
  for (const char* w :
       {"dear",      "name",    "patient",    "client",     "employee",    "applicant",
        "borrower",  "tenant",  "landlord",   "witness",    "signed",      "regards",
        "sincerely", "attn",    "attention",  "contact",    "from",        "to",
        "cc",        "by",      "petitioner", "respondent", "plaintiff",   "defendant",
        "appellant", "accused", "deponent",   "director",   "ceo",         "cfo",
        "cto",       "manager", "partner",    "counsel",    "advocate",    "doctor",
        "nurse",     "spouse",  "wife",       "husband",    "son",         "daughter",
        "father",    "mother",  "guardian",   "nominee",    "beneficiary", "insured",
        "claimant",  "met",     "with",       "told",       "asked",       "called",
        "emailed",   "cc:",     "from:",      "to:",        "name:"})
    words_.add(w, kPersonCue);
  // Greetings and introductions in the three jurisdictions' languages.
  for (const char* w : {"hi",
                        "hello",
                        "hey",
                        "hallo",
                        "bonjour",
                        "ciao",
                        "hola",
                        "namaste",
                        "liebe",
                        "lieber",
                        "cher",
                        "ch\xC3\xA8re",
                        "caro",
                        "cara",
                        "querido",
                        "querida",
                        "beste",
                        "k\xC3\xA4ra",
                        "k\xC3\xA6re",
                        "hej",
                        "hei",
                        "drogi",
                        "droga",
                        "hei\xC3\x9F"
                        "e",
                        "heisse",
                        "m'appelle",
                        "chiamo",
                        "llamo"})
    words_.add(w, kPersonCue);
  // A form's labels, in the product's languages: a label is never a value, even before a colon
  // in a text that reads like a transcript.
  for (const char* w :
       {"Aadhaar",      "Aadhar",       "Passport",      "Signature",     "Birth",
        "Place",        "Nationality",  "Gender",        "Occupation",    "Designation",
        "Witness",      "Geburtsdatum", "Geburtsort",    "Datum",         "Anschrift",
        "Unterschrift", "Betreff",      "Nom",           "Pr\xC3\xA9nom", "Objet",
        "Fecha",        "Nombre",       "Apellidos",     "Domicilio",     "Asunto",
        "Firma",        "Imi\xC4\x99",  "Nazwisko",      "Adres",         "Dotyczy",
        "Telefon",      "Ad\xC4\xB1",   "Soyad\xC4\xB1", "Tarih",         "Konu",
        "Kimlik",       "Konto",        "Kontonummer",   "Rachunek",      "Hesap",
        "Cuenta",       "Compte",       "IFSC",          "Aktenzeichen",  "Sygn",
        "Esas",         "Karar"})
    words_.add(w, kStopWord);
  // Field labels written before a colon, which are not speakers in a transcript.
  for (const char* w :
       {"Tel", "Fax",  "Mob",  "Cc",   "Bcc",  "Fwd", "Attn", "Encl",  "Ext",  "Dob",
        "Pwd", "Ans",  "Ques", "Qty",  "Amt",  "Msg", "Url",  "Faq",   "Ph",   "Nb",
        "Ps",  "Incl", "Excl", "Dept", "Govt", "Nos", "Pin",  "Gstin", "Iban", "Approx"})
    words_.add(w, kStopWord);
}

// Splits the name at white space and files it under its first word; an opening parenthesis or a
// comma in any word drops the whole name. The map keeps a view into the caller's characters, so
// pass only text with static storage, never a temporary string. The name must also begin with its
// first word, not a space, because the key is cut from the front by length: "San Diego" gives the
// first 3 bytes, "San".
void Gazetteer::addPlace(std::string_view name, Place kind) {
  std::vector<std::string> words;
  // The braces matter: with parentheses this would declare a function instead of a stream.
  std::istringstream in{std::string(name)};
  std::string w;
  while (in >> w) words.push_back(w);
  // A blank name has no first word, and front() on an empty vector is undefined.
  if (words.empty()) return;
  // Only places whose words are all capitalised (skip "Antarctica (the territory ...)").
  for (const auto& word : words)
    if (word.find('(') != std::string::npos || word.find(',') != std::string::npos) return;
  // Keys point into the compiled-in lists, which live as long as the program.
  const std::string_view first(name.data(), words.front().size());
  // Places with the same first word share one entry, as "San Diego" and "San Jose" do under "San".
  // Moving the words away leaves the key intact, since it views the name's own characters.
  places_[first].emplace_back(std::move(words), kind);
  // Keep this in step with the map: a caller that checks the flag first would never find a place
  // whose first word lacks it.
  words_.add(first, kPlaceStart);
}

// Finds the longest listed place starting at words[i], comparing exactly, case included. The index
// must be in range, as it is not checked. On return, taken is 0 exactly when the result is none.
Gazetteer::Place Gazetteer::place(const std::vector<std::string_view>& words, std::size_t i,
                                  std::size_t& taken) const {
  taken = 0;
  const auto it = places_.find(words[i]);
  if (it == places_.end()) return Place::none;
  Place best = Place::none;
  for (const auto& [parts, kind] : it->second) {
    // Here taken doubles as the length of the best match so far: candidates no longer than it are
    // skipped, which leaves ties with the earliest added. The second test keeps the comparison
    // inside the text: "New York" needs two words, so it is skipped when "New" is the last one.
    if (parts.size() <= taken || i + parts.size() > words.size()) continue;
    bool match = true;
    // For "to New York" with i = 1, "New Delhi" fails at k = 1, while "New York" matches and sets
    // taken to 2.
    for (std::size_t k = 0; k < parts.size() && match; ++k) match = words[i + k] == parts[k];
    if (match) {
      taken = parts.size();
      best = kind;
    }
  }
  return best;
}

}  // namespace engine::privacy
