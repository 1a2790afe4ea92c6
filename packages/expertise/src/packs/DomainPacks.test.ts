import { type DomainFamily, type Jurisdiction, domainFamilies, jurisdictionIds } from "@tessaline/contracts";
import { describe, expect, it } from "vitest";
import { baselines } from "./baselines";
import { DomainPacks } from "./DomainPacks";
import { neutralRoles } from "./neutralRoles";
import { packTable } from "./packTable";

// Family, place, title and role of the 36 packs, as published.
const published: [string, string, string, string][] = [
  ["legal", "IN", "Indian law", "You assist a legal professional who practises in India, before Indian courts and tribunals."],
  ["legal", "US", "US law", "You assist a legal professional practising in the United States."],
  ["legal", "EU", "EU law", "You assist a legal professional practising in a member state of the European Union."],
  ["healthcare", "IN", "Indian medical practice", "You assist a healthcare professional practising in India."],
  ["healthcare", "US", "US medical practice", "You assist a healthcare professional practising in the United States."],
  ["healthcare", "EU", "EU medical practice", "You assist a healthcare professional practising in an EU member state."],
  ["finance", "IN", "Indian tax, audit and accounting", "You assist a finance, tax or audit professional working under Indian law and standards."],
  ["finance", "US", "US tax, audit and accounting", "You assist a finance, tax or audit professional working under US law and standards."],
  ["finance", "EU", "EU tax, audit and accounting", "You assist a finance, tax or audit professional working in the European Union."],
  ["technology", "IN", "Indian technology and data law", "You assist a data or technology professional who builds or runs systems in India."],
  ["technology", "US", "US technology and data law", "You assist a data or technology professional building or running systems in the United States."],
  ["technology", "EU", "EU technology and data law", "You assist a data or technology professional building or running systems in the European Union."],
  ["business", "IN", "Indian business and employment law", "You assist someone running or working in a business in India."],
  ["business", "US", "US business and employment law", "You assist someone running or working in a business in the United States."],
  ["business", "EU", "EU business and employment law", "You assist someone running or working in a business in the European Union."],
  ["education", "IN", "Indian education", "You help a learner or educator in the Indian education system."],
  ["education", "US", "US education", "You help a learner or educator in the US education system."],
  ["education", "EU", "European education", "You help a learner or educator in a European education system."],
  ["research", "IN", "Research in India", "You assist a researcher working in India."],
  ["research", "US", "Research in the US", "You assist a researcher working in the United States."],
  ["research", "EU", "Research in the EU", "You assist a researcher working in the European Union."],
  ["publicSector", "IN", "Indian public administration", "You assist a public servant or policy professional in India."],
  ["publicSector", "US", "US public administration", "You assist a public servant or policy professional in the United States."],
  ["publicSector", "EU", "EU public administration", "You assist a public servant or policy professional in the EU institutions or a member state."],
  ["media", "IN", "Indian media law", "You assist a journalist, writer or content creator in India."],
  ["media", "US", "US media law", "You assist a journalist, writer or content creator in the United States."],
  ["media", "EU", "EU media law", "You assist a journalist, writer or content creator in the European Union."],
  ["realEstate", "IN", "Indian property law", "You assist a real estate professional or property owner in India."],
  ["realEstate", "US", "US real estate", "You assist a real estate professional or property owner in the United States."],
  ["realEstate", "EU", "EU property", "You assist a real estate professional or property owner in the European Union."],
  ["builtEnvironment", "IN", "Indian building and engineering codes", "You assist an architect or engineer working in India."],
  ["builtEnvironment", "US", "US building and engineering codes", "You assist an architect or engineer working in the United States."],
  ["builtEnvironment", "EU", "EU building and engineering standards", "You assist an architect or engineer working in the European Union."],
  ["general", "IN", "India", "You assist a professional who works in India."],
  ["general", "US", "United States", "You assist a professional who works in the United States."],
  ["general", "EU", "European Union", "You assist a professional who works in the European Union."],
];

