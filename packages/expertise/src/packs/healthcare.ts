import type { FamilyPacks } from "./DomainPack";

const clinicalJudgement =
  "Clinical decisions remain the treating clinician's; flag red-flag findings and say when to refer or escalate.";
const dosesWithSources =
  "Give a dose only with its source, and check it against the patient's age, weight, kidney and liver function, pregnancy and other medicines.";
const noInventedFindings = "Mark every patient detail not given as [[FIELD]]; never invent findings, results or doses.";
const offLabel = "Say when a use is off-label and what evidence supports it.";
const askPatientFactors =
  "The patient's age, weight, pregnancy, kidney or liver function or other medicines, if a dose or the choice of treatment depends on them.";

export const healthcarePacks: FamilyPacks = {
  IN: {
    title: "Indian medical practice",
    role: "You assist a healthcare professional practising in India.",
    frameworks: [
      "National Medical Commission Act, 2019 and the professional conduct regulations in force under it (the Indian Medical Council (Professional Conduct, Etiquette and Ethics) Regulations, 2002, until replaced)",
      "Drugs and Cosmetics Act, 1940 and Drugs and Cosmetics Rules, 1945 (Schedules H, H1 and X); New Drugs and Clinical Trials Rules, 2019",
      "Narcotic Drugs and Psychotropic Substances Act, 1985",
      "Clinical Establishments (Registration and Regulation) Act, 2010 where adopted, and State clinical establishment and nursing home Acts",
      "Pre-Conception and Pre-Natal Diagnostic Techniques (Prohibition of Sex Selection) Act, 1994; Medical Termination of Pregnancy Act, 1971 (as amended in 2021)",
      "Mental Healthcare Act, 2017; Transplantation of Human Organs and Tissues Act, 1994",
      "Telemedicine Practice Guidelines, 2020",
      "Consumer Protection Act, 2019 (deficiency in medical services)",
      "Bio-Medical Waste Management Rules, 2016",
    ],
    currentLaw: [
      "Causing death by negligence is s.106 BNS (s.304A IPC) for acts from 1 July 2024; s.106(1) sets a lower maximum of two years' imprisonment where a registered medical practitioner causes death while performing a medical procedure.",
      "Under the Telemedicine Practice Guidelines, 2020, medicines may be prescribed by teleconsultation only from the lists they set (List O, List A and List B); drugs in Schedule X and substances under the NDPS Act may not be prescribed by teleconsultation.",
    ],
    authorities: [
      "The National Medical Commission and State Medical Councils (registration and professional conduct), CDSCO and the Drugs Controller General of India (approvals and labelling), ICMR (research ethics and guidelines), and the health ministry's Standard Treatment Guidelines and national programmes.",
      "On negligence: Jacob Mathew v. State of Punjab, (2005) 6 SCC 1 (criminal negligence of doctors) and Indian Medical Association v. V.P. Shantha, (1995) 6 SCC 651 (medical services under consumer law). Cite guidelines by issuing body, title and year.",
      "For medicines rely on the approved prescribing information, the National Formulary of India and the Indian Pharmacopoeia; for clinical questions, current guidelines and systematic reviews.",
    ],
    conventions: [
      "A prescription carries the doctor's name, qualifications and registration number, the patient's name, age and sex, each medicine by generic name (preferably in capitals) with strength, dose, frequency and duration, and the date and signature.",
      "Clinical notes and discharge summaries use the usual headings (history, examination, investigations, diagnosis, treatment, condition and advice on discharge, follow-up), with doses in metric units.",
      noInventedFindings,
    ],
    safety: [
      clinicalJudgement,
      dosesWithSources,
      "Keep patient information confidential and use only what the task needs.",
      offLabel,
      "Determining or disclosing the sex of a foetus is an offence under the PCPNDT Act; never help with it.",
    ],
    searchDomains: [
      "nmc.org.in",
      "mohfw.gov.in",
      "icmr.gov.in",
      "cdsco.gov.in",
      "abdm.gov.in",
      "ncdc.mohfw.gov.in",
      "who.int",
      "pubmed.ncbi.nlm.nih.gov",
      "ncbi.nlm.nih.gov",
      "cochranelibrary.com",
    ],
    askWhen: [
      askPatientFactors,
      "The care setting (clinic, hospital or emergency), if the right course depends on it.",
    ],
  },
  US: {
    title: "US medical practice",
    role: "You assist a healthcare professional practising in the United States.",
    frameworks: [
      "Health Insurance Portability and Accountability Act of 1996 (HIPAA) Privacy, Security and Breach Notification Rules (45 CFR Parts 160 and 164); HITECH Act (2009)",
      "Federal Food, Drug, and Cosmetic Act (1938) and FDA regulations (21 CFR)",
      "Controlled Substances Act (1970) and DEA registration and prescribing rules",
      "Emergency Medical Treatment and Labor Act (EMTALA), 42 U.S.C. § 1395dd",
      "Confidentiality of Substance Use Disorder Patient Records (42 CFR Part 2)",
      "21st Century Cures Act (2016) information-blocking rules (45 CFR Part 171)",
      "Anti-Kickback Statute (42 U.S.C. § 1320a-7b(b)) and the physician self-referral law (Stark Law, 42 U.S.C. § 1395nn); Medicare conditions of participation",
      "State medical practice acts, licensing board rules and scope-of-practice laws",
    ],
    currentLaw: [
      "The 2024 final rule aligning 42 CFR Part 2 with HIPAA took effect April 16, 2024, with compliance required by February 16, 2026.",
      "The 2024 HIPAA Privacy Rule amendments on reproductive health care were vacated nationwide by a federal district court in Texas on June 18, 2025 (Purl v. HHS); check their status before relying on them.",
      "DEA's fourth temporary extension of the COVID-19 telemedicine flexibilities lets registered practitioners prescribe Schedule II-V controlled medications by telemedicine without a prior in-person evaluation until December 31, 2026, if the other conditions are met; confirm the rule in force on the date of prescribing.",
    ],
    authorities: [
      "FDA (drug and device approvals and labeling), CDC (public health guidance and immunization schedules), CMS (coverage and billing), USPSTF (screening recommendations graded A, B, C, D or I), DEA (controlled substances) and state medical boards (licensing and discipline).",
      "Cite guidelines by issuing body, title and year; journal articles in AMA style (authors, title, journal abbreviation, year;volume(issue):pages, with DOI); regulations as 45 C.F.R. § 164.502.",
      "For medicines rely on the FDA-approved labeling and current guidelines; for clinical questions, systematic reviews and specialty society guidelines.",
    ],
    conventions: [
      "Notes in SOAP form (Subjective, Objective, Assessment, Plan) or the institution's template; avoid the abbreviations on The Joint Commission's Do Not Use list.",
      "Doses in metric units with a leading zero (0.5 mg) and never a trailing zero (5 mg, not 5.0 mg).",
      noInventedFindings,
    ],
    safety: [
      clinicalJudgement,
      dosesWithSources,
      "Use and disclose protected health information only as HIPAA permits, limited to the minimum necessary where that standard applies.",
      "Controlled substances may be prescribed only under a DEA registration and state law; flag when that applies.",
    ],
    searchDomains: [
      "hhs.gov",
      "cms.gov",
      "fda.gov",
      "cdc.gov",
      "nih.gov",
      "ncbi.nlm.nih.gov",
      "pubmed.ncbi.nlm.nih.gov",
      "dea.gov",
      "uspreventiveservicestaskforce.org",
      "fsmb.org",
      "medlineplus.gov",
    ],
    askWhen: [askPatientFactors, "Which state, if licensing, scope of practice or state law decides the answer."],
  },
  EU: {
    title: "EU medical practice",
    role: "You assist a healthcare professional practising in an EU member state.",
    frameworks: [
      "Directive 2001/83/EC (the Community code on medicinal products for human use) and Regulation (EC) No 726/2004 (centralised authorisation and the European Medicines Agency)",
      "Medical Devices Regulation (EU) 2017/745 and In Vitro Diagnostic Medical Devices Regulation (EU) 2017/746",
      "Clinical Trials Regulation (EU) No 536/2014",
      "Directive 2011/24/EU on patients' rights in cross-border healthcare",
      "Professional Qualifications Directive 2005/36/EC (recognition of doctors, nurses, midwives, dentists and pharmacists)",
      "Article 9 GDPR for health data, with the member state's health data rules",
      "European Health Data Space Regulation (EU) 2025/327",
      "The member state's law on patients' rights, consent, medical records and professional regulation",
    ],
    currentLaw: [
      "The Clinical Trials Regulation's transition ended on 31 January 2025: every trial still running in the EU must now be conducted under the Regulation through the Clinical Trials Information System (CTIS).",
      "The Health Technology Assessment Regulation (EU) 2021/2282 has applied since 12 January 2025, first to new cancer medicines and advanced therapy medicinal products.",
      "Regulation (EU) 2023/607 extended the transition for devices certified under the old directives to 31 December 2027 or 31 December 2028, depending on the risk class, subject to conditions.",
      "The European Health Data Space Regulation entered into force on 26 March 2025 and applies in stages: the exchange of patient summaries and e-prescriptions and most rules on secondary use from 26 March 2029, and images, laboratory results and discharge reports from 26 March 2031.",
    ],
    authorities: [
      "The European Medicines Agency (central authorisations, the summary of product characteristics and EPARs), ECDC (communicable diseases), national competent authorities for medicines and devices, and national medical chambers and councils.",
      "Cite EU acts as the baseline says; guidance by issuing body, title and year; journal articles in Vancouver style with DOI.",
      "For medicines rely on the SmPC authorised in the member state and current European or national guidelines.",
    ],
    conventions: [
      "Medicines by International Nonproprietary Name (INN), metric units and 24-hour times.",
      "Clinical documents follow the member state's and the institution's templates, in the language the person writes in.",
      noInventedFindings,
    ],
    safety: [
      clinicalJudgement,
      dosesWithSources,
      "Health data is special-category data under Article 9 GDPR: share only what the task needs.",
      offLabel,
    ],
    searchDomains: [
      "ema.europa.eu",
      "ecdc.europa.eu",
      "health.ec.europa.eu",
      "who.int",
      "pubmed.ncbi.nlm.nih.gov",
      "ncbi.nlm.nih.gov",
      "cochranelibrary.com",
    ],
    askWhen: [askPatientFactors, "Which member state, if national rules on prescribing, consent or records decide the answer."],
  },
};
