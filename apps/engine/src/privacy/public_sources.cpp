/*
 * Decides whether a link may stay readable, as a chain of refusals: publicSourceLink returns true
 * only when no check objects. It cuts the host out of the link and has publicSourceHost match it
 * against the fixed list kSources. Only then does it test what follows the host, the path first
 * and the query after it. Both go through namesSomeone, which unescapes the text with decoded,
 * splits it into words and looks neighbouring words up in the shared Gazetteer. Nothing is kept
 * between calls.
 */
#include "privacy/public_sources.hpp"

#include <algorithm>
#include <string>

#include "privacy/detectors.hpp"
#include "privacy/gazetteer.hpp"

namespace engine::privacy {
namespace {

// Kept in step with every pack's search domains (a test reads the packs and checks each one is
// here), with the legislation and court sites of the United Kingdom, Germany, France, Spain,
// Poland and Turkey beside them.
constexpr std::string_view kSources[] = {
    "abdm.gov.in",
    "acquisition.gov",
    "ada.gov",
    "aicpa-cima.com",
    "aicte.gov.in",
    "allea.org",
    "americanbar.org",
    "anayasa.gov.tr",
    "anrf.gov.in",
    "arxiv.org",
    "ascionline.in",
    "bailii.org",
    "barandbench.com",
    "barcouncilofindia.org",
    "beeindia.gov.in",
    "bis.gov.in",
    "boe.es",
    "britannica.com",
    "bundesgerichtshof.de",
    "bundesverfassungsgericht.de",
    "cbic-gst.gov.in",
    "cbic.gov.in",
    "cbse.gov.in",
    "ccbe.eu",
    "cci.gov.in",
    "cdc.gov",
    "cdsco.gov.in",
    "cencenelec.eu",
    "cert-in.org.in",
    "cic.gov.in",
    "cisa.gov",
    "clinicaltrials.gov",
    "cms.gov",
    "coa.gov.in",
    "cochranelibrary.com",
    "coe.int",
    "collegeboard.org",
    "commission.europa.eu",
    "competition-policy.ec.europa.eu",
    "congress.gov",
    "conseil-etat.fr",
    "consilium.europa.eu",
    "consumeraffairs.nic.in",
    "consumerfinance.gov",
    "copyright.gov",
    "copyright.gov.in",
    "cordis.europa.eu",
    "courdecassation.fr",
    "courtlistener.com",
    "cppa.ca.gov",
    "ctri.nic.in",
    "curia.europa.eu",
    "darpg.gov.in",
    "dea.gov",
    "dejure.org",
    "delaware.gov",
    "digital-strategy.ec.europa.eu",
    "doaj.org",
    "doe.gov.in",
    "doi.org",
    "dol.gov",
    "dopt.gov.in",
    "dpiit.gov.in",
    "dst.gov.in",
    "e-justice.europa.eu",
    "eba.europa.eu",
    "ecb.europa.eu",
    "ecdc.europa.eu",
    "ecfr.gov",
    "echr.coe.int",
    "ecourts.gov.in",
    "ed.gov",
    "edpb.europa.eu",
    "education.ec.europa.eu",
    "education.gov.in",
    "eeoc.gov",
    "efrag.org",
    "egazette.gov.in",
    "ehea.info",
    "eiopa.europa.eu",
    "ema.europa.eu",
    "energy.ec.europa.eu",
    "energycodes.gov",
    "enisa.europa.eu",
    "erasmus-plus.ec.europa.eu",
    "erc.europa.eu",
    "eric.ed.gov",
    "esma.europa.eu",
    "eur-lex.europa.eu",
    "eurocodes.jrc.ec.europa.eu",
    "europa.eu",
    "europarl.europa.eu",
    "fasb.org",
    "fcc.gov",
    "fda.gov",
    "federalregister.gov",
    "fincen.gov",
    "finra.org",
    "foia.gov",
    "fsmb.org",
    "ftc.gov",
    "gao.gov",
    "gem.gov.in",
    "gesetze-im-internet.de",
    ".gov",
    ".gov.in",
    ".gov.uk",
    "govinfo.gov",
    "grants.nih.gov",
    "gst.gov.in",
    "gstcouncil.gov.in",
    "health.ec.europa.eu",
    "hhs.gov",
    "hud.gov",
    "hudoc.echr.coe.int",
    "icai.org",
    "iccsafe.org",
    "icmr.gov.in",
    "ifrs.org",
    "incometax.gov.in",
    "incometaxindia.gov.in",
    "india.gov.in",
    "indiacode.nic.in",
    "indiankanoon.org",
    "irs.gov",
    "isap.sejm.gov.pl",
    "judiciary.uk",
    "justia.com",
    "justice.gov",
    "khanacademy.org",
    "labour.gov.in",
    "law.cornell.edu",
    "legifrance.gouv.fr",
    "legislation.gov.uk",
    "legislative.gov.in",
    "livelaw.in",
    "mca.gov.in",
    "medlineplus.gov",
    "meity.gov.in",
    "mevzuat.gov.tr",
    "mib.gov.in",
    "mohfw.gov.in",
    "mohua.gov.in",
    "msme.gov.in",
    "mygov.in",
    "n-lex.europa.eu",
    "nalsa.gov.in",
    "nar.realtor",
    "nationalarchives.gov.uk",
    "ncarb.org",
    "ncbi.nlm.nih.gov",
    "ncdc.mohfw.gov.in",
    "ncees.org",
    "ncert.nic.in",
    "nfpa.org",
    "nfra.gov.in",
    ".nic.in",
    "nih.gov",
    "nist.gov",
    "nlrb.gov",
    "nmc.org.in",
    "nsf.gov",
    "nta.ac.in",
    "oag.ca.gov",
    "oecd.org",
    "ombudsman.europa.eu",
    "openalex.org",
    "ori.hhs.gov",
    "orzeczenia.ms.gov.pl",
    "osc.gov",
    "osha.europa.eu",
    "osha.gov",
    "owasp.org",
    "oyez.org",
    "parivesh.nic.in",
    "pcaobus.org",
    "persmin.gov.in",
    "pib.gov.in",
    "poderjudicial.es",
    "presscouncil.nic.in",
    "pubmed.ncbi.nlm.nih.gov",
    "rbi.org.in",
    "rcfp.org",
    "rechtsprechung-im-internet.de",
    "regulations.gov",
    "research-and-innovation.ec.europa.eu",
    "resmigazete.gov.tr",
    "rtionline.gov.in",
    "sba.gov",
    "sci.gov.in",
    "scobserver.in",
    "scr.sci.gov.in",
    "sebi.gov.in",
    "sec.gov",
    "services.ecourts.gov.in",
    "single-market-economy.ec.europa.eu",
    "sn.pl",
    "spj.org",
    "startupindia.gov.in",
    "studentaid.gov",
    "supremecourt.gov",
    "swayam.gov.in",
    "taxnotes.com",
    "ted.europa.eu",
    "treasury.gov",
    "trybunal.gov.pl",
    "ugc.gov.in",
    "uidai.gov.in",
    "usa.gov",
    "uscis.gov",
    "uscode.house.gov",
    "uscourts.gov",
    "uspreventiveservicestaskforce.org",
    "whitehouse.gov",
    "who.int",
    "yargitay.gov.tr",
};

// Works byte by byte, so the result has the length of the input.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = detail::lowerAscii(c);
  return out;
}

// "%20", "+", "-", "_" and "." separate the words of a path or query.
std::string decoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An escape needs both digits inside the text; a '%' too near the end falls through and is
    // copied as it stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      const std::string hex(s.substr(i + 1, 2));
      const int v = static_cast<int>(std::strtol(hex.c_str(), nullptr, 16));
      // strtol gives 0 for digits that are not hexadecimal, so a malformed escape becomes a space,
      // as does "%00". "%2F" also becomes a space, which leaves the words around it neighbours,
      // whereas a plain '/' separates them in namesSomeone. Values from 0x80 up are copied as raw
      // bytes, so an escaped UTF-8 letter is put back together byte by byte.
      out += v == 0 || v == '/' ? ' ' : static_cast<char>(v);
      // Skips the two digits just read. Without this the "20" of "Meera%20Iyer" would be copied
      // too, and digits between two words stop them from counting as a name.
      i += 2;
    } else if (s[i] == '+' || s[i] == '-' || s[i] == '_' || s[i] == '.' || s[i] == '=' ||
               s[i] == '&') {
      // '=' and '&' become spaces as well, so in a query a key and its value, or a value and the
      // next key, are neighbouring words.
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

// Whether words of a path or query name a person: a known first name that is no English word
// followed by another word of letters ("rajesh-sharma", "Meera%20Iyer").
bool namesSomeone(std::string_view part) {
  const Gazetteer& g = Gazetteer::shared();
  const std::string text = decoded(part);
  std::vector<std::string> words;
  std::string w;
  // Empty entries in `words` act as barriers. "/case/rajesh-sharma" is decoded to "/case/rajesh
  // sharma" and gives "", "case", "", "rajesh", "sharma", so only the last two can pair up; a name
  // is not pieced together across path segments.
  for (const char c : text) {
    // Bytes from 0x80 up count as letters, which keeps a word with accented or non-Latin UTF-8
    // characters whole.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80) {
      w += c;
    } else {
      if (!w.empty()) words.push_back(w);
      w.clear();
      if (c != ' ') words.emplace_back();  // a digit or mark between words breaks a name
    }
  }
  // The last word has no separator after it to push it.
  if (!w.empty()) words.push_back(w);
  const auto nameWord = [&](const std::string& word) {
    std::string name = lower(word);
    // The length test also guarantees that name[0] exists below.
    if (name.size() < 3 || g.isCommonWord(name)) return false;
    // The gazetteer is asked for names with a capital initial and the rest in lower case, so
    // "RAJESH" and "rajesh" are both looked up as "Rajesh". The range check leaves the first byte
    // of a non-ASCII letter alone.
    if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 32);
    return g.isFirstName(name) || g.isLastName(name);
  };
  // One known first or last name in a pair is enough, in either position, but both words must have
  // three bytes or more and neither may be a common word. A known name beside an ordinary word
  // therefore does not count. Writing the bound as i + 1 keeps it correct when `words` is empty,
  // where size() - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i].size() >= 3 && words[i + 1].size() >= 3 &&
        (nameWord(words[i]) || nameWord(words[i + 1])) && !g.isCommonWord(lower(words[i])) &&
        !g.isCommonWord(lower(words[i + 1])))
      return true;
  return false;
}

}  // namespace

