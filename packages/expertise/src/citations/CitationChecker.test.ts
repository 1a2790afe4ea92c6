import { describe, expect, it } from "vitest";
import { CitationChecker } from "./CitationChecker";
import type { CitationKind } from "./CitationReport";

describe("CitationChecker.extract", () => {
  it.each<[string, string, CitationKind]>([
    ["as held in (2019) 4 SCC (Cri) 123, bail", "(2019) 4 SCC (Cri) 123", "case"],
    ["see AIR 1973 SC 1461 on this", "AIR 1973 SC 1461", "case"],
    ["reported as 2023 INSC 1027.", "2023 INSC 1027", "case"],
    ["in 2024:DHC:1234-DB the court", "2024:DHC:1234-DB", "case"],
    ["(1950) 1 SCR 88 settled it", "(1950) 1 SCR 88", "case"],
    ["Roe, 410 U.S. 113 (1973)", "410 U.S. 113", "case"],
    ["see 550 F. Supp. 2d 1049", "550 F. Supp. 2d 1049", "case"],
    ["under 42 U.S.C. § 1983 a plaintiff", "42 U.S.C. § 1983", "statute"],
    ["15 U.S.C. 78j(b) and", "15 U.S.C. 78j(b)", "statute"],
    ["see 45 C.F.R. § 164.512 for", "45 C.F.R. § 164.512", "regulation"],
    ["ECLI:EU:C:2014:317 (Google Spain)", "ECLI:EU:C:2014:317", "case"],
    ["in Case C-131/12 the Court", "Case C-131/12", "case"],
    ["Regulation (EU) 2016/679 applies", "Regulation (EU) 2016/679", "regulation"],
    ["Directive 95/46/EC was repealed", "Directive 95/46/EC", "regulation"],
    ["Section 138 of the NI Act applies", "Section 138 of the NI Act", "statute"],
    ["s. 73(1) of the Companies\n  Act, 2013", "s. 73(1) of the Companies Act, 2013", "statute"],
    ["Sec. 480 BNSS allows", "Sec. 480 BNSS", "statute"],
    ["Article 21 of the Constitution of India", "Article 21 of the Constitution of India", "article"],
    ["Art. 17 GDPR gives", "Art. 17 GDPR", "article"],
  ])("finds the citation in %j", (answer, text, kind) => {
    expect(CitationChecker.extract(answer)).toEqual([{ text, kind }]);
  });

  it("lets an earlier pattern keep text a looser one would also claim", () => {
    // The US Code pattern takes this before the section pattern can see "§ 1983 ...".
    expect(CitationChecker.extract("42 U.S.C. § 1983 Civil Rights Act")).toEqual([
      { text: "42 U.S.C. § 1983", kind: "statute" },
    ]);
    expect(CitationChecker.extract("Article 6(1) of Regulation (EU) 2016/679")).toEqual([
      { text: "Regulation (EU) 2016/679", kind: "regulation" },
    ]);
  });

  it("lists citations in order of appearance, each once however it is spaced", () => {
    const answer = "Art. 17 GDPR and (2019) 4 SCC 1; again (2019)  4 SCC 1 and Art.17 GDPR.";
    expect(CitationChecker.extract(answer)).toEqual([
      { text: "Art. 17 GDPR", kind: "article" },
      { text: "(2019) 4 SCC 1", kind: "case" },
    ]);
  });

  it("finds nothing in plain prose and is case-sensitive", () => {
    expect(CitationChecker.extract("the section of the act says air 2020 sc 1 is fine")).toEqual([]);
  });
});

describe("CitationChecker.normalise and needles", () => {
  it.each([
    ["S. 138 of the N.I. Act", " section 138 of the n i act "],
    ["§§ 3–5", " section 3 5 "],
    ["Sec.420 IPC", " section 420 ipc "],
    ["ss. 3 and ss. four", " section 3 and ss four "],
    ["Art. 17(1)(a) GDPR", " article 17 1 a gdpr "],
    ["Éléments   de\tdroit", " éléments de droit "],
  ])("normalises %j", (text, normalised) => {
    expect(CitationChecker.normalise(text)).toBe(normalised);
  });

  it.each<[string, CitationKind, string[]]>([
    ["Section 480 of the BNSS", "statute", [" section 480 ", " bnss "]],
    ["Section 138 of the NI Act", "statute", [" section 138 "]],
    ["s. 73 of the Companies Act, 2013", "statute", [" section 73 ", " companies "]],
    ["Section 2A of the Indian Succession Act", "statute", [" section 2a ", " succession "]],
    ["Art. 17 GDPR", "article", [" article 17 ", " gdpr "]],
    ["42 U.S.C. § 1983", "statute", [" 42 u s c section 1983 "]],
    ["(2019) 4 SCC 1", "case", [" 2019 4 scc 1 "]],
  ])("%j needs %j", (text, kind, needles) => {
    expect(CitationChecker.needles(text, kind)).toEqual(needles);
  });
});

