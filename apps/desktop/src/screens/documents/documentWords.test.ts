import { describe, expect, it } from "vitest";
import { fileNameOf, formatSize, hiddenCount, levelTitleOf, progressWords, reviewHeading } from "./documentWords";

describe("documents screen words", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [5 * 1048576 + 104858, "5.1 MB"],
  ])("shows %i bytes as %s", (bytes, shown) => {
    expect(formatSize(bytes)).toBe(shown);
  });

  it("counts distinct placeholders in the text, not bracketed words", () => {
    expect(hiddenCount("[ORG_001] and [ORG_001], [PERSON_001]; [word] [ORG_01] [org_001] [[EMAIL_002]]")).toBe(3);
    expect(hiddenCount("nothing here")).toBe(0);
  });

  it.each([
    [0, false, "Nothing sensitive was found"],
    [1, false, "1 thing will be hidden"],
    [3, false, "3 things will be hidden"],
    [1, true, "1 thing is hidden"],
    [3, true, "3 things are hidden"],
  ])("heads a review of %i hidden (saved %s) with %s", (count, saved, heading) => {
    expect(reviewHeading(count, saved)).toBe(heading);
  });

  it("names the engine's mode by the screen's level, or as reported", () => {
    expect(levelTitleOf("standard")).toBe("Balanced");
    expect(levelTitleOf("highSecurity")).toBe("Thorough");
    expect(levelTitleOf("enterprise")).toBe("enterprise");
  });

  it("takes the file name after the last slash of either kind", () => {
    expect(fileNameOf("/home/a/b.pdf")).toBe("b.pdf");
    expect(fileNameOf("C:\\x\\y.docx")).toBe("y.docx");
    expect(fileNameOf("plain.txt")).toBe("plain.txt");
  });

  it("estimates the time left from the pace so far, once there is one", () => {
    expect(progressWords(0, 200, 0)).toEqual({ pages: "0 of 200 pages read", left: null });
    expect(progressWords(1, 200, 3000)).toEqual({ pages: "1 of 200 pages read", left: null });
    expect(progressWords(10, 200, 30000).left).toBe("About 10 minutes left");
    expect(progressWords(190, 200, 570000).left).toBe("Less than a minute left");
    expect(progressWords(1, 1, 3000)).toEqual({ pages: "1 of 1 page read", left: null });
    // The name recogniser's step after the pages, timed from its own start.
    expect(progressWords(3, 12, 1500, "part")).toEqual({ pages: "3 of 12 parts checked for names", left: "Less than a minute left" });
    expect(progressWords(1, 1, 100, "part").pages).toBe("1 of 1 part checked for names");
  });
});
