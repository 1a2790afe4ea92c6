import { describe, expect, it } from "vitest";
import { domainFamilies } from "./DomainFamily";
import { Jurisdictions, jurisdictionIds } from "./Jurisdiction";
import { occupations } from "./occupationCatalogue";
import { Occupations } from "./Occupations";

// The catalogue as published: id, label, group, family and synonyms, in order.
const published: [string, string, string, string, string][] = [
  ["lawyer", "Lawyer", "Law", "legal", "advocate, attorney, solicitor, barrister, counsel, litigator, vakil"],
  ["in_house_counsel", "In-house counsel", "Law", "legal", "legal counsel, general counsel, corporate lawyer, legal manager, gc"],
  ["paralegal", "Paralegal / legal assistant", "Law", "legal", "legal assistant, law clerk, legal secretary, munshi"],
  ["judge", "Judge / judicial officer", "Law", "legal", "magistrate, judicial officer, tribunal member, arbitrator"],
  ["company_secretary", "Company secretary", "Law", "legal", "cs, corporate secretary, compliance officer, governance"],
  ["law_student", "Law student", "Law", "legal", "llb, llm, law school, moot court"],
  ["doctor", "Doctor / physician", "Health", "healthcare", "physician, medical practitioner, surgeon, gp, consultant, mbbs, md, clinician"],
  ["dentist", "Dentist", "Health", "healthcare", "dental surgeon, bds, orthodontist"],
  ["nurse", "Nurse", "Health", "healthcare", "registered nurse, rn, staff nurse, midwife, nursing"],
  ["pharmacist", "Pharmacist", "Health", "healthcare", "chemist, pharmacy, drug, pharmd"],
  ["psychologist", "Psychologist / therapist", "Health", "healthcare", "therapist, counsellor, counselor, psychotherapist, mental health"],
  ["healthcare_administrator", "Hospital / healthcare administrator", "Health", "healthcare", "hospital manager, clinic manager, healthcare management, medical records"],
  ["medical_student", "Medical student", "Health", "healthcare", "mbbs student, med school, residency, intern, house officer"],
  ["chartered_accountant", "Chartered accountant / CPA", "Finance and accounting", "finance", "ca, cpa, chartered accountant, acca, cma, icai, audit partner"],
  ["accountant", "Accountant / bookkeeper", "Finance and accounting", "finance", "bookkeeper, accounts executive, accounts payable, accounts receivable, tally"],
  ["tax_consultant", "Tax consultant", "Finance and accounting", "finance", "tax advisor, tax practitioner, gst practitioner, enrolled agent, tax preparer"],
  ["auditor", "Auditor", "Finance and accounting", "finance", "internal auditor, statutory auditor, external auditor, risk and assurance"],
  ["financial_analyst", "Financial analyst", "Finance and accounting", "finance", "equity research, fp&a, credit analyst, valuation, investment analyst"],
  ["banker", "Banker / investment banker", "Finance and accounting", "finance", "investment banker, relationship manager, loan officer, credit officer, treasury"],
  ["financial_advisor", "Financial advisor / planner", "Finance and accounting", "finance", "wealth manager, financial planner, investment adviser, mutual fund distributor"],
  ["insurance_professional", "Insurance professional", "Finance and accounting", "finance", "insurance agent, underwriter, claims, actuary, broker"],
  ["data_analyst", "Data analyst", "Data and technology", "technology", "analytics, bi analyst, business intelligence, sql, power bi, tableau, excel"],
  ["data_scientist", "Data scientist", "Data and technology", "technology", "machine learning, statistician, ml, modelling, python"],
  ["data_engineer", "Data engineer", "Data and technology", "technology", "etl, data pipeline, spark, airflow, dbt, data platform, warehouse"],
  ["ml_engineer", "AI / ML engineer", "Data and technology", "technology", "ai engineer, mlops, llm, deep learning, genai"],
  ["software_engineer", "Software engineer / developer", "Data and technology", "technology", "developer, programmer, sde, full stack, backend, frontend, coder"],
  ["devops_engineer", "DevOps / cloud engineer", "Data and technology", "technology", "sre, site reliability, cloud, aws, azure, kubernetes, platform engineer"],
  ["security_professional", "Cybersecurity professional", "Data and technology", "technology", "security analyst, infosec, ciso, pentester, soc analyst, grc"],
  ["it_professional", "IT support / administrator", "Data and technology", "technology", "system administrator, it manager, helpdesk, network engineer"],
  ["business_analyst", "Business analyst", "Business and product", "business", "ba, requirements, process analyst, systems analyst"],
  ["product_manager", "Product manager", "Business and product", "business", "pm, product owner, apm, product lead"],
  ["project_manager", "Project / programme manager", "Business and product", "business", "program manager, pmp, scrum master, delivery manager"],
  ["consultant", "Management consultant", "Business and product", "business", "strategy consultant, advisor, big four, consulting"],
  ["founder", "Founder / business owner", "Business and product", "business", "entrepreneur, startup, ceo, proprietor, msme, small business"],
  ["hr_professional", "HR professional", "Business and product", "business", "human resources, recruiter, talent acquisition, people operations, hrbp, payroll"],
  ["marketing_professional", "Marketing professional", "Business and product", "business", "marketer, digital marketing, growth, seo, brand manager, content marketing"],
  ["sales_professional", "Sales professional", "Business and product", "business", "sales, account executive, business development, bd, key account manager"],
  ["operations_manager", "Operations / supply chain manager", "Business and product", "business", "operations, supply chain, logistics, procurement, purchasing"],
  ["student", "Student", "Education and research", "education", "undergraduate, college student, school student, graduate student, learner"],
  ["teacher", "Teacher / professor", "Education and research", "education", "professor, lecturer, faculty, educator, tutor, school teacher"],
  ["researcher", "Researcher / scientist", "Education and research", "research", "scientist, research scholar, phd, postdoc, academic, r&d"],
  ["civil_servant", "Government officer / civil servant", "Public sector and media", "publicSector", "government, ias, bureaucrat, public servant, officer, administrator"],
  ["policy_analyst", "Policy analyst / NGO professional", "Public sector and media", "publicSector", "policy, ngo, non-profit, think tank, public policy, advocacy"],
  ["journalist", "Journalist / writer", "Public sector and media", "media", "reporter, editor, writer, content creator, author, blogger"],
  ["real_estate_professional", "Real estate professional", "Property and built environment", "realEstate", "realtor, property agent, broker, property manager, builder, developer"],
  ["architect", "Architect", "Property and built environment", "builtEnvironment", "architecture, urban planner, interior designer"],
  ["engineer", "Engineer (civil, mechanical, electrical)", "Property and built environment", "builtEnvironment", "civil engineer, mechanical engineer, electrical engineer, structural engineer, site engineer"],
  ["designer", "Designer", "Other", "general", "ux, ui, graphic designer, product designer, creative"],
  ["freelancer", "Freelancer / independent professional", "Other", "business", "self-employed, contractor, gig, independent"],
];

