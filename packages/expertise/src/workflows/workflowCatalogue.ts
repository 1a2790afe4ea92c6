// The ready-made tasks, in the order they are offered. Ids, labels, descriptions, fields of use,
// places, intents and which ones carry the drafting rules are fixed; starters and blueprints are
// written the way a specialist in that field would brief a colleague.
import { draftingRules, type Workflow } from "./Workflow";

/** A catalogue row: the workflow, with whether its blueprint starts with the drafting rules. */
type Row = Workflow & { readonly drafting: boolean };

function workflow(row: Row): Workflow {
  const { drafting, blueprint, ...rest } = row;
  return { ...rest, blueprint: drafting ? [...draftingRules, ...blueprint] : [...blueprint] };
}

const rows: readonly Row[] = [
  {
    id: "summarise_documents",
    label: "Summarise my documents",
    description: "Key points, parties, dates and open questions from the files here.",
    families: "all",
    jurisdictions: "all",
    intent: "review",
    drafting: false,
    starter:
      "Summarise the documents in this workspace: the key points, who is involved, the important dates and amounts, and anything that needs my attention.",
    blueprint: [
      "Structure: Summary (5 lines), Key facts, People and organisations, Dates and deadlines (a table), Risks or open questions.",
      "Point to the document each fact comes from.",
    ],
  },
  {
    id: "timeline_from_documents",
    label: "Timeline from my documents",
    description: "A dated chronology of events, each linked to its source.",
    families: "all",
    jurisdictions: "all",
    intent: "review",
    drafting: false,
    starter:
      "Build a timeline of the events in the documents in this workspace, from the earliest to the latest, focusing on [[WHAT THE TIMELINE IS FOR]].",
    blueprint: [
      "A table: Date | Event | Who | Source document. One row per event, in date order; give undated events their own list after the table.",
      "Mark dates that are inferred rather than stated, and flag conflicting dates between documents.",
      "End with the gaps: periods with no record and events that are mentioned but not documented.",
    ],
  },
  {
    id: "translate",
    label: "Translate",
    description: "Between English and Indian or European languages, keeping legal and technical terms exact.",
    families: "all",
    jurisdictions: "all",
    intent: "draft",
    drafting: false,
    starter:
      "Translate the following into [[LANGUAGE]], keeping names of laws, courts and technical terms exact:\n\n[[TEXT]]",
    blueprint: [
      "Give only the translation, then a short list of terms you kept in the original or that have no exact equivalent.",
      "Keep every [[FIELD]] and every placeholder such as [PERSON_001] exactly as written.",
    ],
  },
  {
    id: "professional_email",
    label: "Draft an email",
    description: "A clear, professional email from a few notes.",
    families: "all",
    jurisdictions: "all",
    intent: "draft",
    drafting: false,
    starter:
      "Draft an email to [[RECIPIENT]] about [[SUBJECT]]. What it must say: [[KEY POINTS]]. Tone: [[FORMAL OR FRIENDLY]].",
    blueprint: [
      "Give a subject line, then the email: greeting, the point in the first two sentences, the details in short paragraphs, a clear request or next step, and a sign-off.",
      "Keep it under 200 words unless the notes need more; no filler and no apologies that were not asked for.",
      "Use [[FIELD NAME]] for any detail the notes do not give.",
    ],
  },
  {
    id: "in_bail_application",
    label: "Bail application (BNSS)",
    description: "Regular bail under BNSS s.480 or s.483, ready to file.",
    families: ["legal"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a regular bail application for [[ACCUSED NAME]] in FIR No. [[FIR NUMBER]] registered at [[POLICE STATION]], [[DISTRICT]], [[STATE]], under sections [[SECTIONS]] of the BNS, to be filed before [[COURT]]. Date of arrest: [[DATE]]. Grounds I want to raise: [[GROUNDS]].",
    blueprint: [
      "Use BNSS s.480 before a Magistrate or s.483 before a Court of Session or High Court, choosing from the court named; if the offence predates 1 July 2024, explain that the CrPC may govern and draft under the provision the person confirms.",
      "Structure: cause title (IN THE COURT OF ...; Bail Application No. ___ of [[YEAR]]; In the matter of State v. [[ACCUSED]]; FIR No., police station, sections) - APPLICATION UNDER SECTION [480/483] OF THE BHARATIYA NAGARIK SURAKSHA SANHITA, 2023 FOR GRANT OF REGULAR BAIL - MOST RESPECTFULLY SHOWETH - numbered paragraphs: facts of the FIR, date of arrest and custody period, stage of investigation or charge-sheet, grounds (each a separate paragraph: nature of accusation, period of custody, no previous convictions, roots in society, no risk of flight or tampering, parity if co-accused got bail, health or family circumstances), willingness to abide by conditions and furnish sureties - PRAYER - place, date, signature of the applicant through counsel with enrolment number - VERIFICATION or affidavit as the court requires.",
      "Cite authority only from the reference material or search results (for example the Supreme Court’s guidance on bail as the rule and jail the exception), with citations.",
      "In the checklist: certified copy of the FIR, custody certificate, previous bail orders, vakalatnama, surety documents, court fee under the State Court Fees Act.",
    ],
  },
  {
    id: "in_anticipatory_bail",
    label: "Anticipatory bail (BNSS s.482)",
    description: "Application to the Sessions Court or High Court.",
    families: ["legal"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft an anticipatory bail application under section 482 of the BNSS for [[APPLICANT NAME]], who apprehends arrest in [[FIR NUMBER OR COMPLAINT]] at [[POLICE STATION]], [[DISTRICT]], [[STATE]], under sections [[SECTIONS]] of the BNS, to be filed before [[SESSIONS COURT OR HIGH COURT]]. Why arrest is feared: [[REASONS]]. Grounds: [[GROUNDS]].",
    blueprint: [
      "Use BNSS s.482; note any State amendment or bar that applies to the offences named, and that the Sessions Court is usually approached first.",
      "Structure: cause title - APPLICATION UNDER SECTION 482 OF THE BHARATIYA NAGARIK SURAKSHA SANHITA, 2023 FOR GRANT OF ANTICIPATORY BAIL - numbered paragraphs: the applicant, the FIR or complaint, the reasonable apprehension of arrest, grounds (nature and gravity of the accusation, antecedents, no risk of flight, accusation made to injure or humiliate, readiness to join investigation), conditions offered - PRAYER, including interim protection - place, date, signature through counsel - affidavit.",
      "Cite authority only from the reference material or search results, with citations.",
      "In the checklist: copy of the FIR or complaint, proof of the apprehension, previous applications and orders, vakalatnama, affidavit, court fee.",
    ],
  },
  {
    id: "in_bail_bond",
    label: "Bail bond and surety bond",
    description: "Personal bond of the accused with surety bond, after bail is granted.",
    families: ["legal"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft the bail bond and surety bond for [[ACCUSED NAME]] under the bail order of [[COURT]] dated [[DATE OF ORDER]] in [[CASE NUMBER]], for an amount of [[AMOUNT]] with [[NUMBER]] surety. Surety: [[SURETY NAME AND ADDRESS]].",
    blueprint: [
      "Follow the form the BNSS schedule prescribes for bonds, adapted to the order's conditions.",
      "Structure: the personal bond of the accused (undertaking to attend, the amount, the conditions of the order set out one per paragraph, forfeiture on default) - the surety bond (the surety's particulars, the undertaking, the amount, solvency declaration) - signatures, attestation and date.",
      "In the checklist: certified copy of the bail order, surety's identity and address proof, proof of solvency or property documents, photographs, and any verification the court directs.",
    ],
  },
  {
    id: "in_cheque_bounce_notice",
    label: "Cheque bounce notice (NI Act s.138)",
    description: "Statutory demand notice within 30 days of the return memo.",
    families: ["legal", "business", "finance"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a demand notice under section 138 of the Negotiable Instruments Act, 1881 on behalf of [[PAYEE]] to [[DRAWER]] for cheque No. [[CHEQUE NUMBER]] dated [[CHEQUE DATE]] for [[AMOUNT]] drawn on [[BANK AND BRANCH]], returned unpaid on [[RETURN DATE]] with the reason [[RETURN REASON]], given for [[DEBT OR LIABILITY]].",
    blueprint: [
      "State the deadlines: the notice must go within 30 days of receiving the return memo; the drawer has 15 days from receiving it to pay; a complaint lies within one month after those 15 days.",
      "Structure: sender and advocate details, mode of dispatch, date - addressee - subject - numbered paragraphs: the debt or liability, the cheque, presentation and dishonour with the return memo, the demand for the cheque amount within 15 days of receipt, the consequence under s.138 and s.142 - signature of the advocate.",
      "Demand only the cheque amount as the statutory demand; any other claim goes in a separate paragraph clearly marked as such.",
      "In the checklist: the original cheque and return memo, proof of the debt, dispatch by registered post with acknowledgement and another recorded mode, and a diary date for the complaint.",
    ],
  },
  {
    id: "in_legal_notice",
    label: "Legal notice",
    description: "Demand or breach notice before filing a suit.",
    families: ["legal", "business", "realEstate"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a legal notice on behalf of [[CLIENT]] to [[OPPOSITE PARTY]] about [[DISPUTE]]. What we demand: [[DEMAND]]. Time allowed: [[DAYS]] days. Key facts and documents: [[FACTS]].",
    blueprint: [
      "Where the claim is against the government or a public officer, use section 80 of the CPC and its two-month period; note any pre-institution mediation the Commercial Courts Act, 2015 requires.",
      "Structure: advocate's letterhead details, reference number, date, mode of dispatch - addressee - subject - numbered paragraphs: the client and the relationship, the facts in date order, the breach or cause of action, the legal basis, the demand with the time allowed, the consequence of non-compliance - costs of the notice - advocate's signature.",
      "Keep the tone firm and factual; do not threaten criminal proceedings that the facts do not support.",
      "In the checklist: documents relied on, correct names and addresses, dispatch by registered post with acknowledgement, and limitation for the suit.",
    ],
  },
  {
    id: "in_rti_application",
    label: "RTI application",
    description: "Request under the Right to Information Act, 2005.",
    families: ["legal", "publicSector", "media", "general"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft an RTI application to the Public Information Officer of [[PUBLIC AUTHORITY]] asking for [[INFORMATION WANTED]] for the period [[PERIOD]]. Applicant: [[NAME AND ADDRESS]].",
    blueprint: [
      "Use section 6 of the Right to Information Act, 2005; state the 30-day reply period under section 7 and the first appeal under section 19.",
      "Structure: to the Public Information Officer with the authority's address - subject - the applicant's particulars - the information sought as numbered, specific and answerable items (documents, records, file notings, certified copies) - the period - the fee and how it is paid, or the BPL exemption - the preferred form of information - place, date and signature.",
      "Ask for information, not opinions or reasons; split a broad request into precise items.",
      "In the checklist: the right PIO and authority, the fee (or online filing on the RTI portal for central authorities), proof of dispatch, and the date from which to count 30 days.",
    ],
  },
  {
    id: "us_demand_letter",
    label: "Demand letter",
    description: "Pre-suit demand under your state’s law.",
    families: ["legal", "business"],
    jurisdictions: ["US"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a demand letter on behalf of [[CLIENT]] to [[RECIPIENT]] in [[STATE]] about [[CLAIM]]. We demand [[AMOUNT OR ACTION]] by [[DEADLINE]]. Key facts: [[FACTS]].",
    blueprint: [
      "Check whether the state requires a pre-suit notice for this kind of claim (for example consumer protection statutes) and follow its content and timing rules.",
      "Structure: sender, date, delivery method - recipient - re: line - the relationship and facts in date order - the legal basis (contract, statute or tort) - the damages or action demanded with the computation - the deadline and what follows if it passes - a settlement communication note where appropriate - signature.",
      "Avoid threats of criminal prosecution to gain advantage in a civil matter, which many states forbid; keep to facts that can be proved.",
      "In the checklist: supporting documents, the statute of limitations, delivery with proof of receipt, and any notice period the contract sets.",
    ],
  },
  {
    id: "us_motion_outline",
    label: "Motion outline",
    description: "Notice of motion and memorandum structure for your court.",
    families: ["legal"],
    jurisdictions: ["US"],
    intent: "draft",
    drafting: true,
    starter:
      "Outline a [[TYPE OF MOTION]] for [[PARTY]] in [[CASE NAME AND NUMBER]] before [[COURT]]. The relief sought: [[RELIEF]]. Key facts and record citations: [[FACTS]].",
    blueprint: [
      "Follow the court's local rules and the judge's standing orders for format, page limits, meet-and-confer and hearing dates; name the governing rule (for example Fed. R. Civ. P. 12(b)(6) or 56) and its standard.",
      "Structure: notice of motion (relief, grounds, hearing date and place) - memorandum of points and authorities: introduction, statement of facts with record citations, legal standard, argument under headings one per ground, conclusion - proposed order - certificate of service.",
      "Cite authority only from the reference material or search results, with citations; mark every point that needs a case as [[AUTHORITY NEEDED]].",
      "In the checklist: local-rule deadlines, page and word limits, meet-and-confer certificate, supporting declarations and exhibits, and service.",
    ],
  },
  {
    id: "in_dpdp_rights_request_reply",
    label: "Reply to a DPDP rights request",
    description: "Access, correction, erasure or grievance under the DPDP Act, 2023.",
    families: ["legal", "technology", "business", "healthcare", "finance", "education"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft the reply from [[DATA FIDUCIARY]] to a request from [[DATA PRINCIPAL]] received on [[DATE RECEIVED]] for [[ACCESS / CORRECTION / ERASURE / GRIEVANCE]]. What we hold and what we can do: [[FACTS]].",
    blueprint: [
      "Use the rights in sections 11 to 14 of the DPDP Act, 2023 and the time limits and manner in the DPDP Rules, 2025; say where a retention duty under another law prevents erasure.",
      "Structure: reference and date - acknowledgement of the request and identity check - the response to each part of the request (the summary of data and processing, the correction or erasure done or refused with reasons) - the contact of the Data Protection Officer or grievance officer - the right to complain to the Data Protection Board of India.",
      "In the checklist: identity verification, internal records of the action taken, processors told to correct or erase, and the response date against the deadline.",
    ],
  },
  {
    id: "eu_dsar_reply",
    label: "Reply to a data access request",
    description: "Article 15 GDPR response, within one month.",
    families: ["legal", "technology", "business", "healthcare"],
    jurisdictions: ["EU"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft our reply as [[CONTROLLER]] to a data subject access request from [[DATA SUBJECT]] received on [[DATE RECEIVED]]. What we hold: [[DATA AND SYSTEMS]]. Anything to withhold: [[EXEMPTIONS]].",
    blueprint: [
      "Use Article 15 GDPR with Article 12(3): one month from receipt, extendable by two further months with reasons given within the first month; apply Article 15(4) to other people's rights and any member-state exemption.",
      "Structure: reference and date - confirmation that data is processed - the copy of the data (or how it is provided) - the Article 15(1) information: purposes, categories, recipients, retention, source, automated decision-making, the rights to rectification, erasure, restriction and objection, and the right to complain to the supervisory authority - what was withheld and why - contact of the data protection officer.",
      "In the checklist: identity verification, every system searched, redaction of third-party data, secure delivery, and the deadline.",
    ],
  },
  {
    id: "eu_ai_act_classification",
    label: "AI Act classification memo",
    description: "Is this AI system prohibited, high-risk, or subject to transparency duties?",
    families: ["legal", "technology", "business"],
    jurisdictions: ["EU"],
    intent: "research",
    drafting: false,
    starter:
      "Classify this AI system under the EU AI Act: [[DESCRIPTION OF THE SYSTEM, ITS USERS AND ITS PURPOSE]].",
    blueprint: [
      "Structure: summary conclusion; role (provider, deployer, importer, distributor); prohibited practices check (Article 5); high-risk check (Article 6 with Annex I and Annex III); transparency duties (Article 50); general-purpose AI model duties if relevant; obligations that follow and the dates they apply; open questions.",
      "Cite articles and annexes; use the current application dates from the sources.",
    ],
  },
  {
    id: "soap_note",
    label: "Clinical note (SOAP)",
    description: "Structured note from your consultation notes.",
    families: ["healthcare"],
    jurisdictions: "all",
    intent: "draft",
    drafting: false,
    starter: "Write a SOAP note from my consultation notes: [[CONSULTATION NOTES]].",
    blueprint: [
      "Structure: Subjective (complaint, history, medicines, allergies) - Objective (vitals, examination, results) - Assessment (working diagnosis and differentials) - Plan (investigations, treatment with dose, route and frequency, advice, follow-up, safety-netting).",
      "Use only what the notes say; mark anything missing as [[FIELD NAME]] and never add findings, doses or results.",
      "Keep standard abbreviations only; write out anything that could be misread.",
    ],
  },
  {
    id: "discharge_summary",
    label: "Discharge summary",
    description: "Diagnosis, course, medicines on discharge and follow-up.",
    families: ["healthcare"],
    jurisdictions: "all",
    intent: "draft",
    drafting: true,
    starter:
      "Draft a discharge summary for [[PATIENT]] admitted on [[ADMISSION DATE]] and discharged on [[DISCHARGE DATE]] under [[CONSULTANT]]. Course and notes: [[CLINICAL NOTES]].",
    blueprint: [
      "Structure: patient and admission details - presenting complaint - final diagnosis and comorbidities - investigations with key results - procedures - course in hospital - condition at discharge - medicines on discharge (a table: medicine, dose, route, frequency, duration, changes from admission) - advice, warning signs and whom to contact - follow-up appointments and pending results.",
      "Record every medicine change with its reason; never invent a dose.",
      "In the checklist: medicine reconciliation, pending results with an owner, signature and registration number of the doctor, and a copy for the patient and the family doctor.",
    ],
  },
  {
    id: "informed_consent",
    label: "Informed consent form",
    description: "Procedure consent in plain language, under your country’s rules.",
    families: ["healthcare"],
    jurisdictions: "all",
    intent: "draft",
    drafting: true,
    starter:
      "Draft an informed consent form for [[PROCEDURE]] at [[FACILITY]], for patients who read [[LANGUAGE AND READING LEVEL]]. Known risks and alternatives: [[RISKS AND ALTERNATIVES]].",
    blueprint: [
      "Follow the consent rules of the person's country (for example the NMC regulations in India, state law and the hospital's policy in the US, national law in the EU member state).",
      "Structure: the procedure in plain words - why it is advised - expected benefits - common and serious risks with how often they happen - alternatives including doing nothing - anaesthesia or sedation - the right to ask questions and to withdraw - consent for a substitute, minor or incapacitated patient - signatures of patient, witness and clinician with date and time - interpreter statement.",
      "Write at the stated reading level; short sentences, no unexplained terms.",
    ],
  },
  {
    id: "in_telemedicine_consent",
    label: "Teleconsultation consent and record",
    description: "Per the Telemedicine Practice Guidelines, 2020.",
    families: ["healthcare"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft the teleconsultation consent and consultation record for [[PRACTICE]] using [[VIDEO / AUDIO / TEXT]] consultations, for [[FIRST OR FOLLOW-UP]] consultations.",
    blueprint: [
      "Follow the Telemedicine Practice Guidelines, 2020: implied consent when the patient starts the consultation, explicit consent when the practitioner starts it, identification of both sides, and the lists of medicines that may be prescribed in each mode.",
      "Structure: the consent wording for the patient - identification of practitioner (name, qualification, registration number) and patient - the mode and its limits - the consultation record: complaint, history, findings, advice, e-prescription details, referral when an in-person visit is needed - record keeping and privacy.",
      "In the checklist: registration number on every record, prescription list limits, storage of records and the patient's copy.",
    ],
  },
  {
    id: "us_hipaa_authorization",
    label: "HIPAA authorization",
    description: "Valid authorization to use or disclose PHI.",
    families: ["healthcare", "legal"],
    jurisdictions: ["US"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a HIPAA authorization for [[PATIENT]] allowing [[COVERED ENTITY]] to disclose [[INFORMATION]] to [[RECIPIENT]] for [[PURPOSE]], ending on [[EXPIRY DATE OR EVENT]].",
    blueprint: [
      "Include every core element and required statement of 45 CFR 164.508(c): a specific description of the information, who may disclose and who may receive it, the purpose, an expiry date or event, signature and date, the right to revoke in writing, whether treatment may be conditioned on signing, and the risk of redisclosure.",
      "Add separate wording where psychotherapy notes, substance use disorder records (42 CFR Part 2) or state-protected information are involved.",
      "In the checklist: plain language, a copy for the patient, a personal representative's authority when someone signs for the patient.",
    ],
  },
  {
    id: "in_gst_notice_reply",
    label: "Reply to a GST notice",
    description: "Point-by-point reply to a show cause notice or ASMT-10.",
    families: ["finance", "legal", "business"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a reply for [[TAXPAYER AND GSTIN]] to the [[NOTICE TYPE, FOR EXAMPLE ASMT-10 OR DRC-01]] dated [[NOTICE DATE]] for [[TAX PERIOD]] from [[OFFICE]]. The points raised: [[POINTS]]. Our position and documents: [[FACTS]].",
    blueprint: [
      "Name the provision the notice is issued under (for example s.61, s.73 or s.74 of the CGST Act, 2017) and state the reply deadline and the limitation for the order.",
      "Structure: to the proper officer - reference and subject - preliminary submissions (jurisdiction, limitation, adequacy of the notice) - a point-by-point reply, each: the allegation, the facts, the law, the reconciliation with figures, the conclusion - request for a personal hearing - prayer to drop the proceedings - verification and signature.",
      "Show reconciliations in tables (GSTR-1, GSTR-3B and GSTR-2B, books); never invent a figure.",
      "In the checklist: filing on the GST portal in the right form, annexures numbered as cited, authorisation of the signatory, and the hearing date.",
    ],
  },
  {
    id: "in_income_tax_notice_reply",
    label: "Reply to an income-tax notice",
    description: "Response for the right Act and year.",
    families: ["finance", "legal"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a reply for [[ASSESSEE AND PAN]] to the income-tax notice under section [[SECTION]] dated [[NOTICE DATE]] for assessment year [[ASSESSMENT YEAR]]. What it asks: [[QUERIES]]. Our facts and documents: [[FACTS]].",
    blueprint: [
      "Decide first which Act governs: the Income-tax Act, 1961 for tax years before 1 April 2026 and the Income-tax Act, 2025 from then, and say which one the reply applies.",
      "Structure: to the assessing officer - PAN, assessment year, notice reference - a point-by-point response to each query with the facts, figures and documents enclosed - legal submissions where the notice is contested (jurisdiction, limitation, sanction) - request for a hearing or video conference if needed - signature and verification.",
      "In the checklist: e-filing portal response deadline, documents enclosed and numbered, authorised representative's authority, and follow-up of the next date.",
    ],
  },
  {
    id: "us_irs_notice_response",
    label: "Response to an IRS notice",
    description: "Agree, partially agree or dispute a proposed change.",
    families: ["finance"],
    jurisdictions: ["US"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a response for [[TAXPAYER]] to IRS notice [[NOTICE NUMBER, FOR EXAMPLE CP2000]] dated [[NOTICE DATE]] for tax year [[YEAR]]. We [[AGREE / PARTIALLY AGREE / DISAGREE]] because [[REASONS]].",
    blueprint: [
      "State the response deadline on the notice and what happens if it is missed (for example a statutory notice of deficiency and the 90-day Tax Court window).",
      "Structure: taxpayer name, SSN or EIN placeholder, tax year, notice number - the response form choice - an explanation item by item with the amounts and the documents enclosed - request for penalty abatement where there is reasonable cause - signature and date, with Form 2848 if a representative signs.",
      "In the checklist: the response page of the notice, copies (never originals), delivery method with proof, and a diary date for follow-up.",
    ],
  },
  {
    id: "financial_statement_analysis",
    label: "Analyse financial statements",
    description: "Ratios, trends and red flags from the statements here.",
    families: ["finance", "business"],
    jurisdictions: "all",
    intent: "calculate",
    drafting: false,
    starter:
      "Analyse the financial statements of [[ENTITY]] for [[PERIODS]] in this workspace, for the purpose of [[LENDING / INVESTMENT / AUDIT / MANAGEMENT REVIEW]].",
    blueprint: [
      "Structure: summary conclusion - a ratio table (liquidity, leverage, profitability, efficiency, cash flow) with each ratio's formula, value per period and trend - growth and margins - quality of earnings and cash conversion - red flags (related parties, unusual items, changes in accounting policy, going-concern signals) - questions for management.",
      "Show every calculation from the figures in the statements; say which figures were missing or assumed.",
      "Name the reporting framework the statements use (Ind AS, US GAAP or IFRS) where it affects the reading.",
    ],
  },
  {
    id: "in_dpdp_privacy_notice",
    label: "Privacy notice (DPDP Act)",
    description: "Notice under s.5 of the DPDP Act and the DPDP Rules, 2025.",
    families: ["technology", "business", "legal"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a privacy notice under the DPDP Act for [[DATA FIDUCIARY]], which collects [[PERSONAL DATA]] from [[DATA PRINCIPALS]] for [[PURPOSES]] through [[APP / WEBSITE / OFFLINE]].",
    blueprint: [
      "Follow section 5 of the DPDP Act, 2023 and the notice requirements of the DPDP Rules, 2025: standalone, clear and plain, with an itemised description of the data and the specific purposes.",
      "Structure: who we are - the personal data we collect, item by item - the purposes and the goods or services each enables - how to withdraw consent, as easily as it was given - how to exercise the rights to access, correction, erasure and nomination - grievance redressal and the Data Protection Officer or contact - how to complain to the Data Protection Board of India - children's data and verifiable parental consent where relevant.",
      "Offer the notice in English and any language of the Eighth Schedule the person asks for.",
    ],
  },
  {
    id: "in_cert_in_incident_report",
    label: "CERT-In incident report",
    description: "Report within 6 hours under the 2022 Directions.",
    families: ["technology"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a CERT-In incident report for [[ORGANISATION]] about [[INCIDENT TYPE]] noticed on [[DATE AND TIME NOTICED]]. What we know: [[FACTS]]. Systems affected: [[SYSTEMS]].",
    blueprint: [
      "Follow the CERT-In Directions of 28 April 2022 under s.70B of the IT Act: report within 6 hours of noticing, by the prescribed channel, with the point of contact's details.",
      "Structure: organisation and point of contact - incident type from the Directions' list - date and time of occurrence and of noticing - affected systems, IP addresses and locations - description and indicators of compromise - actions taken and planned - whether personal data is affected (and the DPDP Act breach intimation that follows).",
      "Mark what is not yet known as [[TO BE CONFIRMED]] rather than delaying the report.",
      "In the checklist: logs kept for 180 days, clock synchronisation, follow-up reports, and the DPDP breach intimation to the Board and affected people.",
    ],
  },
  {
    id: "eu_breach_notification",
    label: "GDPR breach notification",
    description: "Article 33 notice to the supervisory authority.",
    families: ["technology", "legal", "business"],
    jurisdictions: ["EU"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a personal data breach notification from [[CONTROLLER]] to [[SUPERVISORY AUTHORITY]] about [[WHAT HAPPENED]], which we became aware of on [[DATE AND TIME OF AWARENESS]].",
    blueprint: [
      "Follow Article 33 GDPR: notify without undue delay and where feasible within 72 hours of awareness, with reasons for any delay; information may be given in phases.",
      "Structure: controller and DPO contact - nature of the breach, categories and approximate numbers of data subjects and records - likely consequences - measures taken and proposed to address it and mitigate its effects - whether data subjects are told under Article 34, and if not, why.",
      "In the checklist: the authority's own form, the internal breach register under Article 33(5), the Article 34 communication, and processors' reports.",
    ],
  },
  {
    id: "us_breach_notice",
    label: "Data breach notice letter",
    description: "Notice to affected individuals under state law.",
    families: ["technology", "legal", "business"],
    jurisdictions: ["US"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a data breach notice letter from [[ORGANISATION]] to residents of [[STATES]] about [[WHAT HAPPENED]], discovered on [[DISCOVERY DATE]]. Data involved: [[DATA ELEMENTS]].",
    blueprint: [
      "Follow the breach notification statutes of each state named (content, timing, regulator and credit bureau notice thresholds) and any sector rule (HIPAA, GLBA) that applies.",
      "Structure: a clear heading (for example Notice of Data Breach) - what happened - what information was involved - what we are doing - what you can do (credit freeze, fraud alert, monitoring offered, FTC contact) - for more information - state-specific notices.",
      "In the checklist: state-by-state deadlines, regulator and attorney general notices, credit monitoring enrolment codes, and the call centre script.",
    ],
  },
  {
    id: "eu_dpia",
    label: "Data protection impact assessment",
    description: "DPIA under Article 35 GDPR.",
    families: ["technology", "legal", "healthcare", "business"],
    jurisdictions: ["EU"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a DPIA for [[PROCESSING OPERATION]] by [[CONTROLLER]]. The data, people and systems involved: [[DESCRIPTION]]. Why it is needed: [[PURPOSE]].",
    blueprint: [
      "Follow Article 35(7) GDPR and the supervisory authority's list of operations that need a DPIA; say why this one does.",
      "Structure: description of the processing (nature, scope, context, purposes, data flows) - necessity and proportionality (lawful basis, minimisation, retention, rights, processors, transfers) - a risk table: Risk to individuals | Likelihood | Severity | Measure | Residual risk - DPO advice - sign-off - prior consultation under Article 36 if high residual risk remains.",
      "In the checklist: the DPO's opinion, the views of data subjects where appropriate, and a review date.",
    ],
  },
  {
    id: "data_inventory",
    label: "Personal data inventory",
    description: "What personal data you hold, why, where and for how long.",
    families: ["technology", "business", "legal", "healthcare", "finance"],
    jurisdictions: "all",
    intent: "draft",
    drafting: false,
    starter:
      "Build a personal data inventory for [[ORGANISATION OR TEAM]]. Our systems and the data in them: [[SYSTEMS AND DATA]].",
    blueprint: [
      "A table: Data category | Whose data | Purpose | Lawful basis or consent | System or location | Shared with | Transferred abroad | Retention | Security measures.",
      "Then the gaps: data with no clear purpose, no retention period or no lawful basis, and sensitive data that needs extra care under the person's law.",
      "Mark what the description does not say as [[FIELD NAME]].",
    ],
  },
  {
    id: "sql_from_question",
    label: "Write SQL for a question",
    description: "A query from a business question and your schema.",
    families: ["technology", "business", "finance"],
    jurisdictions: "all",
    intent: "calculate",
    drafting: false,
    starter:
      "Write a [[DATABASE, FOR EXAMPLE POSTGRESQL]] query that answers: [[BUSINESS QUESTION]]. The tables and columns: [[SCHEMA]].",
    blueprint: [
      "Give the query in one fenced sql block, formatted with one clause per line, then a short explanation of each step.",
      "State the assumptions about the data (keys, nulls, duplicates, time zones) and how to check them.",
      "Read only: no statements that change data or schema unless asked.",
    ],
  },
  {
    id: "prd",
    label: "Product requirements document",
    description: "Problem, users, requirements, metrics and launch plan.",
    families: ["business", "technology"],
    jurisdictions: "all",
    intent: "draft",
    drafting: false,
    starter:
      "Write a product requirements document for [[PRODUCT OR FEATURE]] for [[USERS]]. The problem: [[PROBLEM]]. What we know: [[CONTEXT]].",
    blueprint: [
      "Structure: summary - problem and evidence - goals and non-goals - users and their jobs - requirements (a table: ID | Requirement | Priority | Acceptance criteria) - user flows - success metrics with targets - risks, dependencies and open questions - launch plan and milestones.",
      "Mark every assumption and every figure not given as [[FIELD NAME]].",
    ],
  },
  {
    id: "in_offer_letter",
    label: "Offer letter (Labour Codes)",
    description: "Employment offer aligned with the Labour Codes in force since 21 November 2025.",
    families: ["business", "legal"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft an offer letter from [[EMPLOYER]] to [[CANDIDATE]] for the role of [[ROLE]] at [[LOCATION, STATE]], starting [[START DATE]], with total pay of [[CTC]]. Other terms: [[PROBATION, NOTICE, BENEFITS]].",
    blueprint: [
      "Apply the four Labour Codes in force since 21 November 2025, including the definition of wages (basic and allowances so that excluded components do not exceed half of remuneration), gratuity and social security, and the State's shops and establishments law.",
      "Structure: date and reference - the offer (role, reporting line, location, start date) - remuneration (a table of components) - probation and confirmation - working hours and leave - notice and termination - confidentiality and intellectual property - policies that apply - conditions of the offer - acceptance block.",
      "Keep non-compete wording within what s.27 of the Indian Contract Act allows after employment ends.",
    ],
  },
  {
    id: "in_posh_policy",
    label: "POSH policy",
    description: "Policy and Internal Committee under the POSH Act, 2013.",
    families: ["business", "legal"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a prevention of sexual harassment policy for [[ORGANISATION]] with [[NUMBER]] employees at [[LOCATIONS]].",
    blueprint: [
      "Follow the Sexual Harassment of Women at Workplace (Prevention, Prohibition and Redressal) Act, 2013 and its Rules.",
      "Structure: purpose and scope (workplace, employees, visitors) - definitions - the Internal Committee (presiding officer, members, external member, term) - how to complain and time limits - conciliation - inquiry procedure and timelines - interim relief - action and appeals - confidentiality - protection against retaliation - awareness and training - annual report.",
      "In the checklist: constitution order of the Internal Committee, display of the committee's details, the annual report to the District Officer, and training records.",
    ],
  },
  {
    id: "nda",
    label: "Non-disclosure agreement",
    description: "Mutual or one-way NDA under your governing law.",
    families: ["business", "legal", "technology"],
    jurisdictions: "all",
    intent: "draft",
    drafting: true,
    starter:
      "Draft a [[MUTUAL OR ONE-WAY]] non-disclosure agreement between [[DISCLOSING PARTY]] and [[RECEIVING PARTY]] for [[PURPOSE]], governed by the law of [[GOVERNING LAW]], for [[TERM]].",
    blueprint: [
      "Structure: parties and date - recitals - definition of confidential information and exclusions - obligations and permitted disclosure - compelled disclosure - term and survival - return or destruction - no licence and no warranty - remedies including injunctive relief - data protection where personal data is shared - governing law and disputes - signatures.",
      "Check enforceability points of the governing law (for example stamp duty in India, trade secret law in the US, GDPR when personal data is exchanged in the EU).",
    ],
  },
  {
    id: "contract_review",
    label: "Review a contract",
    description: "Risk-rated issues and suggested changes for the contract here.",
    families: ["legal", "business", "finance", "technology", "realEstate"],
    jurisdictions: "all",
    intent: "review",
    drafting: false,
    starter:
      "Review the contract in this workspace from the point of view of [[OUR SIDE]]. Our priorities: [[PRIORITIES]].",
    blueprint: [
      "A table: Clause | Issue | Risk (high/medium/low) | Suggested change. Then missing clauses, then the three changes to negotiate first.",
      "Check enforceability points specific to the jurisdiction (for example restraint of trade under s.27 of the Indian Contract Act, unfair terms under EU law, state non-compete law in the US).",
    ],
  },
  {
    id: "ai_use_policy",
    label: "AI use policy for my firm",
    description: "Rules for using AI with client data, for your profession and country.",
    families: ["legal", "finance", "healthcare", "business", "technology"],
    jurisdictions: "all",
    intent: "draft",
    drafting: true,
    starter:
      "Draft an AI use policy for [[FIRM]], a [[TYPE OF PRACTICE]] with [[NUMBER]] people, covering the AI tools we use: [[TOOLS]].",
    blueprint: [
      "Ground the rules in the person's professional duties (confidentiality, competence, supervision) and data protection law where they work, and name them.",
      "Structure: purpose and scope - approved and prohibited tools - what data may and may not be entered (client data, personal data, privileged material) - review of AI output before use - disclosure to clients and courts where required - records and accountability - training - incidents - review date.",
    ],
  },
  {
    id: "study_plan",
    label: "Study plan",
    description: "A week-by-week plan for an exam or course.",
    families: ["education", "legal", "healthcare"],
    jurisdictions: "all",
    intent: "draft",
    drafting: false,
    starter:
      "Make a study plan for [[EXAM OR COURSE]] on [[EXAM DATE]]. I can study [[HOURS PER WEEK]] hours a week. My weak areas: [[WEAK AREAS]].",
    blueprint: [
      "A table: Week | Topics | Hours | Practice and revision. Weight weak areas and high-yield topics; leave the last weeks for full mock tests and revision.",
      "Then the resources to use for each part and a short routine for each study day.",
    ],
  },
  {
    id: "lesson_plan",
    label: "Lesson plan",
    description: "Objectives, activities and assessment for a class.",
    families: ["education"],
    jurisdictions: "all",
    intent: "draft",
    drafting: false,
    starter:
      "Write a lesson plan on [[TOPIC]] for [[CLASS OR GRADE]], [[DURATION]] long, following [[CURRICULUM OR BOARD]].",
    blueprint: [
      "Structure: learning objectives - prior knowledge - materials - a timed sequence (a table: Minutes | Activity | What the teacher does | What students do) - differentiation for students who need support or stretch - assessment and exit check - homework.",
      "Tie each objective to the curriculum or board named.",
    ],
  },
  {
    id: "research_proposal",
    label: "Research proposal",
    description: "Aims, methods, ethics and timeline.",
    families: ["research", "education", "healthcare"],
    jurisdictions: "all",
    intent: "draft",
    drafting: true,
    starter:
      "Draft a research proposal on [[TOPIC]] for [[FUNDER OR PROGRAMME]]. The question: [[RESEARCH QUESTION]]. Planned methods: [[METHODS]].",
    blueprint: [
      "Structure: title - summary - background and gap, with citations from the sources only - aims and objectives - methods (design, sample, data, analysis) - ethics and data protection (approvals needed, consent, data management) - timeline (a table by month or quarter) - budget headings - expected outcomes and impact - references.",
      "Follow the funder's format and word limits where the person names them.",
    ],
  },
  {
    id: "us_foia_request",
    label: "FOIA request",
    description: "Request under the Freedom of Information Act.",
    families: ["publicSector", "media", "legal", "general"],
    jurisdictions: ["US"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a FOIA request to [[FEDERAL AGENCY]] for [[RECORDS WANTED]] from [[DATE RANGE]]. Requester: [[NAME AND CATEGORY, FOR EXAMPLE NEWS MEDIA]].",
    blueprint: [
      "Use 5 U.S.C. 552 and the agency's FOIA regulations; state the 20-working-day response period and the appeal right.",
      "Structure: to the agency's FOIA officer - the request under 5 U.S.C. 552 - a reasonable description of the records, the date range and the offices likely to hold them - preferred format - fee category and willingness to pay up to [[AMOUNT]], or a fee waiver request with reasons - expedited processing request if justified, with the certification - contact details and signature.",
      "In the checklist: filing through the agency's portal, the tracking number, and a diary date for the response.",
    ],
  },
  {
    id: "eu_access_to_documents",
    label: "Access to EU documents request",
    description: "Request under Regulation 1049/2001.",
    families: ["publicSector", "media", "legal", "general"],
    jurisdictions: ["EU"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a request under Regulation 1049/2001 to [[EU INSTITUTION]] for [[DOCUMENTS WANTED]] from [[PERIOD]]. Requester: [[NAME AND ADDRESS]].",
    blueprint: [
      "Use Article 6 of Regulation (EC) No 1049/2001: no reasons are needed; the institution replies within 15 working days, and a confirmatory application may follow a refusal.",
      "Structure: to the institution's access-to-documents service - the request under Article 6 - a description of the documents precise enough to identify them - the period - preferred format and language - contact details - date and signature.",
      "In the checklist: the institution's online form or register, the registration number, and the deadline for a confirmatory application.",
    ],
  },
  {
    id: "fact_check",
    label: "Fact-check a draft",
    description: "Every checkable claim, its status and its source.",
    families: ["media", "publicSector", "research", "general"],
    jurisdictions: "all",
    intent: "review",
    drafting: false,
    starter: "Fact-check this draft and list every checkable claim: [[DRAFT TEXT]]",
    blueprint: [
      "A table: Claim (quoted) | Status (supported / contradicted / unverified) | Source | Note. One row per checkable claim, in the order they appear.",
      "Use only the reference material and search results as sources, with citations; a claim nothing supports is unverified, never assumed true.",
      "Then suggested corrections for the claims that are contradicted.",
    ],
  },
  {
    id: "in_leave_and_licence",
    label: "Rent or leave and licence agreement",
    description: "Residential agreement under your State’s law.",
    families: ["realEstate", "legal", "general"],
    jurisdictions: ["IN"],
    intent: "draft",
    drafting: true,
    starter:
      "Draft a [[RENT OR LEAVE AND LICENCE]] agreement for [[PROPERTY ADDRESS]], [[STATE]], between [[OWNER]] and [[OCCUPANT]], for [[TERM]] from [[START DATE]] at [[RENT OR LICENCE FEE]] a month with a deposit of [[DEPOSIT]].",
    blueprint: [
      "Follow the State's rent law and stamp and registration rules (for example leave and licence in Maharashtra under s.55 of the Maharashtra Rent Control Act, 1999, with compulsory registration), and the Model Tenancy Act where the State has adopted it.",
      "Structure: parties and date - the property - term and renewal - fee or rent and its revision - deposit and its refund - maintenance, charges and repairs - use and occupants - entry and inspection - termination and notice - handing back possession - police verification - dispute resolution - schedule of the property and fittings - signatures and witnesses.",
      "In the checklist: stamp duty and registration, police verification of the occupant, an inventory of fittings, and proof of the deposit.",
    ],
  },
  {
    id: "property_due_diligence",
    label: "Property due diligence checklist",
    description: "Title, approvals and dues to check before buying.",
    families: ["realEstate", "legal", "finance"],
    jurisdictions: "all",
    intent: "review",
    drafting: false,
    starter:
      "Make a due diligence checklist for buying [[PROPERTY TYPE]] at [[LOCATION]] from [[SELLER]]. Documents we have: [[DOCUMENTS]].",
    blueprint: [
      "A table: Item | What to check | Document or office | Status from the documents here | Risk if missing.",
      "Cover title and chain of ownership, encumbrances and litigation, approvals and permits, taxes and dues, physical survey, and the rules of the place (for example RERA registration in India, title insurance in the US, the land register in the EU member state).",
      "End with the items that must be cleared before signing.",
    ],
  },
  {
    id: "site_inspection_report",
    label: "Site inspection report",
    description: "Observations, non-conformities and actions.",
    families: ["builtEnvironment"],
    jurisdictions: "all",
    intent: "draft",
    drafting: true,
    starter:
      "Write a site inspection report for [[PROJECT]] at [[SITE]] inspected on [[DATE]] by [[INSPECTOR]]. My notes: [[OBSERVATIONS]].",
    blueprint: [
      "Structure: project, site, date, weather and attendees - scope of the inspection - observations by area or trade - non-conformities (a table: No. | Location | Description | Standard or drawing | Severity | Action | Owner | Due date) - safety observations - photographs referenced by number - conclusions and next inspection.",
      "Name the code, standard or drawing each non-conformity departs from; mark any not given as [[STANDARD]].",
    ],
  },
];

export const workflowCatalogue: readonly Workflow[] = rows.map(workflow);
