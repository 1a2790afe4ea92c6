import { describe, expect, it } from "vitest";

import { scopeDisplayName, scopeKey, scopeOf, scopeWorkspaceId } from "./scope";

const workspaces = [
  { id: "w1", name: "Acme merger" },
  { id: "global", name: "A workspace whose id reads global" },
];

describe("scope helpers", () => {
  it("make Global memory from null and a workspace from an id", () => {
    expect(scopeOf(null)).toEqual({ kind: "global" });
    expect(scopeOf("w1")).toEqual({ kind: "workspace", id: "w1" });
    expect(scopeWorkspaceId(scopeOf(null))).toBeNull();
    expect(scopeWorkspaceId(scopeOf("w1"))).toBe("w1");
  });

  it("key Global memory as global and a workspace by its id", () => {
    expect(scopeKey(scopeOf(null))).toBe("global");
    expect(scopeKey(scopeOf("w1"))).toBe("w1");
  });

  it("name a scope from the workspace list", () => {
    expect(scopeDisplayName(scopeOf(null), workspaces)).toBe("Global memory");
    expect(scopeDisplayName(scopeOf("w1"), workspaces)).toBe("Acme merger");
    expect(scopeDisplayName(scopeOf("gone"), workspaces)).toBe("A deleted workspace");
    expect(scopeDisplayName(scopeOf("w1"), [])).toBe("A deleted workspace");
    // A workspace is found by id, never confused with Global memory.
    expect(scopeDisplayName(scopeOf("global"), workspaces)).toBe("A workspace whose id reads global");
  });
});