const publishedNeutralRoles: Record<string, string> = {
  legal: "You assist a legal professional. You do not yet know which country’s law they practise under.",
  healthcare: "You assist a healthcare professional. You do not yet know which country they practise in.",
  finance: "You assist a finance, tax or audit professional. You do not yet know which country’s rules apply.",
  technology: "You assist a data or technology professional.",
  business: "You assist someone running or working in a business.",
  education: "You help a learner or educator.",
  research: "You assist a researcher.",
  publicSector: "You assist a public servant or policy professional.",
  media: "You assist a journalist, writer or content creator.",
  realEstate: "You assist a real estate professional or property owner.",
  builtEnvironment: "You assist an architect or engineer.",
  general: "You assist a working professional.",
};

// How many allowlist entries each pack and baseline holds: India, United States, European Union.
const allowlistSizes: Record<DomainFamily | "baseline", [number, number, number]> = {
  baseline: [6, 7, 5],
  legal: [10, 6, 4],
  healthcare: [10, 11, 7],
  finance: [11, 9, 7],
  technology: [13, 14, 11],
  business: [10, 9, 3],
  education: [9, 6, 5],
  research: [10, 11, 9],
  publicSector: [8, 8, 5],
  media: [6, 5, 4],
  realEstate: [2, 4, 1],
  builtEnvironment: [5, 7, 4],
  general: [2, 1, 1],
};

// A plain entry is a host name of two labels or more; a suffix entry may be a single label after its dot.
const label = "[a-z0-9]([a-z0-9-]*[a-z0-9])?";
const hostName = new RegExp(`^(\\.${label}(\\.${label})*|${label}(\\.${label})+)$`);

describe("pack tables", () => {
  it("has a pack for every family and place, with the published title and role", () => {
    expect(Object.keys(packTable)).toEqual([...domainFamilies]);
    const rows = domainFamilies.flatMap((family) =>
      jurisdictionIds.map((place) => [family, place, packTable[family][place].title, packTable[family][place].role]),
    );
    expect(rows).toEqual(published);
  });

  it("has the published neutral roles and a baseline for every place", () => {
    expect(neutralRoles).toEqual(publishedNeutralRoles);
    expect(jurisdictionIds.map((place) => baselines[place].jurisdiction)).toEqual([...jurisdictionIds]);
  });

  it("holds allowlists of the published sizes, made of lower-case host names", () => {
    for (const [owner, sizes] of Object.entries(allowlistSizes)) {
      jurisdictionIds.forEach((place, index) => {
        const list =
          owner === "baseline" ? baselines[place].searchDomains : packTable[owner as DomainFamily][place].searchDomains;
        expect(list, `${owner} ${place}`).toHaveLength(sizes[index]!);
        expect(new Set(list).size, `${owner} ${place} repeats an entry`).toBe(list.length);
        for (const entry of list) expect(entry, `${owner} ${place}`).toMatch(hostName);
      });
    }
  });

  it("keeps suffix entries to the two government baselines", () => {
    const suffixes = domainFamilies.flatMap((family) =>
      jurisdictionIds.flatMap((place) => packTable[family][place].searchDomains.filter((entry) => entry.startsWith("."))),
    );
    expect(suffixes).toEqual([]);
    expect(baselines.IN.searchDomains.slice(0, 2)).toEqual([".gov.in", ".nic.in"]);
    expect(baselines.US.searchDomains[0]).toBe(".gov");
    expect(baselines.EU.searchDomains.some((entry) => entry.startsWith("."))).toBe(false);
  });

  it("writes every list entry as clean text and every ask-first entry as a sentence", () => {
    for (const family of domainFamilies) {
      for (const place of jurisdictionIds) {
        const pack = packTable[family][place];
        const lists = [pack.frameworks, pack.currentLaw, pack.authorities, pack.conventions, pack.safety, pack.askWhen];
        for (const item of lists.flat()) {
          expect(item.trim(), `${family} ${place}`).toBe(item);
          expect(item, `${family} ${place}`).not.toMatch(/\s{2}|\n/);
        }
        for (const list of lists) expect(new Set(list).size, `${family} ${place}`).toBe(list.length);
        expect(pack.frameworks.length + pack.authorities.length, `${family} ${place}`).toBeGreaterThan(1);
        expect(pack.askWhen.length, `${family} ${place}`).toBeGreaterThan(0);
        for (const item of [...pack.currentLaw, ...pack.askWhen, ...pack.safety]) expect(item).toMatch(/[.]$/);
      }
    }
  });
});

