import { describe, expect, it } from "vitest";
import { SettingsWords } from "./settingsWords";

describe("SettingsWords", () => {
  it.each([
    [17_179_869_184, "16.0 GB"],
    [8_000_000_000, "7.5 GB"],
    [0, "0.0 GB"],
  ])("shows %d bytes of memory as %s", (bytes, shown) => {
    expect(SettingsWords.memory(bytes)).toBe(shown);
  });

  it("capitalises the plan and the mode, and names the graphics", () => {
    expect(SettingsWords.plan("pro")).toBe("Pro");
    expect(SettingsWords.mode("balanced")).toBe("Balanced");
    expect(SettingsWords.graphics(true)).toBe("Available");
    expect(SettingsWords.graphics(false)).toBe("Not available");
  });

  it("says the free credit is given once", () => {
    expect(SettingsWords.freeCredit(5_000_000)).toBe("$5.00, once");
  });
});