describe("occupation catalogue", () => {
  it("holds the published entries in order, each with a focus sentence", () => {
    expect(occupations).toHaveLength(49);
    occupations.forEach((entry, index) => {
      const [id, label, group, family, synonyms] = published[index]!;
      expect({ id: entry.id, label: entry.label, group: entry.group, family: entry.family }).toEqual({
        id,
        label,
        group,
        family,
      });
      expect(entry.synonyms.join(", ")).toBe(synonyms);
      expect(entry.focus).toMatch(/^[A-Z].{40,}[.]$/);
      expect(entry.focus).not.toMatch(/\s{2}|^\s|\s$/);
    });
  });

  it("uses only families of the enum, and every family but the neutral ones has occupations", () => {
    const used = new Set(occupations.map((entry) => entry.family));
    for (const family of used) expect(domainFamilies).toContain(family);
    expect(used.size).toBe(domainFamilies.length);
  });

  it("gives titles only where a place names the occupation differently", () => {
    const titled = occupations.filter((entry) => entry.titles !== undefined).map((entry) => entry.id);
    expect(titled).toEqual(["lawyer", "company_secretary", "chartered_accountant"]);
    const lawyer = Occupations.find("lawyer")!;
    expect(jurisdictionIds.map((place) => Occupations.titleIn(lawyer, place))).toEqual([
      "Advocate",
      "Attorney",
      "Lawyer (avocat / Rechtsanwalt / solicitor)",
    ]);
    expect(Occupations.titleIn(lawyer, null)).toBe("Lawyer");
    const secretary = Occupations.find("company_secretary")!;
    expect(Occupations.titleIn(secretary, "IN")).toBe("Company Secretary (ICSI)");
    expect(Occupations.titleIn(secretary, "US")).toBe("Company secretary");
    const accountant = Occupations.find("chartered_accountant")!;
    expect(Occupations.titleIn(accountant, "US")).toBe("Certified Public Accountant (CPA)");
    expect(Occupations.titleIn(accountant, "EU")).toBe("Chartered / statutory accountant");
  });

  it("treats absent and unknown ids as no occupation", () => {
    for (const id of [null, undefined, "", "astronaut", "Lawyer"]) {
      expect(Occupations.find(id)).toBeNull();
      expect(Occupations.isKnown(id)).toBe(false);
    }
    expect(Occupations.find("judge")?.label).toBe("Judge / judicial officer");
  });

  it("gives the general family to someone without a catalogue occupation", () => {
    expect(Occupations.familyOf(Occupations.find("astronaut"))).toBe("general");
    expect(Occupations.familyOf(null)).toBe("general");
    expect(Occupations.familyOf(Occupations.find("freelancer"))).toBe("business");
  });
});

