import { describe, expect, it } from "vitest";
import type { CheckedCitation } from "../citations/CitationReport";
import type { GivenSource, SourceOrigin } from "../sources/AnswerSource";
import type { AnswerExpertise } from "./AnswerExpertise";
import { AnswerNotes, notesSeparator } from "./AnswerNotes";
import { TimeSaved } from "./TimeSaved";

function source(label: string, overrides: Partial<GivenSource> = {}): GivenSource {
  return { label, title: `Title ${label}`, url: null, citation: null, origin: "knowledge", cited: false, ...overrides };
}

function unverified(text: string): CheckedCitation {
  return { text, kind: "statute", status: "unverified", foundIn: [] };
}

const plain: AnswerExpertise = {
  intent: "research",
  packTitle: "Indian law",
  workflowId: null,
  sources: [],
  citations: { citations: [], verified: 0, unverified: 0 },
  searches: [],
  searchNote: null,
  modelCalls: 1,
};

describe("AnswerNotes.render", () => {
  it("writes every kind of line in order", () => {
    const expertise: AnswerExpertise = {
      ...plain,
      sources: [
        source("S1", { title: "NI Act", citation: "Section 138", url: "https://indiacode.nic.in/ni" }),
        source("S2", { title: "Orientation card", origin: "editorial" }),
        source("S3", { title: "Court news", url: "https://sci.gov.in/n", origin: "web", cited: true }),
        source("S4", { title: "Unused result", url: "https://sci.gov.in/u", origin: "web" }),
      ],
      citations: {
        citations: [{ text: "Section 138 of the NI Act", kind: "statute", status: "verified", foundIn: ["S1"] }, unverified("[S9]")],
        verified: 1,
        unverified: 1,
      },
      searches: ["cheque bounce limitation", "section 138 amendment 2025"],
      searchNote: "Today's web searches are used up.",
    };
    const notes = AnswerNotes.render(expertise, { privacy: "3 details were hidden: 2 names and 1 account number.", minutesSaved: 85 });
    expect(notes).toBe(
      notesSeparator +
        [
          "- [S3] Court news — https://sci.gov.in/n (cited, web)",
          "- [S1] Section 138 — https://indiacode.nic.in/ni (given, not cited)",
          "- [S2] Orientation card — Tessaline note (given, not cited)",
          "- [S4] Unused result — https://sci.gov.in/u (given, not cited, web)",
          "- Searched the web for: “cheque bounce limitation”; “section 138 amendment 2025”",
          "- Citation check: 1 of 2 references were found in the sources. Not found, so check before relying on it: [S9].",
          "- Today's web searches are used up.",
          "- Privacy: 3 details were hidden: 2 names and 1 account number.",
          "- Time saved: about 1 h 25 min (estimate)",
        ].join("\n"),
    );
    expect(notes.startsWith("\n\n---\n**Sources and checks**\n- ")).toBe(true);
  });

  it("shows at most eight sources, cited ones first, and counts the rest", () => {
    const sources = Array.from({ length: 11 }, (_, i) => source(`S${i + 1}`, { cited: i === 9 }));
    const lines = AnswerNotes.render({ ...plain, sources }).split("\n").slice(4);
    expect(lines.map((line) => line.slice(0, 7))).toEqual([
      "- [S10]", "- [S1] ", "- [S2] ", "- [S3] ", "- [S4] ", "- [S5] ", "- [S6] ", "- [S7] ", "- and 3",
    ]);
    expect(lines.at(-1)).toBe("- and 3 more sources that were given but not cited");
  });

  it.each<[number, CheckedCitation[], number, string]>([
    [3, [], 0, "- Citation check: all 3 references were found in the sources above."],
    [
      0,
      ["a", "b", "c", "d", "e", "f", "g"].map(unverified),
      7,
      "- Citation check: 0 of 7 references were found in the sources. Not found, so check before relying on them: a; b; c; d; e; f.",
    ],
  ])("writes the citation check for %i verified", (verified, citations, unverifiedCount, line) => {
    const notes = AnswerNotes.render({ ...plain, citations: { citations, verified, unverified: unverifiedCount } });
    expect(notes).toBe(notesSeparator + line);
  });

  it("is empty when there is nothing to note", () => {
    expect(AnswerNotes.render(plain)).toBe("");
    expect(AnswerNotes.render(plain, { privacy: null, minutesSaved: null })).toBe("");
  });
});

