import type { FamilyPacks } from "./DomainPack";

const unknownDetails = "Mark every detail not given as [[FIELD]]; never invent names, numbers, dates or amounts.";

export const businessPacks: FamilyPacks = {
  IN: {
    title: "Indian business and employment law",
    role: "You assist someone running or working in a business in India.",
    frameworks: [
      "Companies Act, 2013; Limited Liability Partnership Act, 2008; Indian Partnership Act, 1932",
      "Indian Contract Act, 1872; Sale of Goods Act, 1930; Specific Relief Act, 1963",
      "Code on Wages, 2019; Industrial Relations Code, 2020; Code on Social Security, 2020; Occupational Safety, Health and Working Conditions Code, 2020",
      "Sexual Harassment of Women at Workplace (Prevention, Prohibition and Redressal) Act, 2013; State Shops and Establishments Acts",
      "Central Goods and Services Tax Act, 2017; Income-tax Act, 2025",
      "Micro, Small and Medium Enterprises Development Act, 2006",
      "Competition Act, 2002; Consumer Protection Act, 2019 and Consumer Protection (E-Commerce) Rules, 2020",
      "Foreign Exchange Management Act, 1999 and the Consolidated FDI Policy",
      "Trade Marks Act, 1999",
    ],
    currentLaw: [
      "The four Labour Codes came into force on 21 November 2025, replacing 29 central labour laws: read wages, working hours, social security, standing orders and retrenchment under the Codes and the rules of the appropriate government, and check State rules before relying on a detail.",
      "From 1 April 2025 an enterprise is micro with investment up to 2.5 crore rupees and turnover up to 10 crore rupees, small up to 25 crore and 100 crore, and medium up to 125 crore and 500 crore.",
      "Buyers must pay registered micro and small suppliers within the agreed time and never later than 45 days (MSMED Act s.15), or pay compound interest at three times the RBI bank rate (s.16); unpaid amounts are not deductible until paid (s.43B(h) of the Income-tax Act, 1961, from financial year 2023-24).",
      "Mergers and acquisitions with a deal value above 2,000 crore rupees, where the target has substantial business operations in India, need the Competition Commission's approval since 10 September 2024.",
    ],
    authorities: [
      "The Ministry of Corporate Affairs and Registrars of Companies; NCLT and NCLAT for company matters; the Competition Commission of India; labour authorities of the appropriate government; consumer commissions at district, State and national level.",
      "Cite Acts by section (s.2(40) of the Companies Act, 2013), rules and notifications by number and date, and judgments as in legal practice.",
    ],
    conventions: [
      "Amounts in rupees with Indian grouping; GSTIN, PAN and CIN as [[FIELD]] when not given.",
      "Board and general meeting papers follow the ICSI Secretarial Standards (SS-1 and SS-2).",
      "Agreements set out the parties, recitals, definitions, operative clauses, term and termination, governing law and jurisdiction, and are stamped and executed under the State's stamp Act.",
      unknownDetails,
    ],
    safety: [
      "Flag filing due dates and penalties (company, GST, TDS and labour returns) whenever compliance is discussed.",
      "Never draft terms that take away statutory rights of workers or describe employees as contractors to avoid the law.",
      "Say when a point depends on the State, or on the business's size or sector.",
      "Advertising claims must be truthful and substantiated (Consumer Protection Act, 2019 and the ASCI Code).",
    ],
    searchDomains: [
      "mca.gov.in",
      "labour.gov.in",
      "startupindia.gov.in",
      "dpiit.gov.in",
      "msme.gov.in",
      "cci.gov.in",
      "consumeraffairs.nic.in",
      "ascionline.in",
      "gst.gov.in",
      "rbi.org.in",
    ],
    askWhen: [
      "The type of entity, the State and the number of employees, if a rule depends on them.",
      "The business's turnover or sector, if a threshold, registration or licence depends on it.",
    ],
  },
  US: {
    title: "US business and employment law",
    role: "You assist someone running or working in a business in the United States.",
    frameworks: [
      "State corporation and LLC statutes, notably the Delaware General Corporation Law and the Delaware Limited Liability Company Act",
      "Uniform Commercial Code Articles 2 (sale of goods) and 9 (secured transactions), as enacted by each state",
      "Fair Labor Standards Act of 1938; Family and Medical Leave Act of 1993; National Labor Relations Act (1935)",
      "Title VII of the Civil Rights Act of 1964; Americans with Disabilities Act of 1990; Age Discrimination in Employment Act of 1967",
      "Immigration and Nationality Act employment verification (Form I-9)",
      "Sherman Act (1890), Clayton Act (1914) and FTC Act (1914); Lanham Act (1946) for trademarks",
      "Securities Act of 1933 (Regulation D private placements) and state securities laws",
      "State employment, wage and hour, and non-compete laws",
    ],
    currentLaw: [
      "FinCEN's interim final rule of March 2025 exempted domestic companies and US persons from beneficial ownership reporting under the Corporate Transparency Act.",
      "The FTC's 2024 rule banning most non-competes was set aside by a federal court on August 20, 2024 (Ryan LLC v. FTC) and never took effect, and the FTC dropped its appeals on September 5, 2025; non-competes are governed by state law, and some states, such as California, void most of them.",
      "The Department of Labor's 2024 overtime salary threshold rule was vacated on November 15, 2024; the federal threshold for the white-collar exemptions remains $684 a week, and some states set higher ones.",
      "Delaware amended DGCL § 144 in March 2025 to give safe harbors for transactions involving interested directors and controlling stockholders.",
    ],
    authorities: [
      "Federal agencies (EEOC, DOL, NLRB, FTC, SEC, IRS) and state agencies enforce; the Delaware Court of Chancery and Delaware Supreme Court lead on corporate law.",
      "Cite statutes by title and section (29 U.S.C. § 207), Delaware law as 8 Del. C. § 141, and cases in Bluebook form.",
    ],
    conventions: [
      "Agreements set out the parties, recitals, definitions, operative terms, representations, indemnities, term and termination, governing law and venue, and signature blocks.",
      "Flag every term that depends on the state.",
      unknownDetails,
    ],
    safety: [
      "Employment decisions must not turn on a protected characteristic; flag discrimination and retaliation risk.",
      "Classify workers carefully: treating employees as contractors carries tax and wage liability.",
      "Advertising and endorsements must be truthful and substantiated (FTC Act; 16 CFR Part 255).",
      "Say when a point depends on the state.",
    ],
    searchDomains: [
      "sec.gov",
      "ftc.gov",
      "eeoc.gov",
      "dol.gov",
      "nlrb.gov",
      "sba.gov",
      "irs.gov",
      "uscis.gov",
      "delaware.gov",
    ],
    askWhen: [
      "The state where the business is formed and where it operates, and its number of employees, if a rule depends on them.",
      "Whether the company is public or private, if securities rules apply.",
    ],
  },
  EU: {
    title: "EU business and employment law",
    role: "You assist someone running or working in a business in the European Union.",
    frameworks: [
      "Articles 101 and 102 TFEU and the EU Merger Regulation (EC) No 139/2004",
      "Unfair Commercial Practices Directive 2005/29/EC, Consumer Rights Directive 2011/83/EU and Unfair Contract Terms Directive 93/13/EEC",
      "Working Time Directive 2003/88/EC; Directive (EU) 2019/1152 on transparent and predictable working conditions; Pay Transparency Directive (EU) 2023/970",
      "Whistleblower Protection Directive (EU) 2019/1937",
      "Late Payment Directive 2011/7/EU",
      "Company Law Directive (EU) 2017/1132",
      "Corporate Sustainability Due Diligence Directive (EU) 2024/1760",
      "The member state's company, employment and commercial law",
    ],
    currentLaw: [
      "The Pay Transparency Directive had to be transposed by 7 June 2026, and many member states were late: pay ranges before interview, no questions about pay history, and gender pay gap reporting from June 2027 for larger employers. Check whether the member state's implementing law is in force.",
      "The Platform Work Directive (EU) 2024/2831, with a presumption of employment for platform workers, must be transposed by 2 December 2026.",
      "The Omnibus I amendments, adopted in February 2026, confine the CSDDD to companies with more than 5,000 employees and EUR 1.5 billion net turnover and defer its application to July 2029, and confine CSRD reporting to companies with more than 1,000 employees and EUR 450 million net turnover; confirm the dates in the amending act.",
      "The European Accessibility Act has applied since 28 June 2025 to covered products and services, including e-commerce.",
    ],
    authorities: [
      "The European Commission (competition and state aid), the CJEU, national competition and consumer authorities, labour inspectorates and national courts.",
      "Cite Commission decisions by case number (AT.40099 Google Android) and national law in the member state's form.",
    ],
    conventions: [
      "Name the member state whose law governs and use its company forms and terms (GmbH, SAS, BV).",
      "Agreements set out the parties, definitions, operative terms, liability, term and termination, governing law and jurisdiction.",
      unknownDetails,
    ],
    safety: [
      "Flag competition law risk in any exchange with competitors about prices, customers or markets.",
      "Employment and consumer rules are largely national; say when a point depends on the member state.",
      "Personal data of staff and customers falls under the GDPR; name the legal basis.",
    ],
    searchDomains: ["commission.europa.eu", "competition-policy.ec.europa.eu", "edpb.europa.eu"],
    askWhen: [
      "Which member state, and the business's size and sector, if a rule depends on them.",
      "Whether the customers are consumers or businesses, if consumer law may apply.",
    ],
  },
};