describe("DomainPacks.resolve", () => {
  it("puts the India legal pack before the India baseline", () => {
    const pack = DomainPacks.resolve("legal", "IN");
    expect(pack).toMatchObject({ family: "legal", jurisdiction: "IN", title: "Indian law" });
    expect(pack.frameworks).toHaveLength(11);
    expect(pack.frameworks.slice(0, 9)).toEqual(packTable.legal.IN.frameworks);
    expect(pack.frameworks.slice(9)).toEqual([
      "Constitution of India",
      "Digital Personal Data Protection Act, 2023 and DPDP Rules, 2025 for any personal data",
    ]);
    expect(pack.searchDomains).toEqual([...packTable.legal.IN.searchDomains, ...baselines.IN.searchDomains]);
    expect(pack.searchDomains).toHaveLength(16);
    expect(pack.currentLaw).toEqual([...packTable.legal.IN.currentLaw, ...baselines.IN.currentLaw]);
    expect(pack.conventions.slice(-2)).toEqual(baselines.IN.conventions);
    // Authorities, safety and ask-first situations are the pack's own.
    expect(pack.authorities).toEqual(packTable.legal.IN.authorities);
    expect(pack.safety).toEqual(packTable.legal.IN.safety);
    expect(pack.askWhen).toEqual(packTable.legal.IN.askWhen);
  });

  it("keeps an entry shared with the baseline once, at the pack's position", () => {
    // The India media pack lists the government press office, which the baseline lists too.
    const pack = DomainPacks.resolve("media", "IN");
    expect(pack.searchDomains.filter((entry) => entry === "pib.gov.in")).toHaveLength(1);
    expect(pack.searchDomains.indexOf("pib.gov.in")).toBe(packTable.media.IN.searchDomains.indexOf("pib.gov.in"));
    expect(pack.searchDomains).toHaveLength(6 + 6 - 1);
    // The EU general pack's one entry is the baseline's first.
    expect(DomainPacks.resolve("general", "EU").searchDomains).toEqual(baselines.EU.searchDomains);
  });

  it("resolves every family for every place and for none", () => {
    for (const family of domainFamilies) {
      for (const place of [...jurisdictionIds, null] as (Jurisdiction | null)[]) {
        const pack = DomainPacks.resolve(family, place);
        expect(pack.family).toBe(family);
        expect(pack.jurisdiction).toBe(place);
        expect(pack.title).not.toBe("");
        expect(pack.role).toMatch(/^You (assist|help) /);
        expect(pack.searchDomains.length).toBeGreaterThan(0);
      }
    }
  });

  it("gives the neutral pack when no place is known", () => {
    for (const family of domainFamilies) {
      const pack = DomainPacks.resolve(family, null);
      expect(pack).toEqual(DomainPacks.neutral(family));
      expect(pack).toMatchObject({
        title: "General",
        role: publishedNeutralRoles[family],
        jurisdiction: null,
        frameworks: [],
        currentLaw: [],
        authorities: [],
        conventions: [],
        askWhen: [
          "Which country (and state or member state) the question is about, whenever law, regulation, tax, medicine or professional rules decide the answer. Until told, explain the general position and say it varies by country.",
        ],
      });
      expect(pack.safety.length).toBeLessThanOrEqual(4);
      expect(pack.safety).toEqual(
        [...new Set(jurisdictionIds.flatMap((place) => packTable[family][place].safety))].slice(0, 4),
      );
      // Search may reach all three places: each place's pack and baseline entries are all there.
      for (const place of jurisdictionIds) {
        for (const entry of [...packTable[family][place].searchDomains, ...baselines[place].searchDomains]) {
          expect(pack.searchDomains).toContain(entry);
        }
      }
      expect(new Set(pack.searchDomains).size).toBe(pack.searchDomains.length);
    }
  });

  it("orders a neutral allowlist India, United States, European Union, pack before baseline", () => {
    const pack = DomainPacks.neutral("general");
    expect(pack.searchDomains).toEqual([
      "india.gov.in",
      "mygov.in",
      ...baselines.IN.searchDomains,
      "usa.gov",
      ...baselines.US.searchDomains,
      ...baselines.EU.searchDomains,
    ]);
  });

  it("exposes the raw baselines", () => {
    expect(DomainPacks.baseline("US").frameworks).toEqual([
      "U.S. Constitution",
      "Federal statutes (U.S. Code) and regulations (Code of Federal Regulations)",
    ]);
    expect(DomainPacks.baseline("US").currentLaw).toEqual([]);
  });
});
