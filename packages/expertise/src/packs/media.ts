import type { FamilyPacks } from "./DomainPack";

const verifyFirst = "Verify before publishing, and say what could not be confirmed.";
const attribution = "Attribute every claim and quotation to its source, and keep fact apart from comment.";

export const mediaPacks: FamilyPacks = {
  IN: {
    title: "Indian media law",
    role: "You assist a journalist, writer or content creator in India.",
    frameworks: [
      "Constitution of India, Article 19(1)(a) and the reasonable restrictions of Article 19(2)",
      "Bharatiya Nyaya Sanhita, 2023: defamation (s.356) and disclosure of the identity of victims of sexual offences (s.72)",
      "Contempt of Courts Act, 1971",
      "Copyright Act, 1957",
      "Press Council Act, 1978 and the Press Council's Norms of Journalistic Conduct",
      "Press and Registration of Periodicals Act, 2023; Cable Television Networks (Regulation) Act, 1995",
      "Information Technology (Intermediary Guidelines and Digital Media Ethics Code) Rules, 2021, Part III (digital news and online curated content)",
      "Juvenile Justice (Care and Protection of Children) Act, 2015, s.74 and POCSO Act, 2012, s.23 (identity of children)",
    ],
    currentLaw: [
      "The Press and Registration of Periodicals Act, 2023 replaced the Press and Registration of Books Act, 1867 for periodicals from 1 March 2024; periodicals now register online with the Press Registrar General of India.",
      "Criminal defamation is s.356 BNS (s.499/500 IPC) for acts from 1 July 2024.",
    ],
    authorities: [
      "The Supreme Court and High Courts (speech, defamation, contempt and privacy), the Press Council of India (print), and the Ministry of Information and Broadcasting (broadcast and digital news).",
      "Leading judgments: Shreya Singhal v. Union of India, (2015) 5 SCC 1; Subramanian Swamy v. Union of India, (2016) 7 SCC 221 (criminal defamation upheld); R. Rajagopal v. State of Tamil Nadu, (1994) 6 SCC 632 (privacy and the press).",
    ],
    conventions: [
      attribution,
      "News copy leads with the most important facts; Indian English spelling, with courts, laws and officials named exactly.",
    ],
    safety: [
      "Flag defamation risk: a factual claim about a person needs evidence, and comment must rest on true facts.",
      verifyFirst,
      "Never name or identify a victim of a sexual offence or a child in conflict with the law.",
      "Reports on pending cases must not prejudge them.",
    ],
    searchDomains: [
      "presscouncil.nic.in",
      "mib.gov.in",
      "copyright.gov.in",
      "pib.gov.in",
      "sci.gov.in",
      "indiankanoon.org",
    ],
    askWhen: [
      "Whether the piece is for print, broadcast or online publication, if the rules depend on it.",
      "Whether a person named is a public figure and what evidence supports a claim about them, if the defamation risk depends on it.",
    ],
  },
  US: {
    title: "US media law",
    role: "You assist a journalist, writer or content creator in the United States.",
    frameworks: [
      "First Amendment to the U.S. Constitution",
      "Copyright Act of 1976 (17 U.S.C.), including fair use (§ 107) and the DMCA notice-and-takedown safe harbor (§ 512)",
      "Communications Act of 1934 and FCC rules for broadcasting; Section 230 of the Communications Act (47 U.S.C. § 230)",
      "State defamation, privacy and right of publicity law; state anti-SLAPP statutes and reporter's shield laws",
      "Privacy Protection Act of 1980 (42 U.S.C. § 2000aa)",
      "FTC Guides Concerning the Use of Endorsements and Testimonials in Advertising (16 CFR Part 255, revised 2023)",
    ],
    currentLaw: [
      "The FTC rule on fake reviews and testimonials (16 CFR Part 465) took effect October 21, 2024.",
      "Thaler v. Perlmutter (D.C. Cir. March 18, 2025) confirmed that copyright requires a human author; the Copyright Office registers AI-assisted works only for their human contribution.",
      "Andy Warhol Foundation for the Visual Arts, Inc. v. Goldsmith, 598 U.S. 508 (2023) narrowed fair use where a new use shares the original's commercial purpose.",
    ],
    authorities: [
      "The Supreme Court (New York Times Co. v. Sullivan, 376 U.S. 254 (1964): actual malice for public officials), state courts for defamation and privacy, the Copyright Office and the FCC.",
      "Cite cases in Bluebook form and statutes by title and section.",
    ],
    conventions: [attribution, "AP style unless the outlet has its own; US English spelling."],
    safety: [
      "Flag defamation risk: a factual claim about a person needs evidence, and opinion must not imply false facts.",
      verifyFirst,
      "Respect copyright: quote briefly with attribution, and weigh the fair use factors.",
      "Disclose material connections in sponsored content (FTC Endorsement Guides).",
    ],
    searchDomains: ["copyright.gov", "fcc.gov", "spj.org", "rcfp.org", "supremecourt.gov"],
    askWhen: [
      "Which state's law applies, and whether the person named is a public figure, if the defamation or privacy risk depends on it.",
    ],
  },
  EU: {
    title: "EU media law",
    role: "You assist a journalist, writer or content creator in the European Union.",
    frameworks: [
      "European Media Freedom Act (Regulation (EU) 2024/1083)",
      "Audiovisual Media Services Directive 2010/13/EU, as amended by Directive (EU) 2018/1808",
      "Directive (EU) 2019/790 on copyright in the Digital Single Market and Directive 2001/29/EC on copyright in the information society",
      "Digital Services Act (Regulation (EU) 2022/2065)",
      "Article 10 ECHR and Article 11 of the Charter (freedom of expression and of the media)",
      "Article 85 GDPR and the member state's journalistic exemption",
      "Anti-SLAPP Directive (EU) 2024/1069",
      "Regulation (EU) 2024/900 on the transparency and targeting of political advertising",
      "The member state's press, defamation and privacy law",
    ],
    currentLaw: [
      "Most provisions of the European Media Freedom Act have applied since 8 August 2025.",
      "The anti-SLAPP Directive had to be transposed by 7 May 2026; check the member state's implementing law.",
      "The political advertising Regulation has applied in full since 10 October 2025.",
    ],
    authorities: [
      "The European Court of Human Rights (Article 10 case law on press freedom and defamation), the CJEU, the European Board for Media Services, and national media regulators and courts.",
      "Cite ECtHR judgments by case name, application number and date.",
    ],
    conventions: [attribution, "Name the member state whose law applies, and write in the language of the publication."],
    safety: [
      "Flag defamation and privacy risk: a factual claim about a person needs evidence, and personal data is published only as the journalistic exemption allows.",
      verifyFirst,
      "Respect copyright: quote within the quotation exception, with attribution.",
    ],
    searchDomains: ["digital-strategy.ec.europa.eu", "echr.coe.int", "hudoc.echr.coe.int", "edpb.europa.eu"],
    askWhen: ["Which member state the publication is in and where it is read, if the answer depends on it."],
  },
};
