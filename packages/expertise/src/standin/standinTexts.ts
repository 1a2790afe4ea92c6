// The texts the service stand-in sends with a managed answer, composed here from the same code
// that writes an own-key answer's persona and brief, so the two paths cannot drift apart. The
// stand-in compiles the generated JSON in and only picks sections and fills the marked gaps.
import {
  AssistantPersona,
  Jurisdictions,
  domainFamilies,
  jurisdictionIds,
  occupations,
  type DomainFamily,
  type Jurisdiction,
  type Occupation,
} from "@tessaline/contracts";
import { intents } from "../intent/Intent";
import { orchestratorTexts } from "../orchestrator/ExpertiseOrchestrator";
import { DomainPacks } from "../packs/DomainPacks";
import type { ExpertiseProfile } from "../prompt/ExpertiseProfile";
import { PromptComposer, type BriefInput } from "../prompt/PromptComposer";
import { sourceTypeLines } from "../sources/SourceLedger";

/** Gaps the stand-in fills: the date line, the person's region and their own words for their work. */
export const standinMarkers = { today: "⟦today⟧", region: "⟦region⟧", occupationText: "⟦occupation⟧" } as const;

const noPlace = "none";
const typedOccupation = "typed";
const noOccupation = "none";

type PlaceKey = Jurisdiction | typeof noPlace;

function input(profile: ExpertiseProfile, family: DomainFamily, overrides: Partial<BriefInput> = {}): BriefInput {
  return {
    profile,
    pack: DomainPacks.resolve(family, profile.jurisdiction),
    intent: "general",
    workflow: null,
    searchAvailable: false,
    commands: null,
    today: standinMarkers.today,
    ...overrides,
  };
}

function places(): { key: PlaceKey; jurisdiction: Jurisdiction | null }[] {
  return [{ key: noPlace, jurisdiction: null }, ...jurisdictionIds.map((id) => ({ key: id, jurisdiction: id }))];
}

/** The person section for one occupation (or none, or typed words) in every place, with and without a region. */
function personSections(occupation: Occupation | null, typed: boolean): Record<string, { plain: string; region: string | null }> {
  const family = occupation?.family ?? "general";
  const sections: Record<string, { plain: string; region: string | null }> = {};
  for (const place of places()) {
    const profile: ExpertiseProfile = {
      occupation,
      occupationText: typed ? standinMarkers.occupationText : null,
      jurisdiction: place.jurisdiction,
      region: null,
    };
    const plain = PromptComposer.sections(input(profile, family)).person;
    const region =
      place.jurisdiction === null
        ? null
        : PromptComposer.sections(input({ ...profile, region: standinMarkers.region }, family)).person;
    sections[place.key] = { plain, region };
  }
  return sections;
}

/** Briefs composed here for given facts; the stand-in's tests compose the same facts and compare. */
function samples() {
  const lawyer = occupations.find((entry) => entry.id === "lawyer") ?? null;
  const cases = [
    {
      facts: { family: "legal", jurisdiction: "IN", occupationId: "lawyer", occupationText: null, region: "Maha\nrashtra", intent: "research", searchAvailable: true, commands: "zsh" },
      profile: { occupation: lawyer, occupationText: null, jurisdiction: "IN", region: "Maha\nrashtra" },
    },
    {
      facts: { family: "general", jurisdiction: null, occupationId: null, occupationText: 'Bee "keeper"', region: null, intent: "general", searchAvailable: false, commands: null },
      profile: { occupation: null, occupationText: 'Bee "keeper"', jurisdiction: null, region: null },
    },
  ] as const;
  return cases.map(({ facts, profile }) => ({
    facts: { ...facts, today: "9 December 2026" },
    brief: PromptComposer.brief({
      profile,
      pack: DomainPacks.resolve(facts.family, facts.jurisdiction),
      intent: facts.intent,
      workflow: null,
      searchAvailable: facts.searchAvailable,
      commands: facts.commands,
      today: "9 December 2026",
    }),
  }));
}

export function standinTexts() {
  const anyone: ExpertiseProfile = { occupation: null, occupationText: null, jurisdiction: null, region: null };
  const people: Record<string, ReturnType<typeof personSections>> = {
    [noOccupation]: personSections(null, false),
    [typedOccupation]: personSections(null, true),
  };
  for (const occupation of occupations) people[occupation.id] = personSections(occupation, false);

  const packs: Record<string, Record<string, { title: string; sections: string[]; search: string; searchDomains: readonly string[] }>> = {};
  for (const family of domainFamilies) {
    packs[family] = {};
    for (const place of places()) {
      const profile = { ...anyone, jurisdiction: place.jurisdiction };
      const pack = DomainPacks.resolve(family, place.jurisdiction);
      const parts = PromptComposer.sections(input(profile, family, { searchAvailable: true }));
      packs[family][place.key] = {
        title: pack.title,
        sections: parts.pack.filter((section) => section !== ""),
        search: parts.search,
        searchDomains: pack.searchDomains,
      };
    }
  }

  const sectionsFor = (overrides: Partial<BriefInput>) => PromptComposer.sections(input(anyone, "general", overrides));
  return {
    markers: standinMarkers,
    persona: { workspace: AssistantPersona.systemPrompt(false), global: AssistantPersona.systemPrompt(true) },
    grounding: sectionsFor({}).grounding,
    noSearch: sectionsFor({ searchAvailable: false }).search,
    intents: Object.fromEntries(intents.map((intent) => [intent, sectionsFor({ intent }).intent])),
    commands: { zsh: sectionsFor({ commands: "zsh" }).commands, powershell: sectionsFor({ commands: "powershell" }).commands },
    people,
    packs,
    placeLabels: Object.fromEntries(jurisdictionIds.map((id) => [id, Jurisdictions.label(id)])),
    userMessage: PromptComposer.userMessage("⟦payload⟧", "⟦material⟧"),
    orchestrator: orchestratorTexts,
    sourceTypes: sourceTypeLines,
    samples: samples(),
  };
}
