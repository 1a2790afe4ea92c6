// What the memory screen lists: the memories a search leaves visible, grouped by the place they
// belong to. Pure functions over what was read; searching never asks the engine.
import type { Memory } from "../../engine/records";
import { scopeDisplayName, scopeKey, scopeOf } from "../../state/scope";
import type { WorkspaceRecord } from "../../clients/vaultRecords";

export interface MemorySection {
  /** The place's scope key: "global" or the workspace id. */
  readonly key: string;
  readonly title: string;
  readonly note: string;
  readonly memories: readonly Memory[];
}

export const globalSectionNote = "A general picture of your work. Every Global chat can read these.";
export const workspaceSectionNote = "Only chats in this workspace read these.";

export const MemorySections = {
  /** The memories whose content contains the search text, ignoring case; all of them for a blank search. */
  visible(memories: readonly Memory[], search: string): Memory[] {
    const wanted = search.trim().toLowerCase();
    if (wanted === "") return [...memories];
    return memories.filter((m) => m.content.toLowerCase().includes(wanted));
  },

  /** Sections in the order their places first appear, memories in the order read. */
  of(memories: readonly Memory[], workspaces: readonly Pick<WorkspaceRecord, "id" | "name">[]): MemorySection[] {
    const sections = new Map<string, { title: string; note: string; memories: Memory[] }>();
    for (const memory of memories) {
      const scope = scopeOf(memory.workspaceId);
      const key = scopeKey(scope);
      let section = sections.get(key);
      if (!section) {
        section = {
          title: scopeDisplayName(scope, workspaces),
          note: scope.kind === "global" ? globalSectionNote : workspaceSectionNote,
          memories: [],
        };
        sections.set(key, section);
      }
      section.memories.push(memory);
    }
    return [...sections].map(([key, section]) => ({ key, ...section }));
  },
};
