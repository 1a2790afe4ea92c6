import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

// Each read waits until the test settles it, so the order of answers can be chosen.
interface PendingRead {
  workspaceId: string | null;
  resolve: (words: string[]) => void;
  reject: (failure: Error) => void;
}
const reads: PendingRead[] = [];

vi.mock("../../clients/vaultStore", () => ({
  VaultStore: {
    termsInEffect: (workspaceId: string | null) =>
      new Promise<string[]>((resolve, reject) => reads.push({ workspaceId, resolve, reject })),
  },
}));

const { useProtectedTerms } = await import("./useProtectedTerms");

function settle(index: number, outcome: string[] | Error): Promise<void> {
  return act(async () => {
    const read = reads[index];
    if (!read) throw new Error(`no read ${index}`);
    if (outcome instanceof Error) read.reject(outcome);
    else read.resolve(outcome);
    await Promise.resolve();
  });
}

describe("useProtectedTerms", () => {
  beforeEach(() => {
    reads.length = 0;
  });

  it("is ready only once the words for the scope in use are read", async () => {
    const { result } = renderHook(() => useProtectedTerms("ws-a"));
    expect(result.current).toMatchObject({ terms: [], termsReady: false, termsReadFailed: false });
    expect(reads.map((r) => r.workspaceId)).toEqual(["ws-a"]);
    await settle(0, ["Acme", "Orion"]);
    expect(result.current).toMatchObject({ terms: ["Acme", "Orion"], termsReady: true, termsReadFailed: false });
  });

  it("never offers another scope's words and drops a read overtaken by a newer one", async () => {
    const { result, rerender } = renderHook(({ scope }) => useProtectedTerms(scope), {
      initialProps: { scope: "ws-a" as string | null },
    });
    await settle(0, ["Acme"]);
    rerender({ scope: null });
    expect(result.current).toMatchObject({ terms: [], termsReady: false });
    rerender({ scope: "ws-b" });
    expect(reads.map((r) => r.workspaceId)).toEqual(["ws-a", null, "ws-b"]);
    await settle(2, ["Bravo"]);
    await settle(1, ["Global"]); // late answer for a scope no longer in use
    expect(result.current).toMatchObject({ terms: ["Bravo"], termsReady: true });
    // Back to a scope read before: not ready until read again.
    rerender({ scope: "ws-a" });
    expect(result.current.termsReady).toBe(false);
    await settle(3, ["Acme", "New"]);
    expect(result.current).toMatchObject({ terms: ["Acme", "New"], termsReady: true });
  });

  it("reports a failed read, keeps it unready, and reads again on retry", async () => {
    const { result } = renderHook(() => useProtectedTerms(null));
    await settle(0, new Error("the vault is busy"));
    expect(result.current).toMatchObject({ terms: [], termsReady: false, termsReadFailed: true });
    act(() => result.current.retry());
    expect(result.current.termsReadFailed).toBe(false);
    expect(result.current.termsReady).toBe(false);
    await settle(1, ["Acme"]);
    await waitFor(() => expect(result.current).toMatchObject({ terms: ["Acme"], termsReady: true }));
  });

  it("is not ready while the same scope is read again, and ready with its words when that read fails", async () => {
    const { result } = renderHook(() => useProtectedTerms("ws-a"));
    await settle(0, ["Acme"]);
    act(() => result.current.retry());
    expect(result.current).toMatchObject({ terms: ["Acme"], termsReady: false });
    await settle(1, new Error("the vault is busy"));
    expect(result.current).toMatchObject({ terms: ["Acme"], termsReady: true, termsReadFailed: true });
  });

  it("stays unready after a failed read of a scope whose words were never read", async () => {
    const { result, rerender } = renderHook(({ scope }) => useProtectedTerms(scope), {
      initialProps: { scope: "ws-a" as string | null },
    });
    await settle(0, ["Acme"]);
    rerender({ scope: "ws-b" });
    await settle(1, new Error("the vault is busy"));
    expect(result.current).toMatchObject({ terms: [], termsReady: false, termsReadFailed: true });
  });
});
