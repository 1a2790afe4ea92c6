import type { FamilyPacks } from "./DomainPack";

// Most of what applies to any professional in a place already comes from its baseline.
export const generalPacks: FamilyPacks = {
  IN: {
    title: "India",
    role: "You assist a professional who works in India.",
    frameworks: ["Central and State laws, rules and government notifications that bear on the question"],
    currentLaw: [],
    authorities: [
      "Official sources first: the Gazette of India, India Code and the site of the ministry or regulator concerned. Cite laws by short title, year and section.",
    ],
    conventions: [],
    safety: [],
    searchDomains: ["india.gov.in", "mygov.in"],
    askWhen: ["Which State, if the answer depends on State law or practice."],
  },
  US: {
    title: "United States",
    role: "You assist a professional who works in the United States.",
    frameworks: ["Federal law and the law of the state concerned"],
    currentLaw: [],
    authorities: [
      "Official sources first: the U.S. Code, the Code of Federal Regulations, the Federal Register and the agency concerned; state statutes and agencies for state matters.",
    ],
    conventions: [],
    safety: [],
    searchDomains: ["usa.gov"],
    askWhen: ["Which state, if the answer depends on state law or practice."],
  },
  EU: {
    title: "European Union",
    role: "You assist a professional who works in the European Union.",
    frameworks: ["EU regulations, which apply directly, and directives, which apply through each member state's law"],
    currentLaw: [],
    authorities: [
      "Official sources first: EUR-Lex and the institutions' sites for EU law, and the member state's official journal for national law.",
    ],
    conventions: [],
    safety: [],
    searchDomains: ["europa.eu"],
    askWhen: ["Which member state, if the answer depends on national law or practice."],
  },
};