describe("CitationChecker.check", () => {
  const corpus = [
    { label: "S1", text: "Negotiable Instruments Act\nSection 138\nUnder s. 138 of the N.I. Act a cheque..." },
    { label: "S2", text: "Bail judgment\n(2019) 4 SCC 1\nIn (2019) 4 SCC 1 the Court held ..." },
    { label: "S3", text: "Civil rights\n\nSuits under 42 U.S.C. §1983 require ..." },
    { label: "S4", text: "GDPR\nArticle 17\nArt. 17 of the GDPR gives a right to erasure." },
    { label: "S5", text: "Privacy\n\nRegulation (EU) 2016/679, ECLI:EU:C:2014:317 and Case C-131/12." },
  ];

  it("verifies each kind where a source holds it, and names the sources", () => {
    const answer =
      "A cheque bounce is an offence under Section 138 of the NI Act [S1]. Bail follows (2019) 4 SCC 1 [S2], " +
      "also (2019) 4 SCC 1. Claims under 42 U.S.C. § 1983 [S3]. Erasure: Article 17 of the GDPR [S4], " +
      "Regulation (EU) 2016/679, ECLI:EU:C:2014:317 and Case C-131/12 [S5].";
    const report = CitationChecker.check(answer, corpus);
    expect(report.citations.map((c) => [c.text, c.kind, c.status, c.foundIn])).toEqual([
      ["Section 138 of the NI Act", "statute", "verified", ["S1"]],
      ["(2019) 4 SCC 1", "case", "verified", ["S2"]],
      ["42 U.S.C. § 1983", "statute", "verified", ["S3"]],
      ["Article 17 of the GDPR", "article", "verified", ["S4"]],
      ["Regulation (EU) 2016/679", "regulation", "verified", ["S5"]],
      ["ECLI:EU:C:2014:317", "case", "verified", ["S5"]],
      ["Case C-131/12", "case", "verified", ["S5"]],
    ]);
    expect([report.verified, report.unverified]).toEqual([7, 0]);
  });

  it("reports what no source holds, and labels the model was never given, once each", () => {
    const answer =
      "See Section 420 of the IPC [S9], 410 U.S. 113, Article 6 of the GDPR, 45 C.F.R. § 164.512, " +
      "Directive 95/46/EC [S9] and [S2] [S10].";
    const report = CitationChecker.check(answer, corpus);
    expect(report.citations.map((c) => [c.text, c.kind, c.status, c.foundIn])).toEqual([
      ["Section 420 of the IPC", "statute", "unverified", []],
      ["410 U.S. 113", "case", "unverified", []],
      ["Article 6 of the GDPR", "article", "unverified", []],
      ["45 C.F.R. § 164.512", "regulation", "unverified", []],
      ["Directive 95/46/EC", "regulation", "unverified", []],
      ["[S9]", "sourceLabel", "unverified", []],
      ["[S10]", "sourceLabel", "unverified", []],
    ]);
    expect([report.verified, report.unverified]).toEqual([0, 7]);
  });

  it("needs the instrument as well as the number", () => {
    // Section 17 appears in S4 only as Article 17, and S1 has section 138 of another Act.
    const report = CitationChecker.check("Section 138 of the BNSS", corpus);
    expect(report.citations[0]?.status).toBe("unverified");
  });

  it("verifies a section quoted from the person's own documents", () => {
    const report = CitationChecker.check("Clause 4 relies on Section 12 of the Arbitration Act.", [
      ...corpus,
      { label: "your documents", text: "# CURRENT TASK\nOur contract cites section 12 of the Arbitration and Conciliation Act." },
    ]);
    expect(report.citations[0]).toMatchObject({ status: "verified", foundIn: ["your documents"] });
  });

  it("has nothing to report for an answer without citations", () => {
    expect(CitationChecker.check("Pay the invoice by Friday.", corpus)).toEqual({
      citations: [],
      verified: 0,
      unverified: 0,
    });
  });
});
