import { readFileSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import table from "./bridge.contract.json";
import { generateBridgeClient, type BridgeTable } from "./generateBridgeClient";

const generatedPath = fileURLToPath(new URL("./bridgeClient.generated.ts", import.meta.url));

describe("the interface's client of the host", () => {
  it("is generated from the current table", () => {
    const expected = generateBridgeClient(table as unknown as BridgeTable);
    // `npm run contracts:generate` sets this to write the file instead of comparing it.
    if (process.env.TESSALINE_WRITE_BRIDGE_CLIENT === "1") writeFileSync(generatedPath, expected);
    expect(readFileSync(generatedPath, "utf8")).toBe(expected);
  });

  it("refuses a table that names a kind it does not define", () => {
    const broken = { ...(table as unknown as BridgeTable), commands: [{ name: "x", runs: "Sync", args: { a: "Nowhere" }, result: "nothing" }] };
    expect(() => generateBridgeClient(broken)).toThrow("unknown kind Nowhere");
  });
});