bool publicSourceHost(std::string_view rawHost) {
  // Only the host is lowered, so entries in kSources must be written in lower case to match.
  const std::string host = lower(rawHost);
  for (const std::string_view entry : kSources) {
    if (entry.front() == '.') {
      if (host.size() > entry.size() && host.ends_with(entry)) return true;
    } else if (host == entry || (host.size() > entry.size() && host.ends_with(entry) &&
                                 host[host.size() - entry.size() - 1] == '.')) {
      return true;
    }
  }
  // An empty host ends here too, as it equals no entry and is longer than none.
  return false;
}

bool publicSourceLink(std::string_view url) {
  std::size_t at = url.find("://");
  at = at == std::string_view::npos ? 0 : at + 3;
  // find_first_of returns npos for a link that is only a host; min turns that into the end of the
  // link, and `rest` is then empty.
  const std::size_t hostEnd = std::min(url.find_first_of("/?#", at), url.size());
  const std::string_view authority = url.substr(at, hostEnd - at);
  if (authority.find('@') != std::string_view::npos) return false;  // a login
  // Drops a port. With no ':' the count is npos and the whole authority is kept.
  const std::string_view host = authority.substr(0, authority.find(':'));
  if (!publicSourceHost(host)) return false;
  const std::string_view rest = url.substr(hostEnd);
  if (rest.find('@') != std::string_view::npos) return false;  // an e-mail address
  const std::size_t query = rest.find('?');
  // With no '?' this is all of `rest`, so a fragment after '#' is searched for names along with
  // the path.
  const std::string_view path = rest.substr(0, query);
  if (namesSomeone(path)) return false;
  if (query == std::string_view::npos) return true;
  // A query that searches for words (a party's name, a person's details) is personal; a
  // document's number ("?i=001-58900", "?id=BOE-A-2000-323") is not.
  const std::string_view q = rest.substr(query + 1);
  static constexpr std::string_view searchKeys[] = {
      "q",    "query", "search", "s",      "name",       "forminput",  "text",      "email",
      "user", "party", "phone",  "mobile", "petitioner", "respondent", "applicant", "mail"};
  std::size_t from = 0;
  // The bound includes q.size() so that an empty query or a trailing '&' is read as one empty
  // pair, which matches no key. After the last pair amp is q.size(), so `from` becomes q.size() +
  // 1 and the loop ends.
  while (from <= q.size()) {
    const std::size_t amp = std::min(q.find('&', from), q.size());
    const std::string_view pair = q.substr(from, amp - from);
    // A pair without '=' is a key as a whole, so a bare "?search" is refused too.
    const std::string key = lower(pair.substr(0, pair.find('=')));
    // A key is refused when it equals a listed word, ends with '_' and that word, or ends with
    // that word and "name": "party", "first_name" and "petitionername" are all caught. The value
    // does not matter here, even when it is empty.
    for (const auto k : searchKeys)
      if (key == k || key.ends_with(std::string("_") + std::string(k)) ||
          key.ends_with(std::string(k) + "name"))
        return false;
    from = amp + 1;
  }
  // Harmless keys can still carry a name in their values, so the whole query gets the same test as
  // the path. "i=001-58900" passes: its only word is "i", and the digits leave nothing to pair it
  // with.
  return !namesSomeone(q);
}

}  // namespace engine::privacy
