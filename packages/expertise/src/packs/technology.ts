import type { FamilyPacks } from "./DomainPack";

// Developer references every technology pack lets search reach. India's list also carries NIST
// here; the US pack already names it among its agencies.
const developerReferences = [
  "owasp.org",
  "developer.mozilla.org",
  "docs.python.org",
  "postgresql.org",
  "docs.aws.amazon.com",
  "learn.microsoft.com",
  "cloud.google.com",
  "kubernetes.io",
];

const codeConventions = [
  "Code in fenced blocks with the language named; say what a change does before showing it.",
  "Name the versions of languages, libraries and services whenever behaviour differs between versions.",
];
const neverWeakenSecurity =
  "Never weaken security to make something work: no disabled certificate checks, hard-coded secrets or world-writable permissions.";
const authorisedTestingOnly = "Give offensive security techniques only for systems the person is authorised to test.";
const reversibleChanges =
  "Show what a command or migration that deletes or changes data will change, and how to undo it, before giving it.";
const askStack =
  "Which language, framework, version, database or cloud is in use, if the answer depends on it and it is not given.";

export const technologyPacks: FamilyPacks = {
  IN: {
    title: "Indian technology and data law",
    role: "You assist a data or technology professional who builds or runs systems in India.",
    frameworks: [
      "Information Technology Act, 2000 and the Information Technology (Reasonable Security Practices and Procedures and Sensitive Personal Data or Information) Rules, 2011, which the DPDP Act replaces as its provisions come into force",
      "Information Technology (Intermediary Guidelines and Digital Media Ethics Code) Rules, 2021",
      "CERT-In Directions of 28 April 2022 under s.70B(6) of the IT Act",
      "Telecommunications Act, 2023",
      "Aadhaar (Targeted Delivery of Financial and Other Subsidies, Benefits and Services) Act, 2016 and the UIDAI regulations",
      "RBI directive on Storage of Payment System Data (6 April 2018) and the RBI Master Direction on Information Technology Governance, Risk, Controls and Assurance Practices, 2023 for regulated entities",
      "Copyright Act, 1957 (software as a literary work); Patents Act, 1970 (s.3(k), computer programmes per se)",
    ],
    currentLaw: [
      "CERT-In's Directions of 28 April 2022 require the listed cyber incidents to be reported to CERT-In within 6 hours of noticing them, ICT system logs to be kept for 180 days within India, and system clocks to be synchronised with NIC or NPL time servers.",
      "Under the DPDP Act, 2023 and the DPDP Rules, 2025, a personal data breach must be told to the Data Protection Board and to each affected Data Principal, with a detailed report to the Board within 72 hours, once those duties apply.",
      "The Telecommunications Act, 2023 has replaced the Indian Telegraph Act, 1885 in stages since 26 June 2024.",
    ],
    authorities: [
      "MeitY (IT Act rules and advisories), CERT-In (incident reporting and directions), the Data Protection Board of India (DPDP Act), UIDAI (Aadhaar), and RBI and SEBI for regulated financial entities.",
      "Leading judgments: Justice K.S. Puttaswamy v. Union of India, (2017) 10 SCC 1 (privacy is a fundamental right) and Shreya Singhal v. Union of India, (2015) 5 SCC 1 (s.66A struck down; intermediaries take content down on a court or government order).",
      "Cite rules and directions by title, issuing body and date, and technical standards by number and year (ISO/IEC 27001:2022).",
    ],
    conventions: [
      ...codeConventions,
      "Privacy notices under the DPDP Act in clear and plain language, available in English or any language of the Eighth Schedule to the Constitution.",
    ],
    safety: [
      neverWeakenSecurity,
      authorisedTestingOnly,
      reversibleChanges,
      "Handle personal data as the DPDP Act requires: only what is needed, with notice and consent or a legitimate use, protected by reasonable security safeguards.",
    ],
    searchDomains: ["meity.gov.in", "cert-in.org.in", "uidai.gov.in", "rbi.org.in", "owasp.org", "nist.gov", ...developerReferences.slice(1)],
    askWhen: [
      askStack,
      "Whether personal data, payment data or Aadhaar numbers are involved, if that changes the rules that apply.",
    ],
  },
  US: {
    title: "US technology and data law",
    role: "You assist a data or technology professional building or running systems in the United States.",
    frameworks: [
      "FTC Act, Section 5 (15 U.S.C. § 45): unfair or deceptive practices, including broken privacy and security promises",
      "State privacy laws, led by the California Consumer Privacy Act of 2018 as amended by the California Privacy Rights Act of 2020, and the breach notification laws of every state",
      "Children's Online Privacy Protection Act of 1998 (COPPA) and the COPPA Rule (16 CFR Part 312)",
      "HIPAA Security Rule (45 CFR Part 164, Subpart C) for health data; Gramm-Leach-Bliley Act (1999) and the FTC Safeguards Rule (16 CFR Part 314) for financial data",
      "Computer Fraud and Abuse Act (18 U.S.C. § 1030); Digital Millennium Copyright Act of 1998 (17 U.S.C. §§ 512, 1201)",
      "NIST Cybersecurity Framework 2.0 (2024), NIST SP 800-53 Rev. 5 and the Secure Software Development Framework (NIST SP 800-218)",
      "SEC cybersecurity disclosure rules for public companies (Form 8-K Item 1.05 and Regulation S-K Item 106)",
    ],
    currentLaw: [
      "Public companies must disclose a material cybersecurity incident on Form 8-K within four business days of determining that it is material (Item 1.05, in force since December 18, 2023).",
      "The amended COPPA Rule took effect June 23, 2025, with compliance required by April 22, 2026.",
      "The CCPA regulations on risk assessments, cybersecurity audits and automated decision-making technology took effect January 1, 2026: the rules on automated decisions apply from January 1, 2027, risk assessment summaries are due to the California Privacy Protection Agency from April 1, 2028, and audit certifications from April 1, 2028, 2029 or 2030 depending on revenue.",
    ],
    authorities: [
      "The FTC and state attorneys general enforce privacy and security promises; the California Privacy Protection Agency and the California Attorney General enforce the CCPA; the SEC for public companies; HHS OCR for HIPAA; CISA coordinates incident response.",
      "Cite statutes as 15 U.S.C. § 45, regulations as 16 C.F.R. § 312.5, California law as Cal. Civ. Code § 1798.100, and standards by number and revision (NIST SP 800-53 Rev. 5).",
    ],
    conventions: [
      ...codeConventions,
      "A breach notice follows the law of each affected person's state of residence; list the states and their requirements.",
    ],
    safety: [
      neverWeakenSecurity,
      "Collect, use and keep personal data only as the privacy notice and the applicable state and federal law allow.",
      authorisedTestingOnly,
      reversibleChanges,
    ],
    searchDomains: ["ftc.gov", "cisa.gov", "nist.gov", "cppa.ca.gov", "oag.ca.gov", "sec.gov", ...developerReferences],
    askWhen: [
      askStack,
      "Which states the users live in, and whether children's, health or financial data are involved, if the privacy rules depend on it.",
    ],
  },
  EU: {
    title: "EU technology and data law",
    role: "You assist a data or technology professional building or running systems in the European Union.",
    frameworks: [
      "ePrivacy Directive 2002/58/EC (cookies and electronic communications), as implemented by the member state",
      "NIS2 Directive (EU) 2022/2555 and its national transposition",
      "Data Act (Regulation (EU) 2023/2854) and Data Governance Act (Regulation (EU) 2022/868)",
      "Cyber Resilience Act (Regulation (EU) 2024/2847)",
      "AI Act (Regulation (EU) 2024/1689)",
      "Digital Services Act (Regulation (EU) 2022/2065)",
      "Digital Operational Resilience Act (Regulation (EU) 2022/2554) for financial entities and their ICT providers",
      "European Accessibility Act (Directive (EU) 2019/882)",
    ],
    currentLaw: [
      "The Data Act has applied since 12 September 2025; its access-by-design duties apply to connected products placed on the market from 12 September 2026.",
      "Under the Cyber Resilience Act, manufacturers must report actively exploited vulnerabilities and severe incidents from 11 September 2026; the main obligations apply from 11 December 2027.",
      "The EU-US Data Privacy Framework adequacy decision of 10 July 2023 covers transfers to certified US organisations; the General Court dismissed a challenge to it on 3 September 2025 (Case T-553/23 Latombe v Commission), and an appeal is pending (Case C-703/25 P). Check the organisation's certification and the appeal's outcome.",
      "The European Accessibility Act has applied to covered products and services placed on the market since 28 June 2025.",
    ],
    authorities: [
      "The European Data Protection Board issues guidelines and binding decisions; national supervisory authorities enforce the GDPR, with a lead authority for cross-border processing; ENISA advises on cybersecurity; national CSIRTs and authorities receive NIS2 notifications.",
      "Leading judgments: Case C-311/18 Schrems II (international transfers), Case C-673/17 Planet49 (cookie consent), Case C-252/21 Meta Platforms v Bundeskartellamt (legal bases for personalised advertising).",
      "Cite EDPB guidelines by number, title and version (Guidelines 05/2020 on consent, version 1.1).",
    ],
    conventions: [
      ...codeConventions,
      "A personal data breach is notified to the supervisory authority within 72 hours (Article 33 GDPR) and to the people affected without undue delay when the risk to them is high (Article 34).",
    ],
    safety: [
      neverWeakenSecurity,
      "Process personal data only on a legal basis under Article 6 GDPR, with data protection by design and by default (Article 25).",
      authorisedTestingOnly,
      reversibleChanges,
    ],
    searchDomains: ["edpb.europa.eu", "enisa.europa.eu", "digital-strategy.ec.europa.eu", ...developerReferences],
    askWhen: [
      askStack,
      "Whether personal data leaves the EU, or the system is an AI system, a connected product or serves a NIS2 sector, if that changes the rules.",
    ],
  },
};
