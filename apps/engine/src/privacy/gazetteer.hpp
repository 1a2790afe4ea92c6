#pragma once
// Name and place lists compiled into the engine (see gazetteer_gen), with the rule words that
// surround names: honorifics, organisation suffixes and the words that introduce a person.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "privacy/word_table.hpp"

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
    // Flags of words in lower case.
    kCommonWord = 32,  // an English word (from the system word list)
    kPersonCue = 64,   // a word that introduces a person ("dear", "met", "petitioner")
    // As written again: the first word of a place name, so most words skip the place lookup.
    kPlaceStart = 128,
  };
  std::uint8_t flags(std::string_view w) const { return words_.find(w); }

  bool isFirstName(std::string_view w) const { return (flags(w) & kFirstName) != 0; }
  bool isLastName(std::string_view w) const { return (flags(w) & kLastName) != 0; }
  bool isHonorific(std::string_view w) const { return (flags(w) & kHonorific) != 0; }
  bool isOrgSuffix(std::string_view w) const { return (flags(w) & kOrgSuffix) != 0; }
  bool isStopWord(std::string_view w) const { return (flags(w) & kStopWord) != 0; }
  bool isCommonWord(std::string_view lower) const { return (flags(lower) & kCommonWord) != 0; }
  bool isPersonCue(std::string_view lower) const { return (flags(lower) & kPersonCue) != 0; }

  enum class Place { none, city, region, country };
  // The place named by the words starting at `words[i]`, and how many words it takes.
  Place place(const std::vector<std::string_view>& words, std::size_t i, std::size_t& taken) const;

  bool loaded() const { return firstNames_ > 0; }
  std::size_t firstNameCount() const { return firstNames_; }

 private:
  Gazetteer();
  void addPlace(std::string_view name, Place kind);

  WordTable words_;
  std::size_t firstNames_ = 0;
  // First word of a place -> the places that start with it (as their word lists).
  std::unordered_map<std::string_view, std::vector<std::pair<std::vector<std::string>, Place>>>
      places_;
};

}  // namespace engine::privacy
