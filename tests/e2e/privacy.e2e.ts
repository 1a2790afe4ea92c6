// Privacy through the serve-mode bridge with the real engine: a document filed in a workspace
// makes its hidden values hidden again in that workspace's questions and nowhere else, an
// answer in filed placeholders comes back with the real values, and no reply but a restored
// answer ever carries an original value.
import { existsSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { binDir, startHost, type Host } from "./support/host";
import { cognitoEnv, registeredPerson, signInAtHost, startCognito, type Cognito } from "./support/standins";

// The document's hidden values: an address the scanner finds, and a hidden word of the
// workspace that is taken off its list after filing, so only the stored map still knows it.
const email = "jane.roe@orionfreight.example";
const hiddenWord = "Operation Bluefinch";
const originals = [email, hiddenWord];

const workspaceId = "ws-freight";

interface Crossing {
  command: string;
  args: unknown;
  status: number;
  body: unknown;
}
const crossings: Crossing[] = [];

let host: Host;

async function call<T>(command: string, args: Record<string, unknown>): Promise<T> {
  const reply = await host.call(command, args);
  crossings.push({ command, args, ...reply });
  if (reply.status !== 200) throw new Error(`${command} failed: ${JSON.stringify(reply.body)}`);
  return reply.body as T;
}

interface ScanResult {
  scanId: string;
  sanitisedText: string;
  redactions: { placeholder: string }[];
}

let cognito: Cognito;

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  cognito = await startCognito();
  host = await startHost({ env: cognitoEnv(cognito) });
  // Documents, hidden words and conversations are the signed-in person's.
  const email = "freight.privacy@example.com";
  await signInAtHost(host, email, await registeredPerson(cognito, email));
});

afterAll(async () => {
  await host?.stop();
  await cognito?.stop();
});

describe("privacy with the real engine", () => {
  let filedText = "";

  it("files a document in a workspace with its values sealed behind tagged placeholders", async () => {
    const now = new Date().toISOString();
    await call("workspace_save", {
      record: { id: workspaceId, name: "Freight", description: "", createdAt: now, updatedAt: now },
    });
    await call("protected_terms_save", { scope: workspaceId, terms: [hiddenWord] });
    const dir = mkdtempSync(join(tmpdir(), "tessaline-doc-"));
    const path = join(dir, "contract.txt");
    writeFileSync(path, `Freight contract.\nReach the carrier at ${email} about ${hiddenWord} before May.\n`);

    const processed = await call<{ scan: ScanResult }>("document_begin", { path, workspaceId });
    expect(processed.scan.sanitisedText).not.toContain(email);
    expect(processed.scan.sanitisedText).not.toContain(hiddenWord);
    const committed = await call<{ id: string; stored: number }>("document_commit", {
      scanId: processed.scan.scanId,
      workspaceId,
    });
    expect(committed.id).toBe(`doc-${processed.scan.scanId}`);
    expect(committed.stored).toBeGreaterThanOrEqual(2);
    // Committing the same scan again stores nothing more and is not an error.
    expect(await call("document_commit", { scanId: processed.scan.scanId, workspaceId })).toEqual(committed);

    const listed = await call<{ id: string; sanitisedText: string }[]>("document_list", { workspaceId });
    expect(listed.map((d) => d.id)).toEqual([committed.id]);
    filedText = listed[0]?.sanitisedText ?? "";
    expect(filedText).toMatch(/\[[A-Z]+(?:_[A-Z0-9]+)*_[0-9a-f]{12}_\d{3}\]/);
    expect(await call("document_list", { workspaceId: null })).toEqual([]);

    // From now on only the stored map knows the hidden word.
    await call("protected_terms_save", { scope: workspaceId, terms: [] });
    expect(await call("protected_terms_in_effect", { workspaceId })).toEqual([]);
  });

  it("hides the document's values in that workspace's questions only", async () => {
    const question = `Draft a note to ${hiddenWord} partners.`;
    const inWorkspace = await call<ScanResult>("chat_scan", { text: question, workspaceId, mode: null });
    expect(inWorkspace.sanitisedText).not.toContain(hiddenWord);
    expect(inWorkspace.redactions.length).toBeGreaterThan(0);

    const inGlobal = await call<ScanResult>("chat_scan", { text: question, workspaceId: null, mode: null });
    expect(inGlobal.sanitisedText).toContain(hiddenWord);
    const unrelated = await call<ScanResult>("chat_scan", { text: "What is due in May?", workspaceId: null });
    expect(unrelated.redactions).toEqual([]);
  });

  it("restores an answer written in filed and scan placeholders, in both bracket forms", async () => {
    const now = new Date().toISOString();
    await call("conversation_save", { record: { id: "c-ws", workspaceId, title: "", startedAt: now } });
    await call("conversation_save", { record: { id: "c-global", workspaceId: null, title: "", startedAt: now } });
    const filed = [...new Set(filedText.match(/\[[A-Z]+(?:_[A-Z0-9]+)*_[0-9a-f]{12}_\d{3}\]/g) ?? [])];
    expect(filed.length).toBeGreaterThanOrEqual(2);
    const white = (p: string) => `\u27E6${p.slice(1, -1)}\u27E7`;
    const answer = `Write to ${filed.join(" and ")}; see also ${filed.map(white).join(" and ")}.`;

    const restored = await call<{ text: string }>("chat_restore", {
      request: { scanId: null, conversationId: "c-ws", text: answer },
    });
    for (const value of originals) expect(restored.text).toContain(value);
    for (const p of filed) {
      expect(restored.text).not.toContain(p);
      expect(restored.text).not.toContain(white(p));
    }
    // Global memory's conversation has no map of this workspace's document.
    const global = await call<{ text: string }>("chat_restore", {
      request: { scanId: null, conversationId: "c-global", text: answer },
    });
    expect(global.text).toBe(answer);

    // The engine restores its own scan's placeholders first.
    const scan = await call<ScanResult>("chat_scan", { text: `Ask ${hiddenWord} today.`, workspaceId });
    const own = scan.redactions[0]?.placeholder ?? "";
    expect(own).not.toBe("");
    const both = await call<{ text: string }>("chat_restore", {
      request: { scanId: scan.scanId, conversationId: "c-ws", text: `${own} and ${filed[0] ?? ""}` },
    });
    expect(both.text).toContain(hiddenWord);
    expect(both.text).not.toMatch(/\[[A-Z]/);
  });

  it("never hands an original to the interface, except in a restored answer", () => {
    expect(crossings.length).toBeGreaterThan(10);
    for (const crossing of crossings) {
      if (crossing.command === "chat_restore") continue;
      const sent = JSON.stringify(crossing.args);
      const reply = JSON.stringify(crossing.body);
      // A value the interface itself sent may come back; any other is a leak.
      for (const value of originals) {
        if (sent.includes(value)) continue;
        expect(reply, `${crossing.command} replied with an original`).not.toContain(value);
      }
    }
  });
});
