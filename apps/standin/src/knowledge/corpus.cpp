/*
 * Holds a fixed list of reference passages in memory and finds those that best match a set of
 * search terms. The list is built once, and the first search adds one word set per passage, at the
 * same position as the passage in the list. Each search filters by family and place, counts the
 * terms found in each word set and returns copies of the best passages. The word sets come from
 * keyTerms, so search terms should come from it too: a term counts only when it equals a passage
 * word exactly.
 */
#include "knowledge/corpus.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "knowledge/question_text.hpp"

namespace standin {

namespace {

using std::nullopt;

// Builds a passage with a source, so citation and url must be given. The parameters are not in the
// order of the struct's fields: family and place come right after the id. Nearly all are strings,
// so two swapped arguments still compile and land in the wrong fields.
KnowledgePassage primary(std::string id, std::string family, std::optional<std::string> place,
                         std::string title, std::string citation, std::string url,
                         std::string body) {
  // The values fill the fields in their declared order: id, title, citation, url, body, kind,
  // family, jurisdiction. Adding or moving a field in KnowledgePassage means changing this list
  // and the one in editorial().
  return {std::move(id),   std::move(title), std::move(citation), std::move(url),
          std::move(body), "primary",        std::move(family),   std::move(place)};
}

// Builds a passage of advice without a source: citation and url stay empty, and passageWire writes
// them as null. It may still be tied to a place, as in-legal-new-codes is to IN.
KnowledgePassage editorial(std::string id, std::string family, std::optional<std::string> place,
                           std::string title, std::string body) {
  return {std::move(id),   std::move(title), nullopt,           nullopt,
          std::move(body), "editorial",      std::move(family), std::move(place)};
}

// Builds the whole list afresh on each call, so builtinCorpus() calls it once and keeps the
// result. Nothing checks that ids are distinct, so a new entry must see to that itself. Family and
// place are compared exactly in a search: a passage filed under "publicsector" would not be found
// by a search for "publicSector".
std::vector<KnowledgePassage> buildCorpus() {
  // The order of entries matters: passages with equal scores are returned in this order, so moving
  // one can change what a search with a small limit gives back. Keep a space after a section sign.
  // Its bytes count as letters in keyTerms, so "§ 1983" yields the term 1983, while "§1983" would
  // become a single word that a search for 1983 does not match.
  return {
      // Law, India.
      primary(
          "in-bnss-480", "legal", "IN", "Bail in non-bailable offences", "Section 480 of the BNSS",
          "https://www.indiacode.nic.in/handle/123456789/20099",
          "Section 480 of the BNSS (formerly section 437 CrPC) governs when a person accused of a "
          "non-bailable offence may be released on bail by a court other than the High Court or "
          "Court of Session. Bail is not granted where there are reasonable grounds to believe "
          "the person is guilty of an offence punishable with death or imprisonment for life, "
          "subject to the exceptions for women, children and the sick or infirm."),
      primary("in-bnss-482", "legal", "IN", "Anticipatory bail", "Section 482 of the BNSS",
              "https://www.indiacode.nic.in/handle/123456789/20099",
              "Section 482 of the BNSS (formerly section 438 CrPC) lets a person who has reason to "
              "believe they may be arrested for a non-bailable offence apply to the High Court or "
              "the Court of Session for a direction that they be released on bail if arrested."),
      primary("in-ni-138", "legal", "IN", "Dishonour of cheque", "Section 138 of the NI Act",
              "https://www.indiacode.nic.in/handle/123456789/2189",
              "Under section 138 of the Negotiable Instruments Act, 1881, a cheque returned unpaid "
              "for insufficient funds is an offence if the payee gives written notice demanding "
              "payment within 30 days of learning of the dishonour and the drawer fails to pay "
              "within 15 days of receiving the notice. A complaint is filed under section 142 "
              "within one month of the cause of action."),
      primary(
          "in-limitation", "legal", "IN", "Limitation periods for suits",
          "The Schedule to the Limitation Act, 1963",
          "https://www.indiacode.nic.in/handle/123456789/1565",
          "The Limitation Act, 1963 sets the time within which a suit, appeal or application "
          "must be filed. A suit for money lent or on a contract is generally barred three years "
          "after the right to sue accrues; section 5 allows an appeal or application (not a "
          "suit) to be admitted late on sufficient cause."),
      editorial("in-legal-new-codes", "legal", "IN", "The new criminal codes",
                "From 1 July 2024 the BNS, BNSS and BSA replaced the IPC, CrPC and Evidence Act. "
                "Offences committed before that date are charged under the IPC. Give the new "
                "section and the old one in brackets when people may know it by the old number."),
      // Law, United States.
      primary("us-1983", "legal", "US", "Civil action for deprivation of rights",
              "42 U.S.C. § 1983", "https://www.law.cornell.edu/uscode/text/42/1983",
              "42 U.S.C. § 1983 gives a person a civil action against anyone who, under colour of "
              "state law, deprives them of rights secured by the Constitution and federal laws."),
      primary(
          "us-frcp-12", "legal", "US", "Defences and objections; motion to dismiss",
          "Federal Rule of Civil Procedure 12", "https://www.law.cornell.edu/rules/frcp/rule_12",
          "Rule 12(b) of the Federal Rules of Civil Procedure lets a defendant move to dismiss "
          "for lack of jurisdiction, improper venue, insufficient service or failure to state a "
          "claim upon which relief can be granted. A responsive pleading is generally due "
          "within 21 days after service of the summons and complaint."),
      // Law, European Union.
      primary("eu-gdpr-6", "legal", "EU", "Lawfulness of processing", "Article 6 GDPR",
              "https://eur-lex.europa.eu/eli/reg/2016/679/oj",
              "Article 6(1) GDPR allows processing of personal data only on a lawful basis: "
              "consent, contract, legal obligation, vital interests, public task or legitimate "
              "interests, the last balanced against the data subject's rights."),
      primary("eu-gdpr-17", "legal", "EU", "Right to erasure", "Article 17 GDPR",
              "https://eur-lex.europa.eu/eli/reg/2016/679/oj",
              "Article 17 GDPR gives the data subject the right to have personal data erased "
              "without undue delay where, among other grounds, it is no longer necessary for the "
              "purpose it was collected for or consent is withdrawn."),
      // Health.
      primary("in-health-telemedicine", "healthcare", "IN", "Telemedicine Practice Guidelines",
              "Telemedicine Practice Guidelines, 2020", "https://www.mohfw.gov.in/",
              "The Telemedicine Practice Guidelines, 2020 let a registered medical practitioner "
              "consult by video, audio or text, keep records of the consultation and prescribe "
              "only the medicines listed as permitted for the mode of consultation used."),
      primary("us-hipaa-privacy", "healthcare", "US", "HIPAA Privacy Rule", "45 C.F.R. Part 164",
              "https://www.hhs.gov/hipaa/for-professionals/privacy/index.html",
              "The HIPAA Privacy Rule, 45 C.F.R. Part 164, limits how covered entities use and "
              "disclose protected health information and gives patients rights to access and "
              "correct their records."),
      primary("eu-health-mdr", "healthcare", "EU", "Medical Device Regulation",
              "Regulation (EU) 2017/745", "https://eur-lex.europa.eu/eli/reg/2017/745/oj",
              "Regulation (EU) 2017/745 on medical devices sets the conformity assessment, "
              "clinical evaluation and post-market surveillance duties for devices placed on the "
              "EU market."),
      editorial(
          "health-dosing", "healthcare", nullopt, "Checking doses",
          "Check every dose against the current national formulary and the patient's renal "
          "and hepatic function; a model's figures are a starting point, not a prescription."),
      // Finance.
      primary("in-cgst-73", "finance", "IN", "Demand of tax not paid, other than by fraud",
              "Section 73 of the CGST Act", "https://cbic-gst.gov.in/",
              "Section 73 of the CGST Act, 2017 lets the proper officer demand tax not paid, short "
              "paid or wrongly refunded, or input tax credit wrongly availed, for reasons other "
              "than fraud or wilful misstatement, with interest and a penalty of 10 per cent of "
              "the tax or 10,000 rupees, whichever is higher."),
      primary(
          "in-it-44ab", "finance", "IN", "Tax audit", "Section 44AB of the Income-tax Act",
          "https://incometaxindia.gov.in/",
          "Section 44AB of the Income-tax Act, 1961 requires a tax audit where business "
          "turnover exceeds one crore rupees (ten crore where cash transactions are within five "
          "per cent) or professional receipts exceed fifty lakh rupees."),
      primary("us-irc-162", "finance", "US", "Trade or business expenses", "26 U.S.C. § 162",
              "https://www.law.cornell.edu/uscode/text/26/162",
              "26 U.S.C. § 162 allows a deduction for all the ordinary and necessary expenses paid "
              "or incurred during the taxable year in carrying on any trade or business."),
      primary(
          "eu-vat-directive", "finance", "EU", "The VAT Directive", "Directive 2006/112/EC",
          "https://eur-lex.europa.eu/eli/dir/2006/112/oj",
          "Directive 2006/112/EC sets the common system of value added tax: taxable "
          "transactions, place of supply, rates, exemptions and the right to deduct input VAT."),
      // Technology.
      primary("in-dpdp-8", "technology", "IN", "Duties of data fiduciaries",
              "Section 8 of the DPDP Act", "https://www.meity.gov.in/",
              "Section 8 of the Digital Personal Data Protection Act, 2023 makes the data "
              "fiduciary responsible for compliance, including reasonable security safeguards to "
              "prevent a personal data breach and notice of any breach to the Board and to each "
              "affected data principal."),
      primary("eu-gdpr-32", "technology", "EU", "Security of processing", "Article 32 GDPR",
              "https://eur-lex.europa.eu/eli/reg/2016/679/oj",
              "Article 32 GDPR requires appropriate technical and organisational measures such as "
              "pseudonymisation and encryption, the ability to restore availability after an "
              "incident, and regular testing of the measures."),
      primary("us-ftc-5", "technology", "US", "Unfair or deceptive practices", "15 U.S.C. § 45",
              "https://www.law.cornell.edu/uscode/text/15/45",
              "Section 5 of the FTC Act, 15 U.S.C. § 45, prohibits unfair or deceptive acts or "
              "practices in commerce, which the FTC applies to misleading privacy and security "
              "promises."),
      editorial("tech-secrets", "technology", nullopt, "Keeping secrets out of code",
                "Keep credentials in a secret store or environment, never in source control; "
                "rotate any key that was committed, even briefly."),
      // Business.
      primary(
          "in-companies-173", "business", "IN", "Board meetings",
          "Section 173 of the Companies Act", "https://www.mca.gov.in/",
          "Section 173 of the Companies Act, 2013 requires a company to hold its first board "
          "meeting within thirty days of incorporation and at least four board meetings a year, "
          "with no more than one hundred and twenty days between two meetings."),
      primary(
          "us-flsa", "business", "US", "Minimum wage and overtime", "29 U.S.C. § 207",
          "https://www.dol.gov/agencies/whd/flsa",
          "The Fair Labor Standards Act, 29 U.S.C. § 207, requires overtime pay of at least one "
          "and a half times the regular rate for hours over forty in a workweek for non-exempt "
          "employees."),
      primary("eu-working-time", "business", "EU", "Working time", "Directive 2003/88/EC",
              "https://eur-lex.europa.eu/eli/dir/2003/88/oj",
              "Directive 2003/88/EC limits average weekly working time to 48 hours including "
              "overtime and gives every worker at least four weeks of paid annual leave."),
      // Education, research, public sector, media, property, built environment, general.
      editorial("education-study", "education", nullopt, "Planning study",
                "Spaced repetition and past papers beat rereading: plan short daily sessions, test "
                "yourself, and leave the last week for revision rather than new material."),
      editorial("research-reproducible", "research", nullopt, "Reproducible research",
                "Register the protocol before collecting data, keep raw data read-only, and "
                "report every outcome measured, not only the significant ones."),
      primary("in-rti-7", "publicSector", "IN", "Disposal of requests", "Section 7 of the RTI Act",
              "https://rti.gov.in/",
              "Section 7 of the Right to Information Act, 2005 requires the public information "
              "officer to provide the information or reject the request within thirty days, or "
              "within forty-eight hours where it concerns the life or liberty of a person."),
      primary("us-foia", "publicSector", "US", "Freedom of Information Act", "5 U.S.C. § 552",
              "https://www.foia.gov/",
              "The Freedom of Information Act, 5 U.S.C. § 552, requires agencies to make records "
              "available on request unless an exemption applies, and to decide within twenty "
              "working days."),
      editorial("media-defamation", "media", nullopt, "Before publishing a claim about someone",
                "Check every factual claim about a named person against two independent sources, "
                "offer a right of reply, and keep notes of both."),
      primary("in-rera-18", "realEstate", "IN", "Return of amount and compensation",
              "Section 18 of RERA", "https://mohua.gov.in/",
              "Section 18 of the Real Estate (Regulation and Development) Act, 2016 lets an "
              "allottee withdraw and recover the amount paid with interest when the promoter fails "
              "to give possession by the date in the agreement."),
      editorial("built-codes", "builtEnvironment", nullopt, "Design codes",
                "State the code and edition a design relies on, and check local amendments: "
                "building codes are adopted with changes by each authority."),
      editorial(
          "general-checking", "general", nullopt, "Checking an answer",
          "Treat an answer as a draft: confirm names, figures and dates against the documents "
          "you hold before relying on it."),
  };
}

// Joins the parts a search can hit: title, citation and body. The id and url are left out, so a
// match in them earns nothing. The spaces keep the last word of one part from running into the
// first word of the next.
std::string searchableText(const KnowledgePassage& passage) {
  std::string text = passage.title + " " + passage.citation.value_or("") + " " + passage.body;
  // Only ASCII letters are lowered. tolower works on single bytes and could, in some locales,
  // change one byte of a multi-byte UTF-8 character and break it. The parameter is unsigned
  // because a negative char passed to tolower is undefined behaviour.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  return text;
}

// The distinct words of one passage. From "42 U.S.C. § 1983" only 42 and 1983 remain: the single
// letters and the lone section sign are too short, while numbers are kept at any length.
std::set<std::string> wordsOf(const KnowledgePassage& passage) {
  std::set<std::string> words;
  // The limit of 10000 replaces the default of 24, which would stop after the first 24 distinct
  // terms and leave the rest of a longer body out of reach of a search.
  for (const std::string& term : keyTerms(searchableText(passage), 10000)) words.insert(term);
  return words;
}

}  // namespace

nlohmann::json passageWire(const KnowledgePassage& passage) {
  // A missing citation or url is written as null rather than left out, so the same keys are there
  // for every passage. Family and jurisdiction are not written; they serve to filter in
  // retrievePassages.
  return {
      {"id", passage.id},
      {"title", passage.title},
      {"citation", passage.citation ? nlohmann::json(*passage.citation) : nlohmann::json()},
      {"url", passage.url ? nlohmann::json(*passage.url) : nlohmann::json()},
      {"body", passage.body},
      {"kind", passage.kind},
  };
}

const std::vector<KnowledgePassage>& builtinCorpus() {
  // Built on the first call and kept until the program ends, so references to it stay valid.
  // Initialisation of a local static is thread-safe, so the first calls may come from several
  // threads at once. The list must stay constant, because the word index in retrievePassages is
  // not rebuilt.
  static const std::vector<KnowledgePassage> corpus = buildCorpus();
  return corpus;
}

// For the terms section, 482 and bail in family legal and place IN, in-bnss-482 scores 3 and
// in-bnss-480 scores 2, while in-ni-138, in-limitation and in-legal-new-codes contain only the
// word section and score 1. A limit of 2 returns the first two, in that order. Terms must be
// lower-case like the index and are matched whole, so "cheques" does not find "cheque". Without
// terms the result is empty.
std::vector<KnowledgePassage> retrievePassages(const std::vector<std::string>& terms,
                                               const std::string& family,
                                               const std::optional<std::string>& jurisdiction,
                                               std::size_t limit) {
  // A hit during one search: its score and its position in the corpus, so sorting moves two
  // numbers instead of whole passages.
  struct Scored {
    std::size_t score;
    std::size_t order;
  };
  // Made on the first search and shared by later ones. Set i belongs to passage i of
  // builtinCorpus(), which the scoring loop relies on; skipping a passage here would pair the sets
  // after it with the wrong passages.
  static const std::vector<std::set<std::string>> index = [] {
    std::vector<std::set<std::string>> words;
    for (const KnowledgePassage& passage : builtinCorpus()) words.push_back(wordsOf(passage));
    return words;
  }();
  const std::vector<KnowledgePassage>& corpus = builtinCorpus();
  std::vector<Scored> scored;
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    const KnowledgePassage& passage = corpus[i];
    if (passage.family != family) continue;
    // Drops a passage only when both sides name a place and the two differ. In a healthcare search
    // for US, health-dosing stays because it has no place, while in-health-telemedicine is
    // skipped.
    if (jurisdiction && passage.jurisdiction && *passage.jurisdiction != *jurisdiction) continue;
    std::size_t score = 0;
    // A set counts 0 or 1, so a word the passage repeats still adds one point. A term listed twice
    // in terms would add two; keyTerms returns no repeats.
    for (const std::string& term : terms) score += index[i].count(term);
    // A passage without a match is left out even when the limit is not reached, so a search may
    // return fewer passages than asked for, or none.
    if (score > 0) scored.push_back({score, i});
  }
  // A stable sort keeps equal scores in the order they were pushed, which is corpus order. The
  // comparison must stay strict, as the sort requires: with >= two equal entries would each come
  // before the other.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  std::vector<KnowledgePassage> passages;
  for (const Scored& entry : scored) {
    // Tested before adding, so a limit of 0 gives an empty result.
    if (passages.size() >= limit) break;
    passages.push_back(corpus[entry.order]);
  }
  return passages;
}

}  // namespace standin
