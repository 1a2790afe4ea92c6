#pragma once
// Name and place lists compiled into the engine (see gazetteer_gen), with the rule words that
// surround names: honorifics, organisation suffixes and the words that introduce a person.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::privacy {

class Gazetteer {
 public:
  static const Gazetteer& shared();

  // What a word, as written, is to the name rules; a word may be several ("Bank" is a legal
  // suffix and a stop word). One lookup answers all of them.
  enum WordFlag : std::uint8_t {
    kFirstName = 1,
    kLastName = 2,
    kHonorific = 4,
    kOrgSuffix = 8,
    kStopWord = 16,  // never starts or continues a name: months, weekdays, pronouns, headings
  };
  std::uint8_t flags(std::string_view w) const {
    const auto it = words_.find(w);
    return it == words_.end() ? 0 : it->second;
  }

  bool isFirstName(std::string_view w) const { return (flags(w) & kFirstName) != 0; }
  bool isLastName(std::string_view w) const { return (flags(w) & kLastName) != 0; }
  bool isHonorific(std::string_view w) const { return (flags(w) & kHonorific) != 0; }
  bool isOrgSuffix(std::string_view w) const { return (flags(w) & kOrgSuffix) != 0; }
  bool isStopWord(std::string_view w) const { return (flags(w) & kStopWord) != 0; }
  // A lower-case English word (from the system word list).
  bool isCommonWord(std::string_view lower) const { return common_.count(lower) > 0; }
  bool isPersonCue(std::string_view lower) const { return personCues_.count(lower) > 0; }

  enum class Place { none, city, region, country };
  // The place named by the words starting at `words[i]`, and how many words it takes.
  Place place(const std::vector<std::string_view>& words, std::size_t i, std::size_t& taken) const;

  bool loaded() const { return firstNames_ > 0; }
  std::size_t firstNameCount() const { return firstNames_; }

 private:
  Gazetteer();
  void addPlace(std::string_view name, Place kind);

  void mark(std::string_view w, WordFlag flag) { words_[w] |= flag; }

  std::unordered_map<std::string_view, std::uint8_t> words_;
  std::size_t firstNames_ = 0;
  std::unordered_set<std::string_view> common_, personCues_;
  // First word of a place -> the places that start with it (as their word lists).
  std::unordered_map<std::string_view, std::vector<std::pair<std::vector<std::string>, Place>>>
      places_;
};

}  // namespace engine::privacy
