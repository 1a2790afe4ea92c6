import { beforeEach, describe, expect, it, vi } from "vitest";

const settings = new Map<string, string>();
const failures: { next: unknown } = { next: null };

vi.mock("../../bridge/invoke", () => ({
  invoke: vi.fn(async (command: string, args: { key: string; value?: string }) => {
    await Promise.resolve();
    if (failures.next !== null) {
      const failure = failures.next;
      failures.next = null;
      throw failure;
    }
    if (command === "setting_read") return settings.get(args.key) ?? null;
    if (command === "setting_write") {
      settings.set(args.key, args.value ?? "");
      return null;
    }
    throw new Error(`unexpected command ${command}`);
  }),
}));

const { ValueMeter, valueMeterKey } = await import("./ValueMeter");

describe("ValueMeter", () => {
  beforeEach(() => {
    settings.clear();
    failures.next = null;
  });

  it("starts a total with the first answer and adds to it", async () => {
    await ValueMeter.add(12, new Date("2026-12-14T10:00:00Z"));
    await ValueMeter.add(3, new Date("2026-12-15T10:00:00Z"));
    expect(JSON.parse(settings.get(valueMeterKey) ?? "")).toEqual({
      minutes: 15,
      answers: 2,
      since: "2026-12-14T10:00:00.000Z",
    });
    expect(await ValueMeter.read()).toEqual({ minutes: 15, answers: 2, since: "2026-12-14T10:00:00.000Z" });
  });

  it("reads no total as null", async () => {
    expect(await ValueMeter.read()).toBeNull();
  });

  it("starts again after a damaged total", async () => {
    settings.set(valueMeterKey, "{not json");
    expect(await ValueMeter.read()).toBeNull();
    await ValueMeter.add(7, new Date("2026-12-14T11:00:00Z"));
    expect(await ValueMeter.read()).toEqual({ minutes: 7, answers: 1, since: "2026-12-14T11:00:00.000Z" });
  });

  it("loses no answer when two finish together", async () => {
    await Promise.all([ValueMeter.add(5), ValueMeter.add(6), ValueMeter.add(7)]);
    expect(await ValueMeter.read()).toMatchObject({ minutes: 18, answers: 3 });
  });

  it("lets the host's failure through unchanged, and the next answer still counts", async () => {
    const failure = { code: "vault_error", message: "the vault is busy" };
    failures.next = failure;
    await expect(ValueMeter.add(5)).rejects.toBe(failure);
    await ValueMeter.add(4);
    expect(await ValueMeter.read()).toMatchObject({ minutes: 4, answers: 1 });
  });

  it("refuses minutes that are not a number, keeping the total", async () => {
    await ValueMeter.add(2);
    await expect(ValueMeter.add(Number.NaN)).rejects.toThrow(RangeError);
    expect(await ValueMeter.read()).toMatchObject({ minutes: 2, answers: 1 });
  });
});
