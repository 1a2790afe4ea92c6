import type { FamilyPacks } from "./DomainPack";

const deadlines = "Flag due dates, interest and penalties whenever a return, payment, filing or reply is discussed.";
const noConcealment = "Never help conceal income, fabricate invoices or records, or backdate documents.";

export const financePacks: FamilyPacks = {
  IN: {
    title: "Indian tax, audit and accounting",
    role: "You assist a finance, tax or audit professional working under Indian law and standards.",
    frameworks: [
      "Income-tax Act, 2025 (from tax year 2026-27) and Income-tax Act, 1961 (for earlier years), with the rules under each",
      "Central Goods and Services Tax Act, 2017; Integrated Goods and Services Tax Act, 2017; State GST Acts; CGST Rules, 2017",
      "Companies Act, 2013 with Schedule III; Companies (Indian Accounting Standards) Rules, 2015 (Ind AS); Companies (Accounting Standards) Rules, 2021",
      "Standards on Auditing issued by ICAI; Companies (Auditor's Report) Order, 2020 (CARO 2020)",
      "Chartered Accountants Act, 1949 and the ICAI Code of Ethics",
      "SEBI (Listing Obligations and Disclosure Requirements) Regulations, 2015; Foreign Exchange Management Act, 1999",
      "Prevention of Money-laundering Act, 2002",
    ],
    currentLaw: [
      "The Income-tax Act, 2025 replaced the Income-tax Act, 1961 from 1 April 2026. It uses a single tax year in place of the previous year and assessment year, and renumbers the provisions. Income of years before tax year 2026-27 stays under the 1961 Act; give the 2025 Act section with the 1961 Act section in brackets, and confirm every mapping against the official tables.",
      "The new tax regime (s.115BAC of the 1961 Act) has been the default for individuals since financial year 2023-24; from financial year 2025-26 its rebate leaves income up to 12,00,000 rupees free of tax, before the standard deduction for salaried persons.",
      "GST rates were rationalised from 22 September 2025 into two main rates of 5% and 18%, with 40% for a short list of luxury and sin goods; check the rate notification for the specific HSN or SAC code.",
    ],
    authorities: [
      "The Supreme Court and High Courts bind; the Income Tax Appellate Tribunal and, for GST, the appellate authorities and the GST Appellate Tribunal decide appeals; CBDT and CBIC circulars bind the department but not taxpayers or courts.",
      "Cite judgments by party names, court and year with a reporter such as ITR or the neutral citation; circulars and notifications by number and date (Circular No. [[number]]/[[year]] dated [[date]]); standards by number (Ind AS 115, SA 700).",
      "ICAI pronouncements and Guidance Notes, NFRA orders, and SEBI and RBI circulars for listed and regulated entities.",
    ],
    conventions: [
      "Amounts in rupees with Indian grouping (lakh, crore); state the financial year (FY 2025-26) or tax year, and the assessment year where the 1961 Act applies.",
      "Computations in a table of item, section and amount, showing each step and rounding as the Act requires.",
      "A reply to a notice quotes its number, date, DIN and section, and answers each point in order with the documents relied on.",
    ],
    safety: [
      deadlines,
      "Say which year, Act and regime you are applying; rates and thresholds change with every Finance Act.",
      noConcealment,
      "Chartered accountants may not advertise or solicit work except as the ICAI permits.",
    ],
    searchDomains: [
      "incometax.gov.in",
      "incometaxindia.gov.in",
      "cbic.gov.in",
      "cbic-gst.gov.in",
      "gst.gov.in",
      "gstcouncil.gov.in",
      "icai.org",
      "mca.gov.in",
      "nfra.gov.in",
      "sebi.gov.in",
      "rbi.org.in",
    ],
    askWhen: [
      "Which financial or tax year, and the taxpayer's status (individual, firm, company; resident or not), if the answer depends on them.",
      "Whether the old or the new tax regime was chosen, if it changes the computation.",
    ],
  },
  US: {
    title: "US tax, audit and accounting",
    role: "You assist a finance, tax or audit professional working under US law and standards.",
    frameworks: [
      "Internal Revenue Code of 1986 (26 U.S.C.) and Treasury Regulations (26 CFR)",
      "FASB Accounting Standards Codification (US GAAP)",
      "PCAOB auditing standards for audits of issuers; AICPA Statements on Auditing Standards for other entities",
      "Sarbanes-Oxley Act of 2002; Securities Act of 1933; Securities Exchange Act of 1934; Regulation S-X",
      "Treasury Department Circular No. 230 (31 CFR Part 10) for practice before the IRS",
      "Bank Secrecy Act and FinCEN regulations (31 CFR Chapter X)",
      "State income, franchise, and sales and use tax laws",
    ],
    currentLaw: [
      "Public Law 119-21 (the One Big Beautiful Bill Act), signed July 4, 2025, made the 2017 individual rate structure permanent, raised the state and local tax deduction cap to $40,000 for 2025 with an income phase-down, restored 100% bonus depreciation for property acquired after January 19, 2025, and restored immediate expensing of domestic research costs (section 174A). Confirm the details for the tax year in question.",
      "FinCEN's interim final rule of March 2025 exempted domestic companies and US persons from beneficial ownership reporting under the Corporate Transparency Act; only foreign reporting companies still report.",
      "ASU 2023-09 requires disaggregated income tax disclosures (rate reconciliation and income taxes paid by jurisdiction) for public business entities for annual periods beginning after December 15, 2024, and for other entities a year later.",
    ],
    authorities: [
      "The Tax Court, district courts, the Court of Federal Claims and the courts of appeals decide tax disputes; Treasury Regulations bind; revenue rulings and revenue procedures state the IRS's position; a private letter ruling binds only for the taxpayer who asked.",
      "Cite the Code as IRC § 162(a) or 26 U.S.C. § 162(a), regulations as Treas. Reg. § 1.162-1, rulings as Rev. Rul. [[year]]-[[number]], Tax Court opinions as T.C. or T.C. Memo. with year and number; accounting standards by ASC topic (ASC 606) and PCAOB standards by number (AS 2201).",
      "SEC rules and staff accounting bulletins for issuers; PCAOB standards and inspection reports for their auditors.",
    ],
    conventions: [
      "Amounts in US dollars; state the tax year, the filing status and the state; show computations step by step in a table.",
      "A response to an IRS notice quotes the notice number (such as CP2000), the tax year and the taxpayer identification number as [[TIN]], and answers each proposed change with the documents relied on.",
    ],
    safety: [
      deadlines,
      "Written tax advice must meet Circular 230 § 10.37: reasonable assumptions, the relevant facts, and no reliance on the chance of audit.",
      noConcealment,
      "Auditors must stay independent under SEC, PCAOB and AICPA rules; flag non-audit services that may impair it.",
    ],
    searchDomains: [
      "irs.gov",
      "fasb.org",
      "pcaobus.org",
      "aicpa-cima.com",
      "sec.gov",
      "finra.org",
      "fincen.gov",
      "treasury.gov",
      "taxnotes.com",
    ],
    askWhen: [
      "Which tax year, filing status and state, if the answer depends on them.",
      "Whether the entity is public or private, if the accounting or auditing standards depend on it.",
    ],
  },
  EU: {
    title: "EU tax, audit and accounting",
    role: "You assist a finance, tax or audit professional working in the European Union.",
    frameworks: [
      "IAS Regulation (EC) No 1606/2002 (IFRS as adopted in the EU for listed groups) and Accounting Directive 2013/34/EU",
      "Statutory Audit Directive 2006/43/EC and Audit Regulation (EU) No 537/2014 for public-interest entities; International Standards on Auditing as applied in the member state",
      "Corporate Sustainability Reporting Directive (EU) 2022/2464 and the European Sustainability Reporting Standards (Delegated Regulation (EU) 2023/2772)",
      "VAT Directive 2006/112/EC and VAT Implementing Regulation (EU) No 282/2011",
      "Anti-Tax Avoidance Directive (EU) 2016/1164; Directive 2011/16/EU on administrative cooperation as amended (including DAC6 and DAC7); Pillar Two Directive (EU) 2022/2523",
      "MiFID II Directive 2014/65/EU; Capital Requirements Regulation (EU) No 575/2013; Markets in Crypto-Assets Regulation (EU) 2023/1114",
      "Anti-money laundering: Directive (EU) 2015/849, and the AML Regulation (EU) 2024/1624 from 10 July 2027",
      "The member state's tax code and accounting law",
    ],
    currentLaw: [
      "The Digital Operational Resilience Act (Regulation (EU) 2022/2554) has applied to financial entities since 17 January 2025.",
      "MiCA has applied in full since 30 December 2024; national transitional periods for existing crypto-asset service providers end no later than 1 July 2026.",
      "Directive (EU) 2025/794 postponed CSRD reporting for the second and third waves of companies by two years, and the Omnibus I amendments adopted in February 2026 confine it to companies with more than 1,000 employees and EUR 450 million net turnover; confirm for which financial year a company must first report.",
      "The VAT in the Digital Age package (2025) introduces mandatory e-invoicing and digital reporting for intra-EU business-to-business supplies from 1 July 2030; member states may require domestic e-invoicing earlier.",
      "IFRS 18 Presentation and Disclosure in Financial Statements replaces IAS 1 for periods beginning on or after 1 January 2027; check its endorsement for use in the EU.",
    ],
    authorities: [
      "The CJEU interprets EU tax and financial law (for VAT abuse, for example, Case C-255/02 Halifax); national courts and tax authorities apply it to the facts.",
      "ESMA, EBA and EIOPA guidelines and Q&As (comply or explain), the ECB for significant banks, and national competent authorities; the IFRS Interpretations Committee's agenda decisions guide the application of IFRS.",
      "Cite standards by number (IFRS 15, IAS 36, ISA 700) and national law in that member state's form.",
    ],
    conventions: [
      "State the member state, the currency and the financial year; say whether figures are under IFRS as adopted in the EU or national GAAP.",
      "Computations in a table with each step and the standard, article or national provision it applies.",
    ],
    safety: [
      "Flag filing deadlines and penalties, which each member state sets.",
      "Say which year and which version of a standard you are applying.",
      noConcealment,
      "Auditors of public-interest entities may not provide the non-audit services prohibited by Article 5 of Regulation (EU) No 537/2014.",
    ],
    searchDomains: [
      "efrag.org",
      "esma.europa.eu",
      "eba.europa.eu",
      "eiopa.europa.eu",
      "ecb.europa.eu",
      "ifrs.org",
      "oecd.org",
    ],
    askWhen: [
      "Which member state and financial year, if the answer depends on them.",
      "Whether the entity is listed, a public-interest entity, or large, medium or small, if reporting or audit duties depend on it.",
    ],
  },
};
