import { describe, expect, it, vi } from "vitest";
import { PlaceDocuments } from "./placeDocuments";
import type { DocumentRecord } from "./vaultRecords";

const record = (id: string, text: string) => ({ id, createdAt: `2026-01-0${id.length}T10:00:00+00:00`, sanitisedText: text }) as DocumentRecord;

function rig() {
  const stored = new Map<string | null, DocumentRecord[]>([
    [null, [record("g1", "Memo on [PERSON_001].")]],
    ["ws-a", [record("a1", "Lease of [ADDRESS_001]."), record("a22", "   ")]],
  ]);
  // Each read waits for the test to let it finish, so a change can land while it is out.
  const pending: (() => void)[] = [];
  const read = vi.fn(
    (workspaceId: string | null) =>
      new Promise<DocumentRecord[]>((resolve) => {
        const now = [...(stored.get(workspaceId) ?? [])];
        pending.push(() => resolve(now));
      }),
  );
  let hostSays: (workspaceId: string | null) => void = () => undefined;
  const kept = new PlaceDocuments(read, (changed) => {
    hostSays = changed;
  });
  const finish = async <T>(call: Promise<T>): Promise<T> => {
    await Promise.resolve();
    while (pending.length > 0) pending.shift()?.();
    return call;
  };
  return { stored, read, kept, finish, hostSays: (ws: string | null) => hostSays(ws) };
}

describe("PlaceDocuments", () => {
  it("reads a place once with its texts, then names its documents without reading until it changes", async () => {
    const r = rig();
    const lease = { id: "a1", version: "2026-01-02T10:00:00+00:00" };
    expect(await r.finish(r.kept.documents("ws-a"))).toEqual([{ ...lease, text: "Lease of [ADDRESS_001]." }]);
    expect(await r.kept.documents("ws-a")).toEqual([lease]);
    expect(r.read).toHaveBeenCalledTimes(1);
    // An engine that lacks the texts gets them from a fresh read, which renews the names too.
    r.stored.get("ws-a")?.push(record("a333", "Deed."));
    expect((await r.finish(r.kept.texts("ws-a"))).map((d) => d.id)).toEqual(["a1", "a333"]);
    expect((await r.kept.documents("ws-a")).map((d) => d.id)).toEqual(["a1", "a333"]);
  });

  it.each<[string, (r: ReturnType<typeof rig>) => void, { "ws-a": boolean; global: boolean }]>([
    ["the host says the place changed", (r) => r.hostSays("ws-a"), { "ws-a": true, global: false }],
    ["the host says Global memory changed", (r) => r.hostSays(null), { "ws-a": false, global: true }],
    ["this page changed the place", (r) => r.kept.changed("ws-a"), { "ws-a": true, global: false }],
    ["the account changed", (r) => r.kept.dropAll(), { "ws-a": true, global: true }],
  ])("reads again only what changed when %s", async (_name, change, readAgain) => {
    const r = rig();
    await r.finish(r.kept.documents("ws-a"));
    await r.finish(r.kept.documents(null));
    change(r);
    r.read.mockClear();
    await r.finish(r.kept.documents("ws-a"));
    await r.finish(r.kept.documents(null));
    expect(r.read.mock.calls.map(([ws]) => ws)).toEqual([...(readAgain["ws-a"] ? ["ws-a"] : []), ...(readAgain.global ? [null] : [])]);
  });

  it.each<[string, (r: ReturnType<typeof rig>) => void]>([
    ["the place changes", (r) => r.hostSays("ws-a")],
    ["the account changes", (r) => r.kept.dropAll()],
  ])("does not keep a read that was out when %s", async (_name, change) => {
    const r = rig();
    const out = r.kept.documents("ws-a");
    change(r);
    await r.finish(out);
    await r.finish(r.kept.documents("ws-a"));
    expect(r.read).toHaveBeenCalledTimes(2);
  });
});