describe("AnswerNotes.strip, forDocument and read", () => {
  const stored = "Pay within 30 days [S1, S2]. The notice [S3] is valid.\n" + notesSeparator + "- Privacy: 1 name was hidden.";

  it("cuts a stored answer at its notes", () => {
    expect(AnswerNotes.strip(stored)).toBe("Pay within 30 days [S1, S2]. The notice [S3] is valid.\n");
    expect(AnswerNotes.forDocument(stored)).toBe("Pay within 30 days. The notice is valid.");
  });

  it("leaves an answer without notes alone, except for its markers", () => {
    const old = "  Filed before notes were kept [S1].\t[S12,S4]\n";
    expect(AnswerNotes.strip(old)).toBe(old);
    expect(AnswerNotes.forDocument(old)).toBe("Filed before notes were kept.");
    expect(AnswerNotes.read(old)).toEqual({ answer: old, lines: [], privacy: null, timeSaved: null });
  });

  it("keeps brackets that are not source markers", () => {
    expect(AnswerNotes.forDocument("[PERSON_001] signed [S100] and [s1] and [S1 ]")).toBe(
      "[PERSON_001] signed [S100] and [s1] and [S1 ]",
    );
  });

  it("cuts at the one separator in a text without notes", () => {
    expect(AnswerNotes.strip(`Above${notesSeparator}below`)).toBe("Above");
  });

  it("files an answer with its markers and the notes about its sources, without the bookkeeping", () => {
    const notes = AnswerNotes.render(
      { ...plain, sources: [source("S1", { cited: true })], searches: ["rent act"], citations: { citations: [], verified: 2, unverified: 0 } },
      { privacy: "1 name was hidden.", minutesSaved: 12 },
    );
    expect(AnswerNotes.forFiling(`Pay within 30 days [S1].\n${notes}`)).toBe(
      `Pay within 30 days [S1].${notesSeparator}- [S1] Title S1 (cited)\n- Searched the web for: “rent act”\n` +
        "- Citation check: all 2 references were found in the sources above.",
    );
    // With no source listed, the markers would point nowhere.
    expect(AnswerNotes.forFiling(`Pay [S1].${AnswerNotes.render(plain, { privacy: "None.", minutesSaved: 3 })}`)).toBe("Pay.");
    expect(AnswerNotes.forFiling("Old answer [S2].")).toBe("Old answer.");
  });

  it("reads the privacy and time-saved lines back", () => {
    const notes = AnswerNotes.render(plain, { privacy: "Nothing was hidden.", minutesSaved: 12 });
    expect(AnswerNotes.read(`Answer${notes}`)).toEqual({
      answer: "Answer",
      lines: ["- Privacy: Nothing was hidden.", "- Time saved: about 12 min (estimate)"],
      privacy: "Nothing was hidden.",
      timeSaved: "about 12 min",
    });
    expect(AnswerNotes.read(`Answer${AnswerNotes.render(plain, { minutesSaved: 1 })}`).privacy).toBeNull();
  });
});

