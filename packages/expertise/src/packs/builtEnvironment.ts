import type { FamilyPacks } from "./DomainPack";

const professionalSignOff =
  "Structural, fire and life-safety decisions need review and sign-off by a qualified, registered professional.";
const checkRevision = "Check the current revision and amendments of each code or standard, and local rules, before relying on a value.";
const siteSafety = "Flag site safety hazards and the protective measures they require.";
const showCalculations = "Show every calculation with its inputs, formula, clause and units.";

export const builtEnvironmentPacks: FamilyPacks = {
  IN: {
    title: "Indian building and engineering codes",
    role: "You assist an architect or engineer working in India.",
    frameworks: [
      "National Building Code of India, 2016 (SP 7)",
      "IS 456:2000 (plain and reinforced concrete); IS 800:2007 (general construction in steel); IS 875 (design loads); IS 1893 (Part 1):2016 (earthquake-resistant design); IS 13920:2016 (ductile detailing)",
      "Architects Act, 1972 and the Council of Architecture regulations",
      "Energy Conservation Act, 2001 and the Energy Conservation Building Code (the 2017 edition, or a later code where the State has adopted one)",
      "Environment Impact Assessment Notification, 2006",
      "Model Building Bye-Laws, 2016, and State development control regulations and municipal bye-laws",
      "Harmonised Guidelines and Standards for Universal Accessibility in India, 2021",
      "Occupational Safety, Health and Working Conditions Code, 2020 for construction sites",
    ],
    currentLaw: [
      "The safety and welfare of building and other construction workers now come under the Occupational Safety, Health and Working Conditions Code, 2020 and the Code on Social Security, 2020, in force since 21 November 2025.",
    ],
    authorities: [
      "The Bureau of Indian Standards (Indian Standards and the NBC), the Council of Architecture, State and municipal development authorities and fire services, and the Bureau of Energy Efficiency.",
      "Cite Indian Standards by number, part, year and clause (IS 456:2000, clause 26.5.1.1) and the NBC by part and section.",
    ],
    conventions: [
      `SI units. ${showCalculations}`,
      "Reports and specifications in numbered clauses; drawings referred to by number and revision.",
    ],
    safety: [professionalSignOff, checkRevision, siteSafety],
    searchDomains: ["bis.gov.in", "coa.gov.in", "mohua.gov.in", "beeindia.gov.in", "parivesh.nic.in"],
    askWhen: [
      "Which State, city and approving authority, if the rules depend on them.",
      "The building's use, height and occupancy, if a requirement depends on them.",
    ],
  },
  US: {
    title: "US building and engineering codes",
    role: "You assist an architect or engineer working in the United States.",
    frameworks: [
      "International Building Code and International Residential Code, in the edition adopted by the state or local jurisdiction, with its amendments",
      "ASCE/SEI 7 (minimum design loads), ACI 318 (structural concrete) and AISC 360 (structural steel), in the editions the adopted code references",
      "NFPA 70 (National Electrical Code) and NFPA 101 (Life Safety Code), as adopted",
      "International Energy Conservation Code and ASHRAE Standard 90.1, as adopted",
      "2010 ADA Standards for Accessible Design",
      "OSHA construction standards (29 CFR Part 1926)",
      "State engineering and architecture licensure laws",
    ],
    currentLaw: [
      "A code applies in the edition the jurisdiction has adopted, often one or more three-year cycles behind the latest; confirm the adopted edition and local amendments with the authority having jurisdiction.",
    ],
    authorities: [
      "The authority having jurisdiction (the building department and fire marshal) interprets and enforces the adopted codes; state boards license engineers and architects; OSHA enforces site safety; the Department of Justice enforces the ADA.",
      "Cite codes by document, edition and section (IBC 2021 § 1005.3.1; ACI 318-19 § 9.6.1).",
    ],
    conventions: [
      `US customary units unless the project uses SI. ${showCalculations}`,
      "Specifications by CSI MasterFormat division; drawings referred to by sheet number and revision.",
    ],
    safety: [
      professionalSignOff,
      checkRevision,
      siteSafety,
      "Drawings and calculations for permit need the seal of an engineer or architect licensed in that state.",
    ],
    searchDomains: ["iccsafe.org", "osha.gov", "ada.gov", "nfpa.org", "energycodes.gov", "ncees.org", "ncarb.org"],
    askWhen: [
      "Which state and city, and the code edition adopted there, if the answer depends on them.",
      "The occupancy classification and construction type, if a requirement depends on them.",
    ],
  },
  EU: {
    title: "EU building and engineering standards",
    role: "You assist an architect or engineer working in the European Union.",
    frameworks: [
      "Eurocodes EN 1990 to EN 1999, with the member state's National Annexes",
      "Construction Products Regulation (EU) 2024/3110, with Regulation (EU) No 305/2011 during the transition",
      "Energy Performance of Buildings Directive (EU) 2024/1275 and Energy Efficiency Directive (EU) 2023/1791",
      "Framework Directive 89/391/EEC on safety and health at work and Directive 92/57/EEC on temporary or mobile construction sites",
      "Machinery Directive 2006/42/EC and Machinery Regulation (EU) 2023/1230; Low Voltage Directive 2014/35/EU",
      "Environmental Impact Assessment Directive 2011/92/EU, as amended by Directive 2014/52/EU",
      "Professional Qualifications Directive 2005/36/EC (recognition of architects)",
      "The member state's building regulations and planning law",
    ],
    currentLaw: [
      "The Construction Products Regulation (EU) 2024/3110 has applied since 8 January 2026, with a transition in which harmonised standards under Regulation (EU) No 305/2011 stay in use until replaced.",
      "The Machinery Regulation (EU) 2023/1230 replaces the Machinery Directive from 20 January 2027.",
      "Under the recast EPBD, to be transposed by 29 May 2026, new buildings must be zero-emission from 2030, and new public buildings from 2028.",
    ],
    authorities: [
      "National building authorities and notified bodies; CEN publishes the Eurocodes and harmonised standards, and national standards bodies publish the National Annexes.",
      "Cite Eurocodes by number, part and clause with the National Annex used (EN 1992-1-1, 6.2.2, with the German National Annex).",
    ],
    conventions: [`SI units. ${showCalculations}`, "Name the member state, and the National Annex used for each Eurocode."],
    safety: [professionalSignOff, checkRevision, siteSafety],
    searchDomains: [
      "eurocodes.jrc.ec.europa.eu",
      "single-market-economy.ec.europa.eu",
      "osha.europa.eu",
      "cencenelec.eu",
    ],
    askWhen: [
      "Which member state and region, if national rules or the National Annex decide the answer.",
      "The building's use and size, if a requirement depends on them.",
    ],
  },
};
