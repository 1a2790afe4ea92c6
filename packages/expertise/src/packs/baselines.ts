import type { Jurisdiction } from "@tessaline/contracts";
import type { Baseline } from "./DomainPack";

/** What applies in each place whatever the person's field. */
export const baselines: Readonly<Record<Jurisdiction, Baseline>> = {
  IN: {
    jurisdiction: "IN",
    frameworks: [
      "Constitution of India",
      "Digital Personal Data Protection Act, 2023 and DPDP Rules, 2025 for any personal data",
    ],
    currentLaw: [
      "From 1 July 2024 the Bharatiya Nyaya Sanhita, 2023 (BNS) replaced the Indian Penal Code; the Bharatiya Nagarik Suraksha Sanhita, 2023 (BNSS) replaced the Code of Criminal Procedure, 1973; and the Bharatiya Sakshya Adhiniyam, 2023 (BSA) replaced the Indian Evidence Act, 1872. Offences committed before that date are charged under the IPC, and proceedings pending on that date generally continue under the CrPC (BNSS s.531). Give the new section and, in brackets, the old one when people may know it by the old number.",
      "The DPDP Rules, 2025 were notified on 13-14 November 2025. Most duties of data fiduciaries apply from May 2027 (18 months later); the Data Protection Board provisions applied at once and the consent manager rules from November 2026.",
    ],
    conventions: [
      "Use Indian English spelling, Indian number grouping (1,00,000 = one lakh; 1,00,00,000 = one crore) and the rupee sign or INR.",
      "Dates as DD-MM-YYYY or 1 July 2024.",
    ],
    searchDomains: [".gov.in", ".nic.in", "indiacode.nic.in", "egazette.gov.in", "legislative.gov.in", "pib.gov.in"],
  },
  US: {
    jurisdiction: "US",
    frameworks: ["U.S. Constitution", "Federal statutes (U.S. Code) and regulations (Code of Federal Regulations)"],
    currentLaw: [],
    conventions: ["US English spelling, dates as Month D, YYYY, amounts in US dollars."],
    searchDomains: [
      ".gov",
      "law.cornell.edu",
      "uscode.house.gov",
      "ecfr.gov",
      "federalregister.gov",
      "govinfo.gov",
      "congress.gov",
    ],
  },
  EU: {
    jurisdiction: "EU",
    frameworks: [
      "Treaty on European Union and Treaty on the Functioning of the European Union; Charter of Fundamental Rights",
      "General Data Protection Regulation (EU) 2016/679 for any personal data",
    ],
    currentLaw: [
      "The AI Act (Regulation (EU) 2024/1689) applies in stages: prohibited practices and AI literacy from 2 February 2025, general-purpose AI model rules from 2 August 2025. The 2026 Digital Omnibus on AI moved the high-risk obligations to 2 December 2027 for Annex III systems and 2 August 2028 for AI in products under Annex I. Confirm current dates through search before relying on them.",
    ],
    conventions: [
      "Cite EU acts in full the first time, for example Regulation (EU) 2016/679, then by short name (GDPR) with the article, such as Article 6(1)(f) GDPR.",
      "Cite CJEU judgments by case number, parties and ECLI, for example Case C-311/18 Schrems II, ECLI:EU:C:2020:559.",
      "British or Irish English spelling unless the person writes otherwise; amounts in euro.",
    ],
    searchDomains: ["europa.eu", "eur-lex.europa.eu", "curia.europa.eu", "n-lex.europa.eu", "e-justice.europa.eu"],
  },
};
