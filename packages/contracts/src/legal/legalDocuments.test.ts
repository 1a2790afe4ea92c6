import { describe, expect, it } from "vitest";
import { currentLegalDocuments, legalBodyOf } from "./legalDocuments";

const privacySections = [
  "The short version",
  "Personal data we collect, and why",
  "What we do not collect",
  "Consent",
  "Who processes your data for us",
  "Transfers outside India",
  "How long we keep it",
  "How we protect it",
  "Your rights",
  "Contact and complaints",
  "Children",
  "Changes to this notice",
];

const termsSections = [
  "Who may use Tessaline",
  "Your account",
  "What Tessaline does",
  "Licence",
  "Your content",
  "AI answers",
  "Included AI credit",
  "Your own API keys",
  "Paid plans",
  "Acceptable use",
  "Third-party services",
  "Availability and changes",
  "Disclaimer of warranties",
  "Limitation of liability",
  "Indemnity",
  "Ending this agreement",
  "Changes to these terms",
  "Law and disputes",
  "General",
  "Contact",
];

describe("currentLegalDocuments", () => {
  it.each([
    ["privacy", "Privacy Notice", "2026-12-10", privacySections],
    ["terms", "Terms of Service", "2026-12-09", termsSections],
  ] as const)("%s: titled, versioned, marked as a draft and in its numbered sections", (key, title, version, sections) => {
    const document = currentLegalDocuments[key];
    expect(document.title).toBe(title);
    expect(document.version).toBe(version);
    const lines = document.text.split("\n");
    expect(lines[0]).toBe(`# Tessaline ${title}`);
    const firstParagraph = lines.slice(1).find((line) => line.trim() !== "") ?? "";
    expect(firstParagraph.startsWith(`Version ${version}`)).toBe(true);
    expect(firstParagraph).toContain("Draft for the makers' legal review");
    const headings = lines.filter((line) => line.startsWith("## "));
    expect(headings).toEqual(sections.map((name, index) => `## ${index + 1}. ${name}`));
    // Nothing in the text may be left from a template.
    expect(document.text).not.toMatch(/\$\{|undefined|TODO/);
  });

  it("drops only the leading heading and the blank lines after it", () => {
    expect(legalBodyOf("# Title\n\n\nVersion 1.\n\n## 1. A\n")).toBe("Version 1.\n\n## 1. A\n");
    expect(legalBodyOf("Version 1.\n# Not leading\n")).toBe("Version 1.\n# Not leading\n");
  });
});
