import { readFileSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { Occupations } from "@tessaline/contracts";
import { describe, expect, it } from "vitest";
import { DomainPacks } from "../packs/DomainPacks";
import { PromptComposer } from "../prompt/PromptComposer";
import { standinMarkers, standinTexts } from "./standinTexts";

const generatedPath = fileURLToPath(new URL("./standinTexts.generated.json", import.meta.url));

describe("the texts the service stand-in compiles in", () => {
  it("are generated from the current persona, packs and brief", () => {
    const expected = `${JSON.stringify(standinTexts(), null, 1)}\n`;
    // `npm run expertise:generate` sets this to write the file instead of comparing it.
    if (process.env.TESSALINE_WRITE_STANDIN_TEXTS === "1") writeFileSync(generatedPath, expected);
    expect(readFileSync(generatedPath, "utf8")).toBe(expected);
  });

  it("rebuild the brief exactly when the stand-in joins its sections and fills its gaps", () => {
    const texts = standinTexts();
    const lawyer = Occupations.find("lawyer");
    const brief = PromptComposer.brief({
      profile: { occupation: lawyer, occupationText: null, jurisdiction: "IN", region: "Maharashtra" },
      pack: DomainPacks.resolve("legal", "IN"),
      intent: "research",
      workflow: null,
      searchAvailable: true,
      commands: "zsh",
      today: "9 December 2026",
    });
    const pack = texts.packs.legal?.IN;
    const joined = [
      texts.grounding.replace(standinMarkers.today, "9 December 2026"),
      texts.people.lawyer?.IN?.region?.replace(standinMarkers.region, "Maharashtra"),
      ...(pack?.sections ?? []),
      texts.intents.research,
      pack?.search,
      texts.commands.zsh,
    ].join("\n\n");
    expect(joined).toBe(brief);
  });
});
