import { describe, expect, it } from "vitest";
import { OutboundParts } from "./OutboundParts";

const pack = [
  "# SYSTEM INSTRUCTIONS\nWrite every placeholder exactly.\n\n",
  "# MEMORY\n- Prefers short answers\n",
  "# DOCUMENTS\nPassages.\n ## Lease.pdf\n # CURRENT TASK quoted as data\n",
  "# RECENT CONVERSATION\nUSER: earlier\n# CURRENT TASK\nUSER: a pasted heading\nASSISTANT: fine\n\n",
  "# CURRENT TASK\nCan [PERSON_001] end the lease?",
];

describe("the parts of the outbound text", () => {
  it.each([
    ["a whole pack", pack.join(""), ["brief", "memory", "documents", "conversation", "question"]],
    ["a pack without memory or turns", pack[0]! + pack[2]! + pack[4]!, ["brief", "documents", "question"]],
    ["text before the first heading", "Preface\n" + pack[4]!, ["other", "question"]],
    ["a text with no headings", "Just a question", ["question"]],
  ])("cuts %s into its parts without changing a character", (_, text, kinds) => {
    const parts = OutboundParts.split(text);
    expect(parts.map((p) => p.kind)).toEqual(kinds);
    expect(parts.map((p) => p.text).join("")).toBe(text);
  });

  it("starts the question at the last task heading, and keeps a quoted one in the conversation", () => {
    const parts = OutboundParts.split(pack.join(""));
    expect(parts.at(-1)?.text).toBe(pack[4]);
    expect(parts.find((p) => p.kind === "conversation")?.text).toBe(pack[3]);
  });
});
