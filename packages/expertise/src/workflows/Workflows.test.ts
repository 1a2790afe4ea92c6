import { describe, expect, it } from "vitest";
import { profileLine } from "./profileLine";
import { draftingRules } from "./Workflow";
import { Workflows } from "./Workflows";

const ids = (list: readonly { id: string }[]) => list.map((workflow) => workflow.id);

describe("Workflows", () => {
  it("holds 46 workflows with unique ids, place prefixes and a starter and blueprint each", () => {
    expect(Workflows.all).toHaveLength(46);
    expect(new Set(ids(Workflows.all)).size).toBe(46);
    for (const workflow of Workflows.all) {
      expect(workflow.id).toMatch(/^[a-z][a-z0-9_]*$/);
      if (workflow.jurisdictions !== "all") {
        expect(workflow.jurisdictions).toHaveLength(1);
        expect(workflow.id.startsWith(`${workflow.jurisdictions[0]?.toLowerCase() ?? ""}_`)).toBe(true);
      }
      expect(workflow.starter.trim()).not.toBe("");
      expect(workflow.blueprint.length).toBeGreaterThan(0);
    }
  });

  it("puts the drafting rules first exactly where the catalogue marks them", () => {
    const drafted = Workflows.all.filter((workflow) => workflow.blueprint[0] === draftingRules[0]).map((w) => w.id);
    expect(drafted).toHaveLength(31);
    expect(drafted).toContain("in_bail_application");
    expect(drafted).not.toContain("soap_note");
    expect(Workflows.find("in_bail_application")?.blueprint.slice(0, 3)).toEqual(draftingRules);
    expect(Workflows.find("translate")?.starter).toBe(
      "Translate the following into [[LANGUAGE]], keeping names of laws, courts and technical terms exact:\n\n[[TEXT]]",
    );
  });

  it("offers a lawyer in India the 13 Indian legal tasks, then the 10 for all places", () => {
    const offered = ids(Workflows.for("legal", "IN"));
    expect(offered).toHaveLength(23);
    expect(offered.slice(0, 13)).toEqual([
      "in_bail_application",
      "in_anticipatory_bail",
      "in_bail_bond",
      "in_cheque_bounce_notice",
      "in_legal_notice",
      "in_rti_application",
      "in_dpdp_rights_request_reply",
      "in_gst_notice_reply",
      "in_income_tax_notice_reply",
      "in_dpdp_privacy_notice",
      "in_offer_letter",
      "in_posh_policy",
      "in_leave_and_licence",
    ]);
    expect(offered.slice(13)).toEqual([
      "summarise_documents",
      "timeline_from_documents",
      "translate",
      "professional_email",
      "data_inventory",
      "nda",
      "contract_review",
      "ai_use_policy",
      "study_plan",
      "property_due_diligence",
    ]);
  });

  it("offers only tasks for all places without a jurisdiction", () => {
    expect(ids(Workflows.for("general", null))).toEqual([
      "summarise_documents",
      "timeline_from_documents",
      "translate",
      "professional_email",
      "fact_check",
    ]);
    expect(Workflows.for("legal", null).every((workflow) => workflow.jurisdictions === "all")).toBe(true);
  });

  it("finds by id and checks who is offered what", () => {
    expect(Workflows.find(null)).toBeNull();
    expect(Workflows.find(undefined)).toBeNull();
    expect(Workflows.find("no_such_task")).toBeNull();
    const bail = Workflows.find("in_bail_application");
    expect(bail?.label).toBe("Bail application (BNSS)");
    if (bail === null) return;
    expect(Workflows.isOffered(bail, "legal", "IN")).toBe(true);
    expect(Workflows.isOffered(bail, "legal", "US")).toBe(false);
    expect(Workflows.isOffered(bail, "finance", "IN")).toBe(false);
    expect(Workflows.isOffered(bail, "legal", null)).toBe(false);
  });
});

describe("profileLine", () => {
  const account = { occupation: null, occupationId: null, jurisdiction: null, jurisdictionRegion: null };

  it.each([
    [{ ...account, occupationId: "lawyer", jurisdiction: "IN", jurisdictionRegion: "Maharashtra" }, "Advocate · India (Maharashtra)"],
    [{ ...account, occupationId: "lawyer", jurisdiction: "US" }, "Attorney · United States"],
    [{ ...account, occupation: "Beekeeper" }, "Beekeeper · no country set"],
    [{ ...account, occupationId: "retired_id", jurisdiction: "EU", jurisdictionRegion: "  " }, "General · European Union"],
    [account, "General · no country set"],
  ] as const)("reads %j as %j", (facts, line) => {
    expect(profileLine(facts)).toBe(line);
  });
});
