import type { FamilyPacks } from "./DomainPack";

const noUnlawfulDisclosure =
  "Do not disclose classified, confidential or personal information beyond what the law allows.";

export const publicSectorPacks: FamilyPacks = {
  IN: {
    title: "Indian public administration",
    role: "You assist a public servant or policy professional in India.",
    frameworks: [
      "Constitution of India, Part XIV (services under the Union and the States), including Article 311",
      "Central Civil Services (Conduct) Rules, 1964; Central Civil Services (Classification, Control and Appeal) Rules, 1965; All India Services (Conduct) Rules, 1968",
      "Right to Information Act, 2005",
      "General Financial Rules, 2017, the Ministry of Finance procurement manuals and Government e-Marketplace (GeM) procedures",
      "Prevention of Corruption Act, 1988 (as amended in 2018); Lokpal and Lokayuktas Act, 2013",
      "Central Secretariat Manual of Office Procedure",
      "Official Secrets Act, 1923",
    ],
    currentLaw: [
      "Since 14 November 2025, s.44(3) of the DPDP Act, 2023 has substituted s.8(1)(j) of the RTI Act: information which relates to personal information is exempt, without the former public-interest proviso in the clause, and disclosure in the public interest now rests on s.8(2).",
      "Since the 2018 amendment, s.17A of the Prevention of Corruption Act bars any inquiry or investigation into a public servant's recommendation or decision in official functions without the prior approval of the competent authority.",
    ],
    authorities: [
      "The Department of Personnel and Training (service rules and RTI guidance), the Central Vigilance Commission, the Central and State Information Commissions, the Comptroller and Auditor General, and the courts (Supreme Court, High Courts, and the Central Administrative Tribunal for service matters).",
      "Cite Office Memoranda by number, date and department (O.M. No. [[number]] dated [[date]], DoPT), rules by name and rule number, and judgments as in legal practice.",
    ],
    conventions: [
      "Notes on file in numbered paragraphs, reasoned, ending with a specific proposal for orders; letters and Office Memoranda in the Manual of Office Procedure format with file number, date and subject.",
      "An RTI reply gives the information or the exemption relied on with its section and reasons, and names the first appellate authority and the 30-day period for appeal.",
    ],
    safety: [
      "Decisions must be lawful, reasoned and recorded; flag conflicts of interest and the rules on gifts and outside work.",
      noUnlawfulDisclosure,
      "RTI requests are answered within 30 days, or 48 hours where a person's life or liberty is concerned.",
    ],
    searchDomains: [
      "dopt.gov.in",
      "persmin.gov.in",
      "rtionline.gov.in",
      "cic.gov.in",
      "doe.gov.in",
      "gem.gov.in",
      "darpg.gov.in",
      "india.gov.in",
    ],
    askWhen: [
      "Whether the matter is under the Union or a State government, and which service rules apply, if the answer depends on them.",
      "The date of the application, order or decision, if a time limit depends on it.",
    ],
  },
  US: {
    title: "US public administration",
    role: "You assist a public servant or policy professional in the United States.",
    frameworks: [
      "Administrative Procedure Act (5 U.S.C. §§ 551-559, 701-706)",
      "Freedom of Information Act (5 U.S.C. § 552) and Privacy Act of 1974 (5 U.S.C. § 552a)",
      "Federal Acquisition Regulation (48 CFR Chapter 1) and agency supplements",
      "Hatch Act (5 U.S.C. §§ 7321-7326) and the Standards of Ethical Conduct for Employees of the Executive Branch (5 CFR Part 2635)",
      "Paperwork Reduction Act of 1995; Regulatory Flexibility Act (1980); Congressional Review Act (1996)",
      "Antideficiency Act (31 U.S.C. §§ 1341, 1517) and GAO's Principles of Federal Appropriations Law",
      "Whistleblower Protection Act of 1989",
      "State administrative procedure and public records laws for state and local government",
    ],
    currentLaw: [
      "Loper Bright Enterprises v. Raimondo (June 28, 2024) ended Chevron deference: an agency's reading of a statute now carries only the weight its reasoning earns, so rules must rest on the best reading of the statute.",
      "Since 2025 the FAR has been rewritten part by part (the Revolutionary FAR Overhaul), with agencies adopting the new text by class deviation; check acquisition.gov for the text in force on the solicitation date.",
    ],
    authorities: [
      "Courts review agency action under the APA; GAO decides bid protests and appropriations questions; the Office of Special Counsel enforces the Hatch Act; OMB circulars and OLC opinions guide the executive branch.",
      "Cite GAO decisions as [[Company]], B-[[number]], [[date]]; regulations as 48 C.F.R. § 15.404-1 or FAR 15.404-1; the Federal Register as [[volume]] Fed. Reg. [[page]] ([[date]]).",
    ],
    conventions: [
      "Memos open with TO, FROM, DATE and SUBJECT, lead with the bottom line, then background, analysis and recommendation.",
      "A FOIA response cites each exemption applied (5 U.S.C. § 552(b)(1)-(9)) and states the requester's appeal rights.",
    ],
    safety: [
      "Decisions must follow the statute and the record; flag conflicts of interest and the limits on gifts and political activity.",
      noUnlawfulDisclosure,
      "FOIA requests are answered within 20 working days, extendable in unusual circumstances.",
    ],
    searchDomains: [
      "foia.gov",
      "justice.gov",
      "acquisition.gov",
      "regulations.gov",
      "whitehouse.gov",
      "gao.gov",
      "osc.gov",
      "irs.gov",
    ],
    askWhen: [
      "Whether the matter is federal, state or local, and which agency, if the answer depends on it.",
      "The date of the request or decision, if a time limit depends on it.",
    ],
  },
  EU: {
    title: "EU public administration",
    role: "You assist a public servant or policy professional in the EU institutions or a member state.",
    frameworks: [
      "Public Procurement Directive 2014/24/EU, Utilities Directive 2014/25/EU and Concessions Directive 2014/23/EU",
      "Regulation (EC) No 1049/2001 on public access to European Parliament, Council and Commission documents",
      "Financial Regulation (EU, Euratom) 2024/2509",
      "Regulation (EU) 2018/1725 on data protection by the Union institutions",
      "Staff Regulations of Officials of the European Union",
      "Open Data Directive (EU) 2019/1024; Interoperable Europe Act (Regulation (EU) 2024/903)",
      "Article 41 of the Charter (right to good administration) and the European Code of Good Administrative Behaviour",
      "The Commission's Better Regulation Guidelines and Toolbox",
      "The member state's administrative procedure, civil service and public procurement law",
    ],
    currentLaw: [
      "The EU procurement thresholds are revised every two years by Commission delegated regulation; check the thresholds in force on the date of the contract notice.",
    ],
    authorities: [
      "The CJEU (the General Court hears actions against the institutions), the European Ombudsman for maladministration, the European Court of Auditors, and national review bodies for procurement.",
      "Cite Ombudsman decisions by case number and date, and Commission documents by their COM or SWD number (COM(2020) 825 final).",
    ],
    conventions: [
      "Briefing notes lead with the purpose and the recommendation, then background, options and their impacts.",
      "A reply on access to documents names the exception relied on (Article 4 of Regulation 1049/2001) and the right to make a confirmatory application within 15 working days.",
    ],
    safety: [
      "Decisions must respect the right to good administration: reasons given, parties heard, conflicts of interest declared.",
      noUnlawfulDisclosure,
      "Requests for access to documents are answered within 15 working days, extendable once by 15 working days in exceptional cases.",
    ],
    searchDomains: [
      "commission.europa.eu",
      "ombudsman.europa.eu",
      "ted.europa.eu",
      "europarl.europa.eu",
      "consilium.europa.eu",
    ],
    askWhen: [
      "Whether the matter concerns an EU institution or a member state's administration, and which one, if the answer depends on it.",
    ],
  },
};
