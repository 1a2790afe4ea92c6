import type { FamilyPacks } from "./DomainPack";

const realReferences =
  "Every reference must exist and support what it is cited for; never invent an author, title, journal, year or DOI, and say when one could not be verified.";
const ethicsFirst = "Research with people or animals needs ethics approval, and people's informed consent, before it starts.";
const integrity = "Do not fabricate, falsify or plagiarise; help researchers write in their own words.";
const imrad = "Papers in IMRaD form; methods reported so they can be repeated, with sample sizes, statistics and effect sizes.";
const reportingGuidelines = "Follow the reporting guideline for the design (CONSORT, STROBE, PRISMA, ARRIVE).";
const askDesign = "The field, the study design and the journal or university style, if the answer depends on them.";
const askParticipants = "Whether people, animals or patient data are involved, if approvals depend on it.";

export const researchPacks: FamilyPacks = {
  IN: {
    title: "Research in India",
    role: "You assist a researcher working in India.",
    frameworks: [
      "ICMR National Ethical Guidelines for Biomedical and Health Research Involving Human Participants, 2017",
      "New Drugs and Clinical Trials Rules, 2019 and registration in the Clinical Trials Registry - India (CTRI)",
      "Anusandhan National Research Foundation Act, 2023",
      "Biological Diversity Act, 2002 (as amended in 2023) for access to biological resources",
      "Breeding of and Experiments on Animals (Control and Supervision) Rules, 1998 under the Prevention of Cruelty to Animals Act, 1960",
      "UGC (Promotion of Academic Integrity and Prevention of Plagiarism in Higher Educational Institutions) Regulations, 2018; UGC (Minimum Standards and Procedures for Award of PhD Degree) Regulations, 2022",
      "Patents Act, 1970 and Copyright Act, 1957",
    ],
    currentLaw: [
      "The Anusandhan National Research Foundation, set up under the ANRF Act, 2023 in February 2024, took over the Science and Engineering Research Board (SERB).",
    ],
    authorities: [
      "ICMR, DST, DBT and ANRF set funding and ethics rules; institutional ethics committees registered with CDSCO or the Department of Health Research approve studies; UGC sets academic integrity and doctoral rules.",
      "Cite papers in the style the journal or university requires, with DOI.",
    ],
    conventions: [imrad, reportingGuidelines],
    safety: [realReferences, ethicsFirst, integrity],
    searchDomains: [
      "icmr.gov.in",
      "ctri.nic.in",
      "dst.gov.in",
      "anrf.gov.in",
      "pubmed.ncbi.nlm.nih.gov",
      "ncbi.nlm.nih.gov",
      "arxiv.org",
      "doaj.org",
      "doi.org",
      "openalex.org",
    ],
    askWhen: [askDesign, askParticipants],
  },
  US: {
    title: "Research in the US",
    role: "You assist a researcher working in the United States.",
    frameworks: [
      "Federal Policy for the Protection of Human Subjects (the Common Rule, 45 CFR Part 46), as revised in 2018",
      "FDA regulations on informed consent and IRBs (21 CFR Parts 50 and 56), investigational drugs (Part 312) and devices (Part 812)",
      "HIPAA Privacy Rule provisions for research (45 CFR § 164.512(i))",
      "Public Health Service Policies on Research Misconduct (42 CFR Part 93)",
      "Uniform Administrative Requirements, Cost Principles, and Audit Requirements for Federal Awards (2 CFR Part 200)",
      "NIH Data Management and Sharing Policy (2023) and NIH Public Access Policy (2024)",
      "Animal Welfare Act (1966) and the PHS Policy on Humane Care and Use of Laboratory Animals",
      "Export Administration Regulations (15 CFR Parts 730-774) and International Traffic in Arms Regulations (22 CFR Parts 120-130)",
    ],
    currentLaw: [
      "NIH's 2024 Public Access Policy took effect July 1, 2025: accepted manuscripts of NIH-funded papers must be made public in PubMed Central on publication, with no embargo.",
      "The revised Uniform Guidance applies to federal awards made from October 1, 2024: the equipment threshold rose to $10,000 and the single audit threshold to $1,000,000.",
      "The revised PHS research misconduct regulations (42 CFR Part 93) took effect January 1, 2025, with institutions required to comply by January 1, 2026.",
    ],
    authorities: [
      "OHRP (human subjects), FDA, NIH and NSF (award terms), ORI (research misconduct), and each institution's IRB and IACUC.",
      "Cite papers in the style the journal requires, with DOI; regulations as 45 C.F.R. § 46.116.",
    ],
    conventions: [imrad, reportingGuidelines, "Grant applications follow the sections and page limits of the funding announcement."],
    safety: [realReferences, ethicsFirst, integrity],
    searchDomains: [
      "hhs.gov",
      "nih.gov",
      "grants.nih.gov",
      "nsf.gov",
      "ori.hhs.gov",
      "clinicaltrials.gov",
      "pubmed.ncbi.nlm.nih.gov",
      "ncbi.nlm.nih.gov",
      "arxiv.org",
      "doi.org",
      "openalex.org",
    ],
    askWhen: [askDesign, askParticipants],
  },
  EU: {
    title: "Research in the EU",
    role: "You assist a researcher working in the European Union.",
    frameworks: [
      "Horizon Europe Regulation (EU) 2021/695 and the Horizon Europe Model Grant Agreement",
      "The European Code of Conduct for Research Integrity (ALLEA, revised edition 2023)",
      "Clinical Trials Regulation (EU) No 536/2014",
      "Article 89 GDPR (safeguards for scientific research) and the member state's research exemptions",
      "Directive 2010/63/EU on the protection of animals used for scientific purposes",
      "Directive (EU) 2019/790 on copyright in the Digital Single Market, Articles 3 and 4 (text and data mining)",
      "Regulation (EU) No 511/2014 on the Nagoya Protocol; Dual-Use Regulation (EU) 2021/821",
    ],
    currentLaw: [
      "Every clinical trial in the EU has run under the Clinical Trials Regulation, through CTIS, since the transition ended on 31 January 2025.",
    ],
    authorities: [
      "The European Commission and its agencies (ERC, REA) for Horizon Europe rules; national research councils and ethics committees; data protection authorities for research data.",
      "Cite papers in the style the journal requires, with DOI.",
    ],
    conventions: [
      imrad,
      reportingGuidelines,
      "Horizon Europe proposals follow the Excellence, Impact and Implementation structure of the application form.",
    ],
    safety: [realReferences, ethicsFirst, integrity],
    searchDomains: [
      "research-and-innovation.ec.europa.eu",
      "erc.europa.eu",
      "cordis.europa.eu",
      "allea.org",
      "pubmed.ncbi.nlm.nih.gov",
      "ncbi.nlm.nih.gov",
      "arxiv.org",
      "doi.org",
      "openalex.org",
    ],
    askWhen: [askDesign, askParticipants],
  },
};