describe("Occupations.search", () => {
  const ids = (text: string) => Occupations.search(text).map((occupation) => occupation.id);

  it("lists the whole catalogue in order for empty or blank text", () => {
    const all = occupations.map((entry) => entry.id);
    expect(ids("")).toEqual(all);
    expect(ids("  \t ")).toEqual(all);
  });

  it("ranks a word of a label above titles and synonyms, keeping synonym hits", () => {
    // "Advocate" is the lawyer's title in India as well as a synonym.
    expect(ids("ADV ")).toEqual(["financial_advisor", "lawyer", "tax_consultant", "consultant", "policy_analyst"]);
    expect(ids("counsel")).toEqual(["in_house_counsel", "lawyer", "psychologist"]);
  });

  it("ranks a label's start above its other words, and breaks ties by catalogue order", () => {
    expect(ids("engineer")).toEqual([
      "engineer",
      "data_engineer",
      "ml_engineer",
      "software_engineer",
      "devops_engineer",
      "it_professional",
    ]);
    // Every other entry of the "Data and technology" group matches by its group name.
    expect(ids("data").slice(0, 5)).toEqual(["data_analyst", "data_scientist", "data_engineer", "ml_engineer", "software_engineer"]);
  });

  it("finds words after slashes, brackets and hyphens, and matches inside labels, titles and groups", () => {
    expect(ids("mechanical")[0]).toBe("engineer");
    expect(ids("house")[0]).toBe("in_house_counsel");
    expect(ids("planner")[0]).toBe("financial_advisor");
    expect(ids("ician")).toEqual(["doctor", "data_scientist"]);
    expect(ids("icsi")).toEqual(["company_secretary"]);
    expect(ids("built environment")).toEqual(["real_estate_professional", "architect", "engineer"]);
    expect(ids("zzz")).toEqual([]);
  });
});

describe("Jurisdictions", () => {
  it("has an entry for every code, in the picker's order", () => {
    expect(jurisdictionIds.map((id) => Jurisdictions.find(id).id)).toEqual(["IN", "US", "EU"]);
    expect(jurisdictionIds.map((id) => Jurisdictions.label(id))).toEqual(["India", "United States", "European Union"]);
    expect(Jurisdictions.label(null)).toBe("General");
  });

  it("recognises only the three codes", () => {
    expect(["IN", "US", "EU"].every(Jurisdictions.isJurisdiction)).toBe(true);
    for (const value of ["in", "UK", "", null, 3]) expect(Jurisdictions.isJurisdiction(value)).toBe(false);
  });
});
