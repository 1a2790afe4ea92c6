/*
 * Answers questions about occupations, families and jurisdictions from two constant tables by
 * linear search. An occupation id leads through familyOf to a family, and the family with a
 * jurisdiction leads through packTitle to a title. The family strings join the two tables, so a
 * family given to an occupation needs a row of titles too. Nothing here changes at run time, so
 * calls need no order or locking.
 */
#include "catalogue/expertise_catalogue.hpp"

#include <array>
#include <utility>

namespace standin {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// The size is written out and must match the rows: too many fail to compile, while too few leave
// entries with an empty id, which isKnownOccupation would then accept for an empty string. Ids are
// compared exactly, including case.
constexpr std::array<Entry, 49> kOccupations{{
    {"lawyer", "legal"},
    {"in_house_counsel", "legal"},
    {"paralegal", "legal"},
    {"judge", "legal"},
    {"company_secretary", "legal"},
    {"law_student", "legal"},
    {"doctor", "healthcare"},
    {"dentist", "healthcare"},
    {"nurse", "healthcare"},
    {"pharmacist", "healthcare"},
    {"psychologist", "healthcare"},
    {"healthcare_administrator", "healthcare"},
    {"medical_student", "healthcare"},
    {"chartered_accountant", "finance"},
    {"accountant", "finance"},
    {"tax_consultant", "finance"},
    {"auditor", "finance"},
    {"financial_analyst", "finance"},
    {"banker", "finance"},
    {"financial_advisor", "finance"},
    {"insurance_professional", "finance"},
    {"data_analyst", "technology"},
    {"data_scientist", "technology"},
    {"data_engineer", "technology"},
    {"ml_engineer", "technology"},
    {"software_engineer", "technology"},
    {"devops_engineer", "technology"},
    {"security_professional", "technology"},
    {"it_professional", "technology"},
    {"business_analyst", "business"},
    {"product_manager", "business"},
    {"project_manager", "business"},
    {"consultant", "business"},
    {"founder", "business"},
    {"hr_professional", "business"},
    {"marketing_professional", "business"},
    {"sales_professional", "business"},
    {"operations_manager", "business"},
    {"student", "education"},
    {"teacher", "education"},
    {"researcher", "research"},
    {"civil_servant", "publicSector"},
    {"policy_analyst", "publicSector"},
    {"journalist", "media"},
    {"real_estate_professional", "realEstate"},
    {"architect", "builtEnvironment"},
    {"engineer", "builtEnvironment"},
    {"designer", "general"},
    {"freelancer", "business"},
}};

struct PackTitles {
  std::string_view family;
  std::string_view in;
  std::string_view us;
  std::string_view eu;
};

// These rows also define what isFamily accepts. A family missing here would still come out of
// familyOf, but packTitle would answer "General" for it in every jurisdiction.
constexpr std::array<PackTitles, 12> kPackTitles{{
    {"legal", "Indian law", "US law", "EU law"},
    {"healthcare", "Indian medical practice", "US medical practice", "EU medical practice"},
    {"finance", "Indian tax, audit and accounting", "US tax, audit and accounting",
     "EU tax, audit and accounting"},
    {"technology", "Indian technology and data law", "US technology and data law",
     "EU technology and data law"},
    {"business", "Indian business and employment law", "US business and employment law",
     "EU business and employment law"},
    {"education", "Indian education", "US education", "European education"},
    {"research", "Research in India", "Research in the US", "Research in the EU"},
    {"publicSector", "Indian public administration", "US public administration",
     "EU public administration"},
    {"media", "Indian media law", "US media law", "EU media law"},
    {"realEstate", "Indian property law", "US real estate", "EU property"},
    {"builtEnvironment", "Indian building and engineering codes",
     "US building and engineering codes", "EU building and engineering standards"},
    {"general", "India", "United States", "European Union"},
}};

}  // namespace

// Checks the form alone, so an id can pass here and still be unknown to isKnownOccupation.
// "ml_engineer" passes; "x" is too short, and "3d_artist" starts with a digit. The length test
// comes first because id[0] needs a character to read.
bool isOccupationIdShape(std::string_view id) {
  if (id.size() < 2 || id.size() > 48) return false;
  if (id[0] < 'a' || id[0] > 'z') return false;
  for (char c : id) {
    // Explicit ASCII ranges keep the result independent of the locale and refuse the bytes of
    // multi-byte UTF-8 characters.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool isKnownOccupation(std::string_view id) {
  for (const Entry& entry : kOccupations) {
    if (entry.first == id) return true;
  }
  return false;
}

std::string familyOf(const std::optional<std::string>& occupationId) {
  if (occupationId) {
    for (const Entry& entry : kOccupations) {
      if (entry.first == *occupationId) return std::string(entry.second);
    }
  }
  // "general" does not prove that the id was unknown: "designer" is listed with that family.
  return "general";
}

bool isFamily(std::string_view family) {
  for (const PackTitles& titles : kPackTitles) {
    if (titles.family == family) return true;
  }
  return false;
}

bool isJurisdiction(std::string_view jurisdiction) {
  return jurisdiction == "IN" || jurisdiction == "US" || jurisdiction == "EU";
}

// The family "general" has titles of its own, so with "IN" it gives "India", while no jurisdiction
// gives "General" whatever the family. A jurisdiction outside the three matches no column, and the
// search runs on to the final "General".
std::string packTitle(std::string_view family, const std::optional<std::string>& jurisdiction) {
  if (!jurisdiction) return "General";
  for (const PackTitles& titles : kPackTitles) {
    if (titles.family != family) continue;
    if (*jurisdiction == "IN") return std::string(titles.in);
    if (*jurisdiction == "US") return std::string(titles.us);
    if (*jurisdiction == "EU") return std::string(titles.eu);
  }
  return "General";
}

}  // namespace standin
