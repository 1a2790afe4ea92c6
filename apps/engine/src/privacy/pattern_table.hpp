#pragma once
// The scanner's regular expressions and what kind of value each one finds. Shared by the pattern
// detector and by the build step that compiles them into a Hyperscan database ahead of time.
#include <cstddef>

namespace engine::privacy::detail {

enum class Kind {
  pem,
  providerKey,
  providerToken,
  jwt,
  bearer,
  keyValueSecret,
  passwordPhrase,
  connectionUri,
  connectionAdo,
  credentialUrl,
  email,
  url,
  ipv4,
  ipv6,
  phone,
  creditCard,
  iban,
  ssn,
  aadhaar,
  pan,
  dni,
  fiscalCode,
  nir,
  elevenDigits,
  nineDigits,
  bankContext,
  ifsc,
  routingContext,
  swiftContext,
  sortCodeContext,
  dateNumeric,
  dateText,
  money,
  caseNumber,
  street,
  // Identifiers, passwords and phone numbers announced by a cue word: the regex ends at the
  // value's first character and the check reads the value itself.
  cuedId,
  passwordCue,
  phoneCue,
  gstin,
  euVat,
  internalHost,
  // An account number before its cue ("12345678901 numaralı hesap").
  bankContextAfter,
  // European Court of Human Rights applications, one or a list ("Application nos. 1/98 and
  // 2/98"): each number is a finding of its own.
  applicationNumbers,
  // Case numbers after the cue words of courts in other languages ("Sygn. akt", "Esas No",
  // "RG n°"): the regex ends at the value's first character.
  caseCue,
  // A national identifier after its explicit cue: hidden even when its check digit fails.
  nationalIdCue,
  // An IBAN after its cue, likewise.
  ibanCue,
};

// Greedy tails would report a match at every byte of a long value; such patterns end with one
// character that cannot be part of the value (or the end of the text), so each value is reported
// once. `Tail` says which characters belong to the value, to give that last character back.
enum class Tail { none, token, bearer, secret, link, caseNumber };

// Where RE2 starts looking for a value before an end Hyperscan reported (see Pattern::reach).
enum class Back {
  reach,     // `reach` bytes before it
  run,       // no white space, quotes or angle brackets: where that run of bytes begins
  keyValue,  // a key of letters, digits, "_", "." and "-", a quote, white space, "=" or ":"
};

struct Pattern {
  const char* regex;
  Kind kind;
  bool caseless = false;
  bool allEnds = false;  // try shorter matches when the longest fails its check (needs no reach)
  Tail tail = Tail::none;
  // Hyperscan finds where values end cheaply, where they start only at a cost. With a reach it
  // looks for `hint` (or the whole regex) without tracking starts, and RE2 then finds each value
  // starting at most `reach` bytes before the end of a match of it. No reach: the regex's own
  // longest match when it has one, or else Hyperscan tracks starts.
  // Any reach at least the longest value finds the same values; RE2 reads about that many bytes
  // for each end, so a pattern of fixed shape takes its longest length.
  std::size_t reach = 0;
  const char* hint = nullptr;  // a part of the regex that every value contains
  // What every value looks like up to the end of its hint (of itself, with no hint), so that
  // RE2 can start where that shape, read backwards from the end, begins (never before the reach).
  Back back = Back::reach;
  // Hyperscan gets each written form of the regex's leading alternation as an expression of its
  // own, all reporting this pattern: the same ends, found faster where the alternatives are short
  // abbreviations with optional dots and spaces, which as one alternation leave it no literal to
  // look for (see hsForms).
  bool forms = false;
};

// Longest e-mail address (RFC 5321), and more than any date, amount, bank detail, case number,
// street address, key name or link scheme written in one piece.
inline constexpr std::size_t kShortValue = 256;
// The scheme and login of a link with a password in it ("https://user:secret@").
inline constexpr std::size_t kLoginReach = 1024;

// Months for dates written in words (English, German, French, Spanish, Italian).
#define MONTHS                                                                                     \
  "(?:Jan(?:uary|\\.)?|Feb(?:ruary|\\.)?|Mar(?:ch|\\.)?|Apr(?:il|\\.)?|May|June?|July?|Aug(?:ust|" \
  "\\.)?|Sep(?:t(?:ember)?|\\.)?|Oct(?:ober|\\.)?|Nov(?:ember|\\.)?|Dec(?:ember|\\.)?|Januar|"     \
  "Februar|M\xC3\xA4rz|Mai|Juni|Juli|Oktober|Dezember|janvier|f\xC3\xA9vrier|mars|avril|juin|"     \
  "juillet|ao\xC3\xBBt|septembre|octobre|novembre|d\xC3\xA9"                                       \
  "cembre|enero|febrero|marzo|abril|"                                                              \
  "mayo|junio|julio|agosto|septiembre|octubre|noviembre|diciembre|gennaio|febbraio|aprile|"        \
  "maggio|giugno|luglio|settembre|ottobre|dicembre)"

#define CURRENCY_BEFORE \
  "(?:\\$|US\\$|\xE2\x82\xAC|\xC2\xA3|\xE2\x82\xB9|\\bRs\\.?|\\bINR|\\bUSD|\\bEUR|\\bGBP)"
#define AMOUNT_NUMBER "\\d{1,3}(?:[,.\\x20\\x27]\\d{2,3})*(?:[.,]\\d{1,2})?"
#define MAGNITUDE "(?:\\s?(?:k|m|mn|bn|million|billion|lakhs?|crores?|cr|Mio\\.?|Mrd\\.?)\\b)?"

// Identifiers after a cue word: passports, driving licences, medical records, policies,
// customer numbers, tax numbers (GSTIN, TAN, EIN, VAT, TIN). The value itself must start with a
// capital or a digit.
inline constexpr const char kCuedIdRegex[] =
    R"re(\b(?:passport|driving\s+licen[cs]e|driver'?s?\s+licen[cs]e|licen[cs]e|medical\s+record|hospital|patient\s+id|health\s+id|policy|insurance|member(?:ship)?|customer|consumer|client\s+id|client\s+code|employer\s+identification|partita\s+IVA|tax\s+id|national\s+insurance|voter\s+id|(?-i:DL|MRN|UHID|GSTIN|GST|TAN|EIN|FEIN|VAT|USt-?IdNr|UID|TVA|IVA|BTW|NIF|CIF|NIP|TIN|ITIN|NINO|EPIC|UAN))\b\.?(?:\s*(?:no|nos|number|num|nr|nummer|id|#|n\xC2\xB0|code|reg(?:istration)?|policy)\b\.?){0,2}(?:\s+(?:is|was|ist|est))?\s*[:#\-]?\s*(?-i:[A-Z0-9]))re";

// Appeals, petitions and suits spelt out, with their number and year.
inline constexpr const char kCaseWordsRegex[] =
    R"re(\b(?:special\s+leave\s+petition|civil\s+appeal|criminal\s+appeal|civil\s+revision|criminal\s+revision|revision\s+petition|review\s+petition|transfer\s+petition|contempt\s+petition|arbitration\s+petition|bail\s+application|original\s+application|writ\s+appeal|first\s+appeal|second\s+appeal|execution\s+petition|civil\s+suit|original\s+suit|criminal\s+case|civil\s+action|adversary\s+proceeding|cause|index)\.?\s?(?:\((?:c|crl|civil|criminal|comm|os|md|pil)\)\.?\s?)?(?:nos?\.?|number|#)?\s*:?\s*\d[0-9A-Z/\-]*(?:\s+of\s+(?:19|20)\d{2}\b)?)re";

// Indian benches' abbreviations (SLP, W.P., Crl.A., CWP, ITA, ...) with an optional bench in
// brackets, a number and its year. Written in the cases benches use: two-letter abbreviations
// in any case would be everywhere in prose.
inline constexpr const char kBenchAbbreviationRegex[] =
    R"re(\b(?:W\.?\s?P|C\.?W\.?P|W\.?A|CRM-M|(?:CRL|Crl)\.?\s?M\.?C|(?:CRL|Crl)\.?\s?A|(?:CRL|Crl)\.?\s?(?:REV|Rev)\.?\s?P|(?:CRL|Crl)\.?\s?R\.?C|Cr\.?\s?M\.?P|(?:CRL|Crl)\.?\s?O\.?P|C\.?R\.?P|C\.?S|O\.?S|O\.?A|O\.?P|R\.?F\.?A|F\.?A\.?O|R\.?S\.?A|(?:MAT|Mat)\.?\s?(?:APP|App)|ITA|S\.?L\.?P|C\.?A|C\.?M\.?P|I\.?A|(?:ARB|Arb)\.?\s?P|(?:BAIL|Bail)\s?(?:APPLN|Appln)|(?:TR|Tr)\.?\s?P|(?:CONT|Cont)\.?\s?(?:CAS|Cas)|L\.?P\.?A)\.?\s?(?:\((?:C|CRL|Crl|CIVIL|Civil|CRIMINAL|Criminal|COMM|Comm|OS|MD|PIL|FC|F\.C\.|CIV|Civ)\)\.?\s?)?(?:(?:NO|No|no)s?\.?\s?)?[:\-]?\s?\d{1,7}\s?(?:/|-|\s+(?:OF|of)\s+)\s?(?:[A-Z][A-Za-z]{1,3}/)?(?:19|20)\d{2}\b)re";

inline constexpr Pattern kPatterns[] = {
    // Credentials.
    {R"re(-----BEGIN[A-Z0-9 ]{0,40} PRIVATE KEY(?: BLOCK)?-----)re", Kind::pem},
    {R"re(\b(?:AKIA|ASIA|AGPA|AIDA|AROA|ANPA|ANVA|AIPA)[A-Z0-9]{16}\b)re", Kind::providerKey},
    {.regex =
         R"re(\bsk-(?:ant-|proj-|or-v1-|svcacct-|admin-)?[A-Za-z0-9_\-]+(?:[^A-Za-z0-9_\-]|$))re",
     .kind = Kind::providerKey,
     .tail = Tail::token,
     .reach = 3,
     .hint = R"re(\bsk-)re"},
    {R"re(\bAIza[0-9A-Za-z_\-]{35})re", Kind::providerKey},
    {.regex = R"re(\b(?:sk|rk|pk)_(?:live|test)_[0-9A-Za-z]{16,})re",
     .kind = Kind::providerKey,
     .reach = 8,
     .hint = R"re(\b(?:sk|rk|pk)_(?:live|test)_)re"},
    {R"re(\bSG\.[A-Za-z0-9_\-]{16,32}\.[A-Za-z0-9_\-]{16,64})re", Kind::providerKey},
    {R"re(\b(?:SK|AC)[0-9a-f]{32}\b)re", Kind::providerKey},
    {R"re(\bkey-[0-9a-f]{32}\b)re", Kind::providerKey},
    {.regex = R"re(\bhf_[A-Za-z0-9]{30,})re",
     .kind = Kind::providerKey,
     .reach = 3,
     .hint = R"re(\bhf_)re"},
    {.regex = R"re(\b(?:gh[pousr]_[A-Za-z0-9]{36,}|github_pat_[A-Za-z0-9_]{40,}))re",
     .kind = Kind::providerToken,
     .reach = 11,
     .hint = R"re(\b(?:gh[pousr]_|github_pat_))re"},
    {.regex = R"re(\bglpat-[A-Za-z0-9_\-]{20,})re",
     .kind = Kind::providerToken,
     .reach = 6,
     .hint = R"re(\bglpat-)re"},
    {.regex = R"re(\bxox[abposr]-[0-9A-Za-z\-]{10,})re",
     .kind = Kind::providerToken,
     .reach = 5,
     .hint = R"re(\bxox[abposr]-)re"},
    {R"re(\bnpm_[A-Za-z0-9]{36}\b)re", Kind::providerToken},
    {R"re(\bshp(?:at|ca|pa|ss)_[0-9a-fA-F]{32}\b)re", Kind::providerToken},
    {R"re(\bdo[opr]_v1_[a-f0-9]{64}\b)re", Kind::providerToken},
    {.regex =
         R"re(\beyJ[A-Za-z0-9_\-]+\.eyJ[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+(?:[^A-Za-z0-9_\-]|$))re",
     .kind = Kind::jwt,
     .tail = Tail::token,
     .reach = 3,
     .hint = R"re(\beyJ)re"},
    {.regex = R"re(\bBearer\s+[A-Za-z0-9._~+/\-]+=*(?:[^A-Za-z0-9._~+/=\-]|$))re",
     .kind = Kind::bearer,
     .caseless = true,
     .tail = Tail::bearer,
     .reach = 7,
     .hint = R"re(\bBearer\s)re"},
    {.regex =
         R"re(\b(?:[a-z0-9]+[_.\-])*(?:password|passwd|pwd|passphrase|secret|api[_\-]?key|apikey|access[_\-]?key|access[_\-]?token|auth[_\-]?token|refresh[_\-]?token|token|client[_\-]?secret|secret[_\-]?key|private[_\-]?key|accountkey)["']?\s*(?:=|:|=>|:=)\s*["']?[^\s"',;<>]+(?:[\s"',;<>]|$))re",
     .kind = Kind::keyValueSecret,
     .caseless = true,
     .tail = Tail::secret,
     .reach = kShortValue,
     .hint =
         R"re((?:password|passwd|pwd|passphrase|secret|api[_\-]?key|apikey|access[_\-]?key|access[_\-]?token|auth[_\-]?token|refresh[_\-]?token|token|client[_\-]?secret|secret[_\-]?key|private[_\-]?key|accountkey)["']?\s*(?:=|:|=>|:=))re",
     .back = Back::keyValue},
    {.regex =
         R"re(\b(?:password|passcode|passwort|mot de passe)\s+(?:is|was|ist|est)\s*:?\s*["']?[^\s"',;]{4,})re",
     .kind = Kind::passwordPhrase,
     .caseless = true,
     .reach = 13,
     .hint = R"re(\b(?:password|passcode|passwort|mot de passe)\s)re"},
    {.regex =
         R"re(\b(?:postgres(?:ql)?|mysql|mariadb|mongodb(?:\+srv)?|rediss?|amqps?|mssql|sqlserver|oracle|cockroachdb|clickhouse|couchdb|neo4j|jdbc:[a-z0-9]+(?::[a-z0-9]+)?)://[^\s'"<>]+(?:[\s'"<>]|$))re",
     .kind = Kind::connectionUri,
     .caseless = true,
     .tail = Tail::link,
     .reach = kShortValue,
     .hint =
         R"re((?:postgres(?:ql)?|mysql|mariadb|mongodb(?:\+srv)?|rediss?|amqps?|mssql|sqlserver|oracle|cockroachdb|clickhouse|couchdb|neo4j|jdbc:[a-z0-9]+(?::[a-z0-9]+)?)://)re",
     .back = Back::run},
    {R"re(\b(?:Server|Data Source|Host)\s*=[^;\r\n]+;[^\r\n]*(?:Password|Pwd)\s*=[^;\r\n"']+)re",
     Kind::connectionAdo, true},
    {.regex =
         R"re(\b[a-z][a-z0-9+.\-]+://[^\s/:@'"<>]+:[^\s/@'"<>]+@[^\s/'"<>]+(?:/[^\s'"<>]*)?(?:[\s'"<>]|$))re",
     .kind = Kind::credentialUrl,
     .caseless = true,
     .tail = Tail::link,
     .reach = kLoginReach,
     .hint = R"re([a-z0-9+.\-]://[^\s/:@'"<>]+:[^\s/@'"<>]+@)re",
     .back = Back::run},
    // Contact data and links.
    {.regex = R"re(\b[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,24}\b)re",
     .kind = Kind::email,
     .reach = kShortValue,
     .back = Back::run},
    {.regex = R"re(\b(?:https?|ftp)://[^\s<>"'`]+(?:[\s<>"'`]|$))re",
     .kind = Kind::url,
     .caseless = true,
     .tail = Tail::link,
     .reach = 8,
     .hint = R"re(\b(?:https?|ftp)://)re"},
    {.regex = R"re(\bwww\.[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)+(?:/[^\s<>"'`]*)?)re",
     .kind = Kind::url,
     .caseless = true,
     .reach = 4,
     .hint = R"re(\bwww\.)re"},
    {R"re(\b(?:\d{1,3}\.){3}\d{1,3}\b)re", Kind::ipv4},
    {R"re((?:[0-9A-Fa-f]{1,4}|:)(?::[0-9A-Fa-f]{0,4}){2,7})re", Kind::ipv6},
    // Phones: international forms, then national forms of India, the US and Europe.
    {R"re(\+\d{1,3}[\s.\-]?(?:\(0\)[\s.\-]?)?\(?\d{1,5}\)?(?:[\s.\-]?\d{2,5}){1,4}\b)re",
     Kind::phone, false, true},
    {R"re(\b[6-9]\d{4}[\s\-]?\d{5}\b)re", Kind::phone},
    {R"re(\b0\d{2,4}[\s\-/]\d{6,8}\b)re", Kind::phone},
    {R"re((?:\(\d{3}\)\s?|\b\d{3}[\-.\s])\d{3}[\-.\s]\d{4}\b)re", Kind::phone},
    {R"re(\b0[1-9](?:[\s.]\d{2}){4}\b)re", Kind::phone},
    {R"re(\b0\d{1,4}\s\d{3,4}\s?\d{3,5}\b)re", Kind::phone},
    // Financial data.
    {R"re(\b\d(?:[ \-]?\d){11,18}\b)re", Kind::creditCard, false, true},
    {R"re(\b[A-Z]{2}\d{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,3})?\b)re", Kind::iban, false, true},
    // Account numbers after an account word in the product's languages (खाता is Hindi's).
    {"(?:\\b(?:a/c|acct|account|konto|kontonummer|compte|conto|cuenta|rachunek|rachunku|"
     "rachunkiem|hesap|hesab\xC4\xB1)|\xE0\xA4\x96\xE0\xA4\xBE\xE0\xA4\xA4\xE0\xA4\xBE|\xE0\xA4"
     "\x96\xE0\xA4\xBE\xE0\xA4\xA4\xE0\xA5\x87)(?:[\\s\\-]*(?:no|number|num|nr|nummer|n\xC2\xB0|"
     "n\xC2\xBA|#|numaras\xC4\xB1|\xE0\xA4\xB8\xE0\xA4\x82\xE0\xA4\x96\xE0\xA5\x8D\xE0\xA4\xAF\xE0"
     "\xA4\xBE|\xE0\xA4\xA8\xE0\xA4\x82\xE0\xA4\xAC\xE0\xA4\xB0|\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4"
     "\xB0\xE0\xA4\xAE\xE0\xA4\xBE\xE0\xA4\x82\xE0\xA4\x95))?\\.?\\s*[:#\\-]?\\s*\\d[\\d \\-]{4,36}"
     "\\d\\b",
     Kind::bankContext, true, false, Tail::none, kShortValue},
    {"\\b\\d[\\d \\-]{4,36}\\d\\s+numaral(?:\xC4\xB1|i)\\s+hesab", Kind::bankContextAfter, true,
     false, Tail::none, kShortValue},
    {R"re(\b[A-Z]{4}0[A-Z0-9]{6}\b)re", Kind::ifsc},
    {R"re(\b(?:routing|aba|rtn)(?:\s*(?:no|number|#))?\.?\s*[:#]?\s*\d{9}\b)re",
     Kind::routingContext, true, false, Tail::none, kShortValue},
    {R"re(\b(?:swift|bic)(?:\s*(?:code|/bic))?\s*[:#]?\s*[A-Z]{6}[A-Z0-9]{2}(?:[A-Z0-9]{3})?\b)re",
     Kind::swiftContext, true, false, Tail::none, kShortValue},
    {R"re(\bsort\s*code\s*[:#]?\s*\d{2}-\d{2}-\d{2}\b)re", Kind::sortCodeContext, true, false,
     Tail::none, kShortValue},
    // National identifiers.
    {R"re(\b\d{3}([\- ])\d{2}[\- ]\d{4}\b)re", Kind::ssn},
    {R"re(\b[2-9]\d{3}[ \-]?\d{4}[ \-]?\d{4}\b)re", Kind::aadhaar},
    {R"re(\b[A-Z]{3}[ABCFGHLJPTK][A-Z]\d{4}[A-Z]\b)re", Kind::pan},
    {R"re(\b(?:\d{8}|[XYZ]\d{7})-?[A-Z]\b)re", Kind::dni},
    {R"re(\b[A-Z]{6}\d{2}[A-EHLMPRST]\d{2}[A-Z]\d{3}[A-Z]\b)re", Kind::fiscalCode},
    {R"re(\b[12] ?\d{2} ?(?:0[1-9]|1[0-2]|[2-9]\d) ?(?:\d{2}|2A|2B) ?\d{3} ?\d{3} ?\d{2}\b)re",
     Kind::nir},
    {R"re(\b\d{11}\b)re", Kind::elevenDigits},
    {R"re(\b\d{9}\b)re", Kind::nineDigits},
    // Dates, amounts, case numbers.
    {R"re(\b(?:\d{1,2}[/.\-]\d{1,2}[/.\-](?:\d{4}|\d{2})|\d{4}-\d{1,2}-\d{1,2}|\d{4}/\d{1,2}/\d{1,2})\b)re",
     Kind::dateNumeric},
    {"\\b\\d{1,2}(?:st|nd|rd|th|\\.)?\\s+(?:of\\s+|de\\s+)?" MONTHS
     "\\.?,?\\s+(?:de\\s+)?\\d{4}\\b",
     Kind::dateText, true, false, Tail::none, kShortValue},
    {"\\b" MONTHS "\\.?\\s+\\d{1,2}(?:st|nd|rd|th)?,?\\s+\\d{4}\\b", Kind::dateText, true, false,
     Tail::none, kShortValue},
    {CURRENCY_BEFORE "\\s?" AMOUNT_NUMBER MAGNITUDE, Kind::money, true, false, Tail::none,
     kShortValue},
    {"\\b" AMOUNT_NUMBER MAGNITUDE
     "\\s?(?:\xE2\x82\xAC|\\bUSD\\b|\\bEUR\\b|\\bINR\\b|\\bGBP\\b|\\beuros?\\b|\\bdollars\\b|"
     "\\brupees\\b)",
     Kind::money, true, false, Tail::none, kShortValue},
    {R"re(\b(?:case|suit|petition|appeal|claim|complaint|docket|matter|writ petition|w\.\s?p\.|crl\.\s?a\.|c\.\s?a\.|o\.\s?s\.|slp|cs)\s?(?:\((?:c|crl|civil|os)\)\s?)?(?:no|number|nr|#)\.?\s*:?\s*[A-Z0-9][A-Z0-9/:().\-]*\d[A-Z0-9/:\-]*(?:[^A-Za-z0-9/:\-]|$))re",
     Kind::caseNumber, true, false, Tail::caseNumber, kShortValue},
    {R"re(\b\d:\d{2}-(?:cv|cr|mc|bk|mj|md)-\d{3,6}(?:-[A-Z]{2,4})?\b)re", Kind::caseNumber},
    {R"re(\bAz\.?\s*:?\s*\d{1,3}\s?[A-Z][a-z]{0,2}\s?\d{1,5}/\d{2}\b)re", Kind::caseNumber, false,
     false, Tail::none, kShortValue},
    // Street addresses: United States, Germany, France, Italy and Spain, India.
    {R"re(\b\d{1,5} +(?:[NSEW]\.? +)?(?:[A-Z][a-z]+\.? +){1,3}(?:Street|St|Avenue|Ave|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr|Court|Ct|Way|Place|Pl|Terrace|Parkway|Pkwy|Highway|Hwy|Circle|Square)\b\.?(?:,?\s+(?:Apt|Suite|Ste|Unit|Floor|#)\.?\s*[A-Z0-9\-]+)?(?:,\s+[A-Z][a-z]+(?:\s[A-Z][a-z]+){0,2})?(?:,\s+[A-Z]{2}\s+\d{5}(?:-\d{4})?)?)re",
     Kind::street, false, false, Tail::none, kShortValue},
    {"\\b(?:[A-Z](?:[a-z]|\xC3\xA4|\xC3\xB6|\xC3\xBC|\xC3\x9F)+er\\s)?[A-Z](?:[a-z]|\xC3\xA4|"
     "\xC3\xB6|"
     "\xC3\xBC|\xC3\x9F|-)+(?:stra\xC3\x9F"
     "e|strasse|str\\.|weg|platz|allee|gasse|ring|damm|ufer)"
     "\\s+\\d{1,4}\\s?[a-z]?\\b(?:,\\s+\\d{5}\\s+[A-Z](?:[a-z]|\xC3\xA4|\xC3\xB6|\xC3\xBC|\xC3\x9F)"
     "+)?",
     Kind::street, false, false, Tail::none, kShortValue},
    {"\\b(?:[A-Z](?:[a-z]|\xC3\xA4|\xC3\xB6|\xC3\xBC|\xC3\x9F)+er\\s)(?:Stra\xC3\x9F"
     "e|Str\\.|Weg|"
     "Platz|Allee)\\s+\\d{1,4}\\s?[a-z]?\\b(?:,\\s+\\d{5}\\s+[A-Z](?:[a-z]|\xC3\xA4|\xC3\xB6|"
     "\xC3\xBC|"
     "\xC3\x9F)+)?",
     Kind::street, false, false, Tail::none, kShortValue},
    {R"re(\b\d{1,4}(?:\s?(?:bis|ter))?,?\s+(?:rue|avenue|boulevard|bd|place|all[ée]e|chemin|impasse|quai|route|cours)\s+(?:(?:de|du|des|la|le|l'|d')\s?)*[A-Z][A-Za-z'\-]+(?:\s[A-Z][A-Za-z'\-]+){0,3}(?:,\s+\d{5}\s+[A-Z][A-Za-z\-]+)?)re",
     Kind::street, false, false, Tail::none, kShortValue},
    {R"re(\b(?:Via|Viale|Piazza|Corso|Calle|Avenida|Plaza|Paseo|Carrer)\s+(?:(?:del|della|dei|de|di|la)\s)?[A-Z][a-z]+(?:\s[A-Z][a-z]+){0,2},?\s+\d{1,4}\b(?:,\s+\d{5}\s+[A-Z][a-z]+)?)re",
     Kind::street, false, false, Tail::none, kShortValue},
    {R"re(\b(?:(?:Flat|House|Plot|Door|Shop|Office)\s*(?:No\.?\s*)?)?\d{1,4}[A-Z]?(?:/\d+)?,\s+(?:[A-Z][A-Za-z]+\s){1,4}(?:Road|Marg|Nagar|Colony|Layout|Street|Lane|Cross|Main|Enclave|Vihar|Bagh|Chowk)(?:,\s*[A-Z][A-Za-z]+(?:\s[A-Z][A-Za-z]+){0,2}){0,3}(?:\s*[\-,]\s*)\d{3}\s?\d{3}\b)re",
     Kind::street, false, false, Tail::none, kShortValue},
    // Added after the patterns above so that, between equal findings, theirs still win.
    {.regex = kCuedIdRegex, .kind = Kind::cuedId, .caseless = true, .reach = kShortValue},
    {R"re(\b\d{2}[A-Z]{5}\d{4}[A-Z][0-9A-Z]Z[0-9A-Z]\b)re", Kind::gstin, false, false, Tail::none,
     15},
    {R"re(\b(?:DE\d{9}|IT\d{11}|BE[01]\d{9}|FR[0-9A-Z]{2}\d{9}|NL\d{9}B\d{2}|ATU\d{8}|PL\d{10})\b)re",
     Kind::euVat, false, false, Tail::none, 14},
    // Passwords and PINs after cue words other than the key=value forms above.
    {.regex =
         R"re(\b(?:pass|pwd|passwd|passcode|password|pin|login\s+pin|pin\s*code|pincode|kennwort|passwort|wachtwoord|contrase(?:\xC3\xB1|n)a|has\xC5\x82o|mot\s+de\s+passe)\b(?:\s+(?:is|was|ist|est))?\s*[:=\-]?\s*\S)re",
     .kind = Kind::passwordCue,
     .caseless = true,
     .reach = kShortValue},
    // Phone numbers in any national format after a phone word.
    {.regex =
         R"re(\b(?:phone|tel|telephone|t\xC3\xA9l(?:\xC3\xA9phone)?|telefon(?:o|nummer)?|tel\xC3\xA9fono|fax|mobile|mob|cell|handy|whatsapp|landline|call\s+(?:me|us|him|her)\s+(?:at|on)|reach\s+(?:me|us)\s+(?:at|on)|text\s+me\s+at|contact\s+(?:number|no))\b\.?(?:\s*(?:no|number|nr|#)\b\.?)?\s*[:\-]?\s*(?:\+|\(|\d))re",
     .kind = Kind::phoneCue,
     .caseless = true,
     .reach = kShortValue},
    // Indian landlines with an STD code: 011-2345 6789, (080) 4123 4567.
    {R"re((?:\(0\d{2,4}\)\s?|\b0\d{2,4}[\s\-])\d{3,4}[\s\-]?\d{4}\b)re", Kind::phone, false, false,
     Tail::none, 17},
    // Case numbers: Indian benches' abbreviations with a year, appeals and petitions spelt
    // out, US district-court dockets, EU Court of Justice and General Court numbers, ECLI.
    {.regex = kBenchAbbreviationRegex,
     .kind = Kind::caseNumber,
     .reach = kShortValue,
     .forms = true},
    {.regex = kCaseWordsRegex, .kind = Kind::caseNumber, .caseless = true, .reach = kShortValue},
    {R"re(\b(?:\d:)?\d{2}-(?:cv|cr|mc|bk|mj|md|civ|ap|po|sw|misc)-\d{2,6}(?:-[A-Z]{2,4}){0,3}\b)re",
     Kind::caseNumber, true, false, Tail::none, 31},
    {R"re(\b(?:(?:Joined\s+)?Cases?\s+)?[CTF](?:-|\xE2\x80\x91|\xE2\x80\x93)\d{1,4}/\d{2}\b(?:\s(?:P|PPU|RENV|DEP|REC|AVIS)\b)?)re",
     Kind::caseNumber, false, false, Tail::none, kShortValue},
    {R"re(\bECLI:[A-Z]{2}:[A-Z0-9]{1,7}:\d{4}:[A-Za-z0-9.]{1,25}\b)re", Kind::caseNumber, false,
     false, Tail::none, 46},
    {R"re(\b(?:applications?|requ(?:\xC3\xAA|e)tes?)\s*\(?\s*nos?\.?\s*\d{1,6}/\d{2}\b(?:\s*(?:,|and|&|et)\s*(?:nos?\.?\s*)?\d{1,6}/\d{2}\b)*)re",
     Kind::applicationNumbers, true, false, Tail::none, kShortValue},
    {"\\b(?:sygn\\.?\\s*akt|sygnatura\\s+akt|esas\\s+no|karar\\s+no|dosya\\s+no|rg\\s+n(?:\xC2\xB0|"
     "\xC2\xBA|o)|n(?:\xC2\xB0|o)\\s+rg|aktenzeichen|gesch\xC3\xA4"
     "ftszeichen|expediente|procedimiento\\s+ordinario|recurso\\s+n(?:\xC2\xB0|\xC2\xBA|o)|"
     "autos\\s+n"
     "(?:\xC2\xB0|\xC2\xBA|o))\\.?\\s*[:\\-]?\\s*(?-i:[IVXLCA-Z0-9])",
     Kind::caseCue, true, false, Tail::none, kShortValue},
    {"(?:\\b(?:aadhaar|aadhar|uid|ssn|social\\s+security(?:\\s+number)?|pesel|t\\.?\\s?c\\.?\\s+"
     "kimlik|kimlik|tckn|dni|nir|num\xC3\xA9ro\\s+de\\s+s\xC3\xA9"
     "curit\xC3\xA9\\s+sociale|steuer-?id|steueridentifikationsnummer)|\xE0\xA4\x86\xE0\xA4\xA7\xE0"
     "\xA4\xBE\xE0\xA4\xB0)(?:\\s*(?:no|nr|number|numaras\xC4\xB1|n\xC2\xB0|card|kart\xC4\xB1))?"
     "\\.?\\s*[:#\\-]?\\s*(?-i:[0-9A-Z])",
     Kind::nationalIdCue, true, false, Tail::none, kShortValue},
    {R"re(\biban\b\.?\s*[:#\-]?\s*(?-i:[A-Z]{2}\d{2}(?: ?[A-Z0-9]{2,4}){2,8})\b)re", Kind::ibanCue,
     true, false, Tail::none, kShortValue},
    // Host names of private networks (a client's infrastructure).
    {.regex =
         R"re(\b[a-z0-9](?:[a-z0-9\-]{0,62}[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9\-]{0,62}[a-z0-9])?)*\.(?:local|internal|intranet|corp|lan|localdomain|home\.arpa)\b)re",
     .kind = Kind::internalHost,
     .caseless = true,
     .reach = kShortValue,
     .hint = R"re(\.(?:local|internal|intranet|corp|lan|localdomain|home\.arpa)\b)re",
     .back = Back::run},
};
inline constexpr std::size_t kPatternCount = sizeof(kPatterns) / sizeof(kPatterns[0]);

// Shorter matches of a value are known only where Hyperscan tracks starts (no reach), and RE2
// can only look back as far as a hint's reach says. Written forms report the regex's own ends,
// which is all RE2 needs; with starts tracked, each form would report its own leftmost start.
constexpr bool reachesAreSound() {
  for (const auto& p : kPatterns)
    if ((p.allEnds && p.reach != 0) ||
        ((p.hint != nullptr || p.back != Back::reach || p.forms) && p.reach == 0) ||
        (p.forms && p.hint != nullptr))
      return false;
  return true;
}
static_assert(reachesAreSound(),
              "a pattern with allEnds has no reach; one with a hint, a shape or forms has one");

}  // namespace engine::privacy::detail
