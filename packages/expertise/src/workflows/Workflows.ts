import type { DomainFamily, Jurisdiction } from "@tessaline/contracts";
import type { Workflow } from "./Workflow";
import { workflowCatalogue } from "./workflowCatalogue";

const byId: ReadonlyMap<string, Workflow> = new Map(workflowCatalogue.map((entry) => [entry.id, entry]));

function fits(workflow: Workflow, family: DomainFamily, jurisdiction: Jurisdiction | null): boolean {
  const familyFits = workflow.families === "all" || workflow.families.includes(family);
  // Without a place, only tasks written for every place fit.
  const placeFits =
    workflow.jurisdictions === "all" || (jurisdiction !== null && workflow.jurisdictions.includes(jurisdiction));
  return familyFits && placeFits;
}

export const Workflows = {
  /** The catalogue, in offering order. */
  all: workflowCatalogue,

  /** Null for a null, absent or unknown id: a request may name a task this version lacks. */
  find(id: string | null | undefined): Workflow | null {
    if (id === null || id === undefined) return null;
    return byId.get(id) ?? null;
  },

  /** What a profile is offered: the tasks written for its place first, then those for all places. */
  for(family: DomainFamily, jurisdiction: Jurisdiction | null): Workflow[] {
    const fitting = workflowCatalogue.filter((workflow) => fits(workflow, family, jurisdiction));
    return [
      ...fitting.filter((workflow) => workflow.jurisdictions !== "all"),
      ...fitting.filter((workflow) => workflow.jurisdictions === "all"),
    ];
  },

  /**
   * Checked again wherever a workflow id arrives, so a crafted request cannot put a blueprint
   * written for one place or field into another's answer.
   */
  isOffered(workflow: Workflow, family: DomainFamily, jurisdiction: Jurisdiction | null): boolean {
    return fits(workflow, family, jurisdiction);
  },
};
