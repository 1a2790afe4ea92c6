// Writes the interface's typed client from the bridge's table (bridge.contract.json): record
// and choice types, the argument and result types of every command and engine method, and one
// function per command. `npm run contracts:generate` writes bridgeClient.generated.ts again.

type Fields = Readonly<Record<string, string>>;

export interface BridgeTable {
  readonly choices: Readonly<Record<string, readonly string[]>>;
  readonly records: Readonly<Record<string, Fields>>;
  readonly commands: readonly {
    readonly name: string;
    readonly runs: string;
    readonly args: Fields;
    readonly result: string;
    readonly original?: boolean;
    readonly pending?: boolean;
  }[];
  readonly engineMethods: readonly {
    readonly name: string;
    readonly callers: string;
    readonly params: Fields;
    readonly result: string;
  }[];
}

const scalars: Readonly<Record<string, string>> = {
  text: "string",
  flag: "boolean",
  integer: "number",
  number: "number",
  any: "unknown",
  nothing: "null",
};

function typeOf(kind: string, table: BridgeTable): string {
  if (kind.endsWith("|null")) return `${typeOf(kind.slice(0, -5), table)} | null`;
  if (kind.endsWith("[]")) return `readonly ${typeOf(kind.slice(0, -2), table)}[]`;
  if (kind.endsWith("{}")) return `Readonly<Record<string, ${typeOf(kind.slice(0, -2), table)}>>`;
  const scalar = scalars[kind];
  if (scalar !== undefined) return scalar;
  if (kind in table.records || kind in table.choices) return kind;
  throw new Error(`unknown kind ${kind}`);
}

// A top-level result list is the caller's own to sort and keep.
function resultType(kind: string, table: BridgeTable): string {
  if (kind.endsWith("[]") && !kind.endsWith("[]|null")) return `${typeOf(kind.slice(0, -2), table)}[]`;
  return typeOf(kind, table);
}

function member(name: string, kind: string, table: BridgeTable): string {
  if (kind.endsWith("?")) return `readonly ${name}?: ${typeOf(kind.slice(0, -1), table)} | null;`;
  return `readonly ${name}: ${typeOf(kind, table)};`;
}

function objectType(fields: Fields, table: BridgeTable, indent: string): string {
  const entries = Object.entries(fields);
  if (entries.length === 0) return "Record<string, never>";
  return `{\n${entries.map(([n, k]) => `${indent}  ${member(n, k, table)}`).join("\n")}\n${indent}}`;
}

export function generateBridgeClient(table: BridgeTable): string {
  const out: string[] = [
    "// Generated from bridge.contract.json by generateBridgeClient.ts: change the table, then run",
    "// `npm run contracts:generate`. The host checks its commands against the same table.",
    "",
  ];
  for (const [name, values] of Object.entries(table.choices)) {
    out.push(`export type ${name} = ${values.map((v) => JSON.stringify(v)).join(" | ")};`, "");
  }
  for (const [name, fields] of Object.entries(table.records)) {
    out.push(`export interface ${name} ${objectType(fields, table, "")}`, "");
  }
  out.push("/** Every host command: how it runs, its arguments and its result. */");
  out.push("export interface HostCommands {");
  for (const c of table.commands) {
    out.push(`  ${c.name}: {`);
    out.push(`    runs: ${JSON.stringify(c.runs)};`);
    out.push(`    args: ${objectType(c.args, table, "    ")};`);
    out.push(`    result: ${resultType(c.result, table)};`);
    out.push("  };");
  }
  out.push("}", "");
  out.push("export type HostCommandName = keyof HostCommands;", "");
  out.push("/** The engine methods the interface may send through `engine_request`. */");
  out.push("export interface EngineMethods {");
  for (const m of table.engineMethods.filter((e) => e.callers === "interface")) {
    out.push(`  ${JSON.stringify(m.name)}: {`);
    out.push(`    params: ${objectType(m.params, table, "    ")};`);
    out.push(`    result: ${resultType(m.result, table)};`);
    out.push("  };");
  }
  out.push("}", "");
  out.push("export type EngineMethodName = keyof EngineMethods;", "");
  out.push("/** Carries one call to the host; fails with the host's failure value unchanged. */");
  out.push("export type BridgeSend = <T>(command: HostCommandName, args?: object) => Promise<T>;", "");
  out.push("/** One function per host command, each taking the table's arguments. */");
  out.push("export function makeHostClient(send: BridgeSend) {");
  out.push("  return {");
  for (const c of table.commands) {
    const result = `HostCommands[${JSON.stringify(c.name)}]["result"]`;
    if (Object.keys(c.args).length === 0) {
      out.push(`    ${c.name}: () => send<${result}>(${JSON.stringify(c.name)}),`);
    } else {
      out.push(
        `    ${c.name}: (args: HostCommands[${JSON.stringify(c.name)}]["args"]) =>`,
        `      send<${result}>(${JSON.stringify(c.name)}, args),`,
      );
    }
  }
  out.push("  };");
  out.push("}", "");
  out.push("export type HostClient = ReturnType<typeof makeHostClient>;", "");
  return out.join("\n");
}
