// Organisations, places, street addresses and people written in Devanagari. Hindi has no
// capitals, and the learned recogniser cannot read the script, so these are found by the words
// around them: a firm's or court's name ends in what it is ("कावेरी टेक्सटाइल्स प्राइवेट
// लिमिटेड", "दिल्ली उच्च न्यायालय"), an address has a house number and a street word ("14
// स्टेशन रोड"), a person's name ends in a common surname ("विकास गुप्ता") or stands on the line
// after a letter's closing ("भवदीय,").
#include <algorithm>
#include <string_view>
#include <vector>

#include "privacy/detectors.hpp"

namespace engine::privacy::detail {
namespace {

template <std::size_t N>
bool among(const std::string_view (&words)[N], std::string_view w) {
  return std::find(std::begin(words), std::end(words), w) != std::end(words);
}

// What a firm, court, hospital or public body is: the last words of its name.
constexpr std::string_view kHeads[] = {
    "लिमिटेड",      "लि",         "प्राइवेट",   "प्रा",      "ट्रेडर्स",     "इंडस्ट्रीज़", "इंडस्ट्रीज",
    "एंटरप्राइजेज",   "कंपनी",       "बैंक",       "न्यायालय",  "अदालत",     "अस्पताल",  "चिकित्सालय",
    "विश्वविद्यालय", "महाविद्यालय", "निगम",     "प्राधिकरण", "आयोग",      "संस्थान",   "टेक्सटाइल्स",
    "फार्मा",       "मोटर्स",      "बिल्डर्स",   "एसोसिएट्स", "सन्स",       "ट्रस्ट",    "फाउंडेशन",
    "कारागार",     "जेल",         "एक्सपोर्ट्स", "मिल्स",     "टेक्नोलॉजीज", "सॉल्यूशंस"};

// Words that say what kind of body it is without naming one: "उच्च न्यायालय" alone is no court
// in particular, "सरकारी अस्पताल" no hospital.
constexpr std::string_view kGeneric[] = {
    "उच्च",   "सर्वोच्च", "जिला",   "ज़िला",    "सरकारी", "निजी",   "स्थानीय", "राष्ट्रीय", "राज्य",
    "केंद्रीय", "सत्र",    "परिवार", "उपभोक्ता", "श्रम",    "ग्रामीण", "सहकारी", "प्राइवेट",  "प्रा",
    "नगर",   "नया",    "पुराना",  "बड़ा",     "छोटा",   "हमारा",  "हमारी",  "उनका",    "उनकी",
    "मेरा",   "मेरी",    "आपका",   "आपकी",    "किसी",   "कोई",    "एक",     "इस",      "उस",
    "यह",    "वह",     "आपके",    "हमारे",    "उनके",    "मेरे",     "तुम्हारा", "तुम्हारे"};

// Words that end a name: postpositions, verbs, pronouns, conjunctions and cues.
constexpr std::string_view kStops[] = {
    "है", "हैं", "ने", "को", "का", "की", "के", "से", "में", "और", "जी", "था", "थी", "थे", "एक", "यह", "वह",
    "पर", "तक", "भी", "नहीं", "हम", "मैं", "आप", "द्वारा", "लिए", "साथ", "बताया", "कहा", "गया", "गई",
    "कर", "किया", "हुआ", "हुई", "अपने", "अपनी", "उनके", "उनकी", "उनका", "इस", "उस", "जो", "तो", "ये",
    "या", "तथा", "एवं", "श्री", "श्रीमती", "सुश्री", "कुमारी", "डॉ", "श्रीमान", "नाम", "मेरा", "मेरे", "मेरी",
    "हमारे", "हमारी", "प्रिय", "मरीज़", "मरीज", "बिल", "विरुद्ध", "खिलाफ़", "खिलाफ", "सेवाएँ", "सेवाएं",
    "दिनांक",
    // Words that introduce a person: the name is after them.
    "मुवक्किल", "ग्राहक", "रोगी", "अधिवक्ता", "वकील", "याचिकाकर्ता", "प्रतिवादी", "आरोपी", "गवाह", "वादी",
    "पति", "पत्नी", "पुत्र", "पुत्री", "बेटा", "बेटी", "भाई", "बहन", "माता", "पिता", "न्यायाधीश",
    "न्यायमूर्ति", "प्रबंधक", "निदेशक", "कर्मचारी", "आवेदक", "किरायेदार", "मकान", "मालिक"};

// Cities and states, as Hindi writes them.
constexpr std::string_view kPlaces[] = {
    "दिल्ली",       "नई दिल्ली",    "मुंबई",        "कोलकाता",   "चेन्नई",      "बेंगलुरु",     "बेंगलूरु",
    "बंगलौर",       "हैदराबाद",     "अहमदाबाद",   "पुणे",        "जयपुर",      "लखनऊ",     "कानपुर",
    "नागपुर",       "इंदौर",        "भोपाल",      "पटना",      "वाराणसी",   "आगरा",     "मेरठ",
    "नासिक",       "सूरत",         "वडोदरा",     "राजकोट",    "लुधियाना",   "अमृतसर",    "चंडीगढ़",
    "गुरुग्राम",      "गुड़गांव",       "नोएडा",      "गाजियाबाद", "ग़ाज़ियाबाद", "फरीदाबाद", "देहरादून",
    "शिमला",       "श्रीनगर",      "जम्मू",        "रांची",      "रायपुर",     "भुवनेश्वर",   "कटक",
    "गुवाहाटी",     "कोच्चि",       "तिरुवनंतपुरम",  "कोयंबटूर",    "मदुरै",       "मैसूर",      "मंगलुरु",
    "विशाखापत्तनम", "विजयवाड़ा",    "प्रयागराज",   "इलाहाबाद",  "गोरखपुर",    "अजमेर",     "उदयपुर",
    "जोधपुर",       "कोटा",        "बीकानेर",     "ग्वालियर",   "जबलपुर",     "उज्जैन",     "हरिद्वार",
    "ऋषिकेश",       "पणजी",        "पुडुचेरी",      "उत्तर प्रदेश", "मध्य प्रदेश",  "महाराष्ट्र", "राजस्थान",
    "गुजरात",       "बिहार",       "पंजाब",       "हरियाणा",   "केरल",       "कर्नाटक",   "तमिलनाडु",
    "तेलंगाना",      "आंध्र प्रदेश",    "पश्चिम बंगाल", "ओडिशा",     "असम",       "झारखंड",    "छत्तीसगढ़",
    "उत्तराखंड",     "हिमाचल प्रदेश", "गोवा"};

// Common family names: a Devanagari word or two before one is a person's name.
constexpr std::string_view kSurnames[] = {
    "शर्मा",    "वर्मा",    "गुप्ता",  "मेहता",    "अय्यर",  "अग्रवाल",   "सिंह",     "यादव",  "पटेल",
    "शाह",     "जोशी",    "मिश्रा", "तिवारी",  "पांडे",   "पाण्डेय",    "चौधरी",   "रेड्डी",  "नायर",
    "मेनन",     "पिल्लई",   "राव",   "बनर्जी",   "चटर्जी", "मुखर्जी",    "घोष",     "बोस",   "खन्ना",
    "कपूर",     "मल्होत्रा", "चोपड़ा", "भाटिया",  "सक्सेना", "श्रीवास्तव", "त्रिपाठी", "दुबे",    "शुक्ला",
    "ठाकुर",    "चौहान",   "राठौर", "जैन",      "अरोड़ा", "सेठी",      "बत्रा",    "देसाई",  "कुलकर्णी",
    "देशपांडे",   "पाटिल",   "नाइक",  "गोयल",    "बंसल",   "मित्तल",    "सिन्हा",   "प्रसाद", "खान",
    "अहमद",    "हुसैन",     "कुरैशी",  "सिद्दीकी", "अंसारी", "शेख",       "देवी",     "कुमारी", "कृष्णन",
    "सुब्रमण्यम", "अय्यंगार",  "भट्ट",   "डिसूज़ा"};

// Names that stand between a given name and a family name.
constexpr std::string_view kMiddleNames[] = {"कुमार",  "प्रसाद", "चंद्र", "चन्द्र", "लाल",   "नाथ",
                                             "प्रकाश", "मोहन",  "राम", "देव",   "कुमारी", "सिंह"};

// The street words of an address after its house number.
constexpr std::string_view kStreets[] = {"रोड",   "मार्ग",   "गली",   "लेन",    "चौक",
                                         "नगर",   "कॉलोनी", "बाज़ार", "बाजार", "पथ",
                                         "विहार", "एन्क्लेव",  "सेक्टर",  "मोहल्ला"};

// A letter's closing, after which the next line is the writer's name.
constexpr std::string_view kClosings[] = {"भवदीय", "भवदीया", "सादर",         "आपका",
                                          "आपकी",  "धन्यवाद", "शुभकामनाओं सहित"};

// A Devanagari letter or sign, but not the danda (।, ॥) that ends a sentence.
std::size_t devanagariAt(std::string_view text, std::size_t p) {
  if (p + 3 > text.size()) return 0;
  const auto b0 = static_cast<unsigned char>(text[p]);
  const auto b1 = static_cast<unsigned char>(text[p + 1]);
  const auto b2 = static_cast<unsigned char>(text[p + 2]);
  if (b0 != 0xE0 || (b1 != 0xA4 && b1 != 0xA5)) return 0;
  if (b1 == 0xA5 && (b2 == 0xA4 || b2 == 0xA5)) return 0;
  return 3;
}

struct Word {
  std::size_t start, end;
  bool digits;  // a house number (ASCII or Devanagari digits)
};

bool isDigitWord(std::string_view w) {
  if (w.empty()) return false;
  for (std::size_t i = 0; i < w.size();) {
    if (w[i] >= '0' && w[i] <= '9') {
      ++i;
    } else if (i + 2 < w.size() && static_cast<unsigned char>(w[i]) == 0xE0 &&
               static_cast<unsigned char>(w[i + 1]) == 0xA5 &&
               static_cast<unsigned char>(w[i + 2]) >= 0xA6 &&
               static_cast<unsigned char>(w[i + 2]) <= 0xAF) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

void findDevanagariNames(std::string_view text, std::vector<Finding>& out) {
  // Most texts hold no Devanagari at all: one search rules them out.
  if (text.find("\xE0\xA4") == std::string_view::npos &&
      text.find("\xE0\xA5") == std::string_view::npos)
    return;
  // Words: runs of Devanagari, and numbers, in order.
  std::vector<Word> words;
  for (std::size_t p = 0; p < text.size();) {
    if (devanagariAt(text, p) != 0) {
      std::size_t e = p;
      while (e < text.size() && devanagariAt(text, e) != 0) e += 3;
      words.push_back(Word{p, e, isDigitWord(text.substr(p, e - p))});
      p = e;
    } else if (text[p] >= '0' && text[p] <= '9') {
      std::size_t e = p;
      while (e < text.size() && ((text[e] >= '0' && text[e] <= '9') || text[e] == '/')) ++e;
      words.push_back(Word{p, e, true});
      p = e;
    } else {
      ++p;
    }
  }
  const auto at = [&](std::size_t k) {
    return text.substr(words[k].start, words[k].end - words[k].start);
  };
  // Two words of one name stand a single space apart.
  const auto joined = [&](std::size_t k) {
    return k > 0 && words[k].start == words[k - 1].end + 1 && text[words[k - 1].end] == ' ';
  };
  const auto nameWord = [&](std::size_t k) { return !words[k].digits && !among(kStops, at(k)); };
  // A place of one or two words starting at word k; its length in words, or 0.
  const auto placeAt = [&](std::size_t k) -> std::size_t {
    if (k + 1 < words.size() && joined(k + 1) &&
        among(kPlaces, text.substr(words[k].start, words[k + 1].end - words[k].start)))
      return 2;
    return among(kPlaces, at(k)) ? 1 : 0;
  };

  std::vector<bool> used(words.size(), false);
  const auto add = [&](std::size_t from, std::size_t to, std::string_view category, double c,
                       std::string_view detector) {  // words [from, to]
    out.push_back(Finding{words[from].start, words[to].end, category, c, detector, false});
    for (std::size_t k = from; k <= to; ++k) used[k] = true;
  };

  for (std::size_t k = 0; k < words.size(); ++k) {
    // An organisation: up to four name words, then its heads ("प्राइवेट लिमिटेड").
    if (!words[k].digits && among(kHeads, at(k)) && k > 0 && joined(k)) {
      std::size_t last = k;
      while (last + 1 < words.size() && joined(last + 1) && among(kHeads, at(last + 1))) ++last;
      std::size_t first = k;
      bool named = false;
      while (first > 0 && joined(first) && k - first < 3 && nameWord(first - 1) &&
             !used[first - 1]) {
        --first;
        named = named || (!among(kHeads, at(first)) && !among(kGeneric, at(first)));
      }
      // Without capitals the name's first word is unsure: a place among the words is where it
      // starts ("भुगतान पंजाब नेशनल बैंक" is a payment to the bank of a state).
      for (std::size_t q = first; q < k; ++q)
        if (placeAt(q) > 0) {
          first = q;
          break;
        }
      if (named) {
        add(first, last, "organization", 0.85, "rules.organization");
        k = last;
        continue;
      }
    }
  }
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (used[k]) continue;
    // A street address: a house number, up to three words and a street word, then its town.
    if (words[k].digits) {
      std::size_t s = k + 1;
      while (s < words.size() && s - k <= 3 && joined(s) && !words[s].digits &&
             !among(kStreets, at(s)) && nameWord(s))
        ++s;
      if (s < words.size() && s > k + 1 && joined(s) && among(kStreets, at(s))) {
        std::size_t last = s;
        // ", वाराणसी" after it.
        if (s + 1 < words.size() &&
            text.substr(words[s].end, words[s + 1].start - words[s].end) == ", ")
          if (const std::size_t n = placeAt(s + 1); n > 0) last = s + n;
        add(k, last, "streetAddress", 0.85, "pattern.address");
        k = last;
        continue;
      }
    }
    // A place.
    if (const std::size_t n = placeAt(k); n > 0 && !used[k + n - 1]) {
      add(k, k + n - 1, "location", 0.85, "gazetteer.place");
      k += n - 1;
      continue;
    }
    // A person: one or two name words, then a family name.
    if (!words[k].digits && among(kSurnames, at(k)) && k > 0 && joined(k) && nameWord(k - 1) &&
        !used[k - 1] && !among(kGeneric, at(k - 1)) && !among(kHeads, at(k - 1))) {
      // A second given name only after a middle name ("राजेश कुमार शर्मा"): without capitals
      // any word may stand before a name ("हस्ताक्षर सुरेश यादव").
      std::size_t first = k - 1;
      if (among(kMiddleNames, at(first)) && first > 0 && joined(first) && nameWord(first - 1) &&
          !used[first - 1] && !among(kGeneric, at(first - 1)) && !among(kHeads, at(first - 1)))
        --first;
      add(first, k, "person", 0.8, "gazetteer.person");
      continue;
    }
  }
  // The writer's name on the line after a closing ("भवदीय,\nमीरा अय्यर").
  for (const auto closing : kClosings) {
    for (std::size_t p = text.find(closing); p != std::string_view::npos;
         p = text.find(closing, p + 1)) {
      std::size_t q = p + closing.size();
      if (q < text.size() && text[q] == ',') ++q;
      if (q >= text.size() || text[q] != '\n') continue;
      ++q;
      const auto first = std::lower_bound(words.begin(), words.end(), q,
                                          [](const Word& w, std::size_t v) { return w.start < v; });
      if (first == words.end() || first->start != q) continue;
      std::size_t k = static_cast<std::size_t>(first - words.begin());
      std::size_t last = k;
      while (last + 1 < words.size() && last - k < 2 && joined(last + 1) && nameWord(last + 1))
        ++last;
      const std::size_t lineEnd = std::min(text.find('\n', q), text.size());
      if (words[last].end != lineEnd || !nameWord(k) || used[k] || used[last]) continue;
      add(k, last, "person", 0.85, "gazetteer.person");
    }
  }
}

}  // namespace engine::privacy::detail
