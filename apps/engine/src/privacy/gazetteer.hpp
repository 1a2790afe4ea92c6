#pragma once
// Name and place lists compiled into the engine (see gazetteer_gen), with the rule words that
// surround names: honorifics, organisation suffixes and the words that introduce a person.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::privacy {

class Gazetteer {
 public:
  static const Gazetteer& shared();

  bool isFirstName(std::string_view w) const { return first_.count(w) > 0; }
  bool isLastName(std::string_view w) const { return last_.count(w) > 0; }
  // A lower-case English word (from the system word list).
  bool isCommonWord(std::string_view lower) const { return common_.count(lower) > 0; }
  bool isHonorific(std::string_view w) const { return honorifics_.count(w) > 0; }
  bool isOrgSuffix(std::string_view w) const { return orgSuffixes_.count(w) > 0; }
  // Words that never start or continue a name: months, weekdays, pronouns, headings.
  bool isStopWord(std::string_view w) const { return stop_.count(w) > 0; }
  bool isPersonCue(std::string_view lower) const { return personCues_.count(lower) > 0; }

  enum class Place { none, city, region, country };
  // The place named by the words starting at `words[i]`, and how many words it takes.
  Place place(const std::vector<std::string_view>& words, std::size_t i, std::size_t& taken) const;

  bool loaded() const { return !first_.empty(); }
  std::size_t firstNameCount() const { return first_.size(); }

 private:
  Gazetteer();
  void addPlace(std::string_view name, Place kind);

  std::unordered_set<std::string_view> first_, last_, common_, honorifics_, orgSuffixes_, stop_,
      personCues_;
  // First word of a place -> the places that start with it (as their word lists).
  std::unordered_map<std::string_view, std::vector<std::pair<std::vector<std::string>, Place>>>
      places_;
};

}  // namespace engine::privacy