// Answers the product can write: model text with markdown, placeholders, source markers,
// look-alikes of the notes themselves, and whatever the service's titles and messages hold.
function generator(seed: number) {
  let state = seed >>> 0;
  const next = (): number => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
  const int = (below: number): number => Math.floor(next() * below);
  const pick = <T>(items: readonly T[]): T => items[int(items.length)] as T;
  const chance = (p: number): boolean => next() < p;
  const pieces = [
    "The notice is valid", "[PERSON_001]", "[S1]", " [S2, S3]", "\n", "\n\n", "\r\n", "---", "**Sources and checks**",
    notesSeparator, "- Privacy: nothing", "- Time saved: about 3 min (estimate)", "“quoted”", "§ 138", "Section 138 of the NI Act",
    "| a | b |", "```\ncode\n```", "Ελληνικά", "देवनागरी", "😀", "\u2028", " ", "\t", "—", "\"\"\"",
  ];
  const text = (most: number): string => Array.from({ length: int(most + 1) }, () => pick(pieces)).join("");
  const origins: SourceOrigin[] = ["knowledge", "web", "editorial"];
  return {
    answer: (): string => text(30),
    expertise: (): AnswerExpertise => {
      const sources = Array.from({ length: int(13) }, (_, i) =>
        source(`S${i + 1}`, {
          title: text(4) || "Untitled",
          url: chance(0.5) ? `https://site${i}.gov/${text(2)}` : chance(0.5) ? null : "",
          citation: chance(0.4) ? text(3) : null,
          origin: pick(origins),
          cited: chance(0.4),
        }),
      );
      const citations = Array.from({ length: int(9) }, () => ({
        ...unverified(text(3)),
        status: chance(0.5) ? ("verified" as const) : ("unverified" as const),
      }));
      const verified = citations.filter((c) => c.status === "verified").length;
      return {
        ...plain,
        sources,
        citations: { citations, verified, unverified: citations.length - verified },
        searches: Array.from({ length: int(4) }, () => text(3)),
        searchNote: chance(0.3) ? `Search failed.${text(3)}` : null,
      };
    },
    privacy: (): string | null => (chance(0.7) ? `${int(9)} details were hidden.${text(3)}` : null),
    minutes: (): number => 1 + int(60),
  };
}

describe("the notes as a stored format", () => {
  it("round-trips every generated answer", () => {
    for (let seed = 1; seed <= 500; seed += 1) {
      const gen = generator(seed);
      const answer = gen.answer();
      const privacy = gen.privacy();
      const minutes = gen.minutes();
      const notes = AnswerNotes.render(gen.expertise(), { privacy, minutesSaved: minutes });
      const stored = answer + notes;
      const context = `seed ${seed}`;

      expect(AnswerNotes.strip(stored), context).toBe(answer);
      const read = AnswerNotes.read(stored);
      expect(read.answer, context).toBe(answer);
      expect(notesSeparator + read.lines.join("\n"), context).toBe(notes);
      for (const line of read.lines) expect(line, context).toMatch(/^- [^\n\r\u2028\u2029]*$/);
      expect(read.timeSaved, context).toBe(TimeSaved.describe(minutes));
      const expectedPrivacy = privacy === null ? null : privacy.replace(/\r\n|[\n\r\u2028\u2029]/g, " ");
      expect(read.privacy, context).toBe(expectedPrivacy);
      // The receipt's own reading, the first line that begins with the privacy prefix, agrees.
      const first = read.lines.find((line) => line.startsWith("- Privacy: "));
      expect(first === undefined ? null : first.slice("- Privacy: ".length), context).toBe(expectedPrivacy);
      const unmarked = answer.replace(/[ \t]?\[S\d{1,2}(?:\s*,\s*S\d{1,2})*\]/g, "").trim();
      expect(AnswerNotes.forDocument(stored), context).toBe(unmarked);
      // A saved file keeps the lines about sources, in order, and never the bookkeeping.
      const filed = AnswerNotes.forFiling(stored);
      const kept = read.lines.filter((line) => !line.startsWith("- Privacy: ") && !line.startsWith("- Time saved: "));
      if (kept.length === 0) {
        expect(filed, context).toBe(unmarked);
      } else {
        expect(AnswerNotes.read(filed).lines, context).toEqual(kept);
        const body = kept.some((line) => line.startsWith("- [")) ? answer.trim() : unmarked;
        expect(AnswerNotes.strip(filed), context).toBe(body);
      }
    }
  });
});
