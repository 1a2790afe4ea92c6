import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a), inWindow: () => true }));

import { RecogniserModel } from "@tessaline/contracts";
import type { WorkspaceRecord } from "../../clients/vaultRecords";
import { DocumentsScreen } from "./DocumentsScreen";

const acme: WorkspaceRecord = { id: "w1", name: "Acme", description: "", createdAt: "c", updatedAt: "u" };

// The host as the screen sees it: the hidden words kept per scope key, and every call recorded.
let words: Record<string, string[]>;
let host: Record<string, (args: Record<string, unknown>) => unknown>;
const calls = (name: string) => invoke.mock.calls.filter(([c]) => c === name).map(([, a]) => a as Record<string, unknown>);

const scan = (text: string) => ({
  scanId: "s1",
  sanitisedText: text,
  redactions: [],
  needsReview: [],
  countsByCategory: { person: 1 },
  routing: { mode: "standard", detectorsUsed: [] },
  degraded: [],
});

beforeEach(() => {
  words = { global: ["Falcon"], w1: [] };
  host = {
    document_list: () => [],
    protected_terms_load: (a) => words[a.scope as string] ?? [],
    protected_terms_in_effect: (a) => [...(words.global ?? []), ...(a.workspaceId ? (words[a.workspaceId as string] ?? []) : [])],
    protected_terms_save: (a) => {
      words[a.scope as string] = a.terms as string[];
      return null;
    },
    dialog_open: () => "/home/nell/minutes.txt",
    document_begin: () => ({
      document: { filename: "minutes.txt", format: "text", sha256: "x", sizeBytes: 2048, characterCount: 1234, usedOcr: false, pageCount: null, degraded: [] },
      scan: scan("[PERSON_001] met Falcon about Osprey."),
    }),
    document_rescan: () => scan("[PERSON_001] met Falcon about [REDACTED_001]."),
    document_commit: () => ({ id: "doc-s1", stored: 2 }),
    engine_request: () => null,
  };
  invoke.mockReset();
  invoke.mockImplementation(async (command: string, args: Record<string, unknown> = {}) => {
    const answer = host[command];
    if (!answer) throw { code: "vault_error", message: `no ${command} here` };
    return answer(args);
  });
});
afterEach(cleanup);

async function toReview() {
  render(<DocumentsScreen workspaces={[acme]} workspace={acme} onActivate={() => undefined} />);
  fireEvent.click(await screen.findByRole("button", { name: "Add your first document" }));
  await screen.findByTestId("confirming");
  await waitFor(() => expect(calls("protected_terms_in_effect").length).toBeGreaterThanOrEqual(2));
  fireEvent.click(screen.getByRole("button", { name: "Read and check the file" }));
  await screen.findByTestId("review");
}

describe("the documents screen", () => {
  it("says in the review what each placeholder stands for, restored on this computer, and hides a marked phrase", async () => {
    host.document_begin = () => ({
      document: { filename: "statement.txt", format: "text", sha256: "x", sizeBytes: 90, characterCount: 90, usedOcr: false, pageCount: null, degraded: [] },
      scan: {
        ...scan("[PERSON_001]: Kaveri Textiles paid [PERSON_001] on ([PHONE_001])."),
        redactions: [
          { start: 0, end: 10, category: "person", placeholder: "[PERSON_001]", confidence: 0.93, detector: "t", disposition: "autoRedact" },
          { start: 40, end: 52, category: "phone", placeholder: "[PHONE_001]", confidence: 0.99, detector: "t", disposition: "autoRedact" },
        ],
      },
    });
    const originals: Record<string, string> = { "[PERSON_001]": "Meera Iyer", "[PHONE_001]": "+91 98450 12345" };
    host.chat_restore = (a) => {
      const request = a.request as { scanId: string; conversationId: null; text: string };
      return { text: request.text.replace(/\[[A-Z_0-9]+\]/g, (p) => originals[p] ?? p) };
    };
    await toReview();
    const rows = await screen.findByTestId("review-rows");
    await waitFor(() => expect(rows.textContent).toContain("Meera Iyer"));
    expect(rows.textContent).toContain("+91 98450 12345");
    expect(rows.textContent).toContain("2 places");
    expect(calls("chat_restore")[0]?.request).toMatchObject({ scanId: "s1", conversationId: null });
    // "[PERSON_001]:" is the placeholder, not a word to hide (its row's keep-in-clear is another thing).
    expect(screen.queryByRole("button", { name: /^(?!Keep in clear: ).*PERSON_001/ })).toBeNull();

    const kaveri = screen.getByRole("button", { name: "Kaveri" });
    kaveri.focus();
    fireEvent.keyDown(kaveri, { key: "ArrowRight", shiftKey: true });
    fireEvent.click(await screen.findByRole("button", { name: "Hide “Kaveri Textiles” as one hidden word" }));
    await waitFor(() => expect(words.w1).toEqual(["Kaveri Textiles"]));
  });

  it("files into the workspace being viewed, and refuses a save until a new word is in the preview", async () => {
    await toReview();
    expect(calls("document_begin")[0]).toMatchObject({ workspaceId: "w1", mode: "standard", allowOcr: true });
    expect(screen.getByRole("heading", { name: "1 thing will be hidden" })).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Osprey." }));
    await screen.findByTestId("stale-notice");
    expect(words.w1).toEqual(["Osprey"]);
    fireEvent.click(screen.getByRole("button", { name: "Save to Acme" }));
    expect((await screen.findByTestId("documents-message")).textContent).toBe(
      "Your hidden words changed after this scan. Update the preview so they are applied, then save.",
    );
    expect(calls("document_commit")).toEqual([]);

    fireEvent.click(screen.getByRole("button", { name: "Update preview" }));
    await waitFor(() => expect(screen.queryByTestId("stale-notice")).toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Save to Acme" }));
    await screen.findByText("Saved to Acme. You can close this now.");
    expect(calls("document_commit")).toEqual([{ scanId: "s1", workspaceId: "w1" }]);
    expect(screen.getByRole("heading", { name: "2 things are hidden" })).toBeTruthy();

    // The filed scan is gone from the engine: "Done" asks for nothing more, so shows no error.
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    await screen.findByRole("button", { name: "Add your first document" });
    expect(calls("engine_request").filter((a) => JSON.stringify(a).includes("closeScan"))).toEqual([]);
    expect(screen.queryByTestId("engine-problem")).toBeNull();
  });

  it("keeps a finding in clear when asked, before the document is filed", async () => {
    host.document_begin = () => ({
      document: { filename: "form.txt", format: "text", sha256: "x", sizeBytes: 20, characterCount: 20, usedOcr: false, pageCount: null, degraded: [] },
      scan: {
        ...scan("[PERSON_001] of birth: [DATE_OF_BIRTH_001]"),
        redactions: [
          { start: 0, end: 4, category: "person", placeholder: "[PERSON_001]", confidence: 0.7, detector: "d", disposition: "autoRedact" },
          { start: 15, end: 25, category: "dateOfBirth", placeholder: "[DATE_OF_BIRTH_001]", confidence: 0.95, detector: "d", disposition: "autoRedact" },
        ],
      },
    });
    await toReview();
    expect(screen.getByRole("heading", { name: "2 things will be hidden" })).toBeTruthy();
    const keep = screen.getByRole("button", { name: "Keep in clear: [PERSON_001]" });
    fireEvent.click(keep);
    expect(screen.getByRole("button", { name: "Hide again: [PERSON_001]" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("heading", { name: "1 thing will be hidden" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Save to Acme" }));
    await screen.findByText("Saved to Acme. You can close this now.");
    const kept = calls("engine_request").filter((a) => a.method === "privacy.keepInClear");
    expect(kept).toEqual([{ method: "privacy.keepInClear", params: { scanId: "s1", placeholders: ["[PERSON_001]"] } }]);
    // The decision reaches the engine before the filing does.
    const order = invoke.mock.calls.map(([c]) => c);
    expect(order.lastIndexOf("engine_request")).toBeLessThan(order.indexOf("document_commit"));
  });

  it("answers every press of save: a refusal pressed again shows again, and a save after the update goes through", async () => {
    await toReview();
    fireEvent.click(screen.getByRole("button", { name: "Osprey." }));
    await screen.findByTestId("stale-notice");
    fireEvent.click(screen.getByRole("button", { name: "Save to Acme" }));
    const first = await screen.findByTestId("documents-message");
    fireEvent.click(screen.getByRole("button", { name: "Save to Acme" }));
    // The same words again, as a new notice: the press is seen and announced, not lost.
    await waitFor(() => expect(screen.getByTestId("documents-message")).not.toBe(first));
    expect(screen.getAllByTestId("documents-message")).toHaveLength(1);

    fireEvent.click(screen.getByRole("button", { name: "Update preview" }));
    await waitFor(() => expect(screen.queryByTestId("stale-notice")).toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Save to Acme" }));
    await screen.findByText("Saved to Acme. You can close this now.");
    expect(screen.queryByTestId("documents-message")).toBeNull();
  });

  it("says once that names may be missed without the recogniser, with the download beside it", async () => {
    const absent = RecogniserModel.degraded.absent;
    host.recogniser_state = () => ({
      model: RecogniserModel.name,
      revision: RecogniserModel.revision,
      installed: false,
      activity: "idle",
      doneBytes: 0,
      totalBytes: 300 * 1048576,
      files: [],
      problem: null,
    });
    const begin = host.document_begin;
    host.document_begin = (a) => {
      const read = begin?.(a) as { document: unknown; scan: ReturnType<typeof scan> };
      return { ...read, scan: { ...read.scan, degraded: [absent, "The third page could not be read."] } };
    };
    await toReview();
    expect(await screen.findByRole("button", { name: "Download the name recogniser (300.0 MB)" })).toBeTruthy();
    expect(screen.getAllByText(absent)).toHaveLength(1);
    expect(screen.getByText("The third page could not be read.")).toBeTruthy();
  });

  it("refuses to unhide a word the workspace inherits from Global memory", async () => {
    await toReview();
    fireEvent.click(screen.getByRole("button", { name: "Falcon" }));
    expect((await screen.findByTestId("documents-message")).textContent).toBe(
      '"Falcon" is hidden for all of Global memory. Remove it from the Global memory list to unhide it here.',
    );
    expect(calls("protected_terms_save")).toEqual([]);
  });

  it("removes an owned word typed again in the Add field", async () => {
    words.w1 = ["Osprey"];
    await toReview();
    fireEvent.change(screen.getByLabelText("Type a word or name"), { target: { value: "  Osprey " } });
    fireEvent.click(screen.getByRole("button", { name: "Add" }));
    await waitFor(() => expect(words.w1).toEqual([]));
  });

  it("shows the setup card when the engine is not installed", async () => {
    host.document_begin = () => {
      throw { code: "engine_not_installed", message: "The local reading engine is not installed with this copy of Tessaline." };
    };
    render(<DocumentsScreen workspaces={[]} workspace={null} onActivate={() => undefined} />);
    fireEvent.click(await screen.findByRole("button", { name: "Add your first document" }));
    await screen.findByTestId("confirming");
    await waitFor(() => expect(calls("protected_terms_load").length).toBeGreaterThanOrEqual(2));
    fireEvent.click(screen.getByRole("button", { name: "Read and check the file" }));
    await screen.findByTestId("engine-missing");
  });

  it("shows no empty-list card when the list cannot be read", async () => {
    host.document_list = () => {
      throw { code: "vault_error", message: "the vault could not be read or written" };
    };
    render(<DocumentsScreen workspaces={[]} workspace={null} onActivate={() => undefined} />);
    expect((await screen.findByTestId("documents-message")).textContent).toBe(
      "Tessaline could not read the documents in this place from the vault.",
    );
    expect(screen.queryByTestId("no-documents")).toBeNull();
  });

  describe("a file dropped onto the window", () => {
    // As the host tells the page in the window.
    const hostEvent = (name: string, detail: unknown) =>
      act(() => {
        document.dispatchEvent(new CustomEvent("tessaline-host-event", { detail: JSON.stringify({ name, detail }) }));
      });
    const drop = (detail: { path: string | null; name: string | null; items: number }) =>
      hostEvent("document.dropped", detail);
    const drag = (type: "dragEnter" | "dragLeave") => hostEvent("document.dragging", { over: type === "dragEnter" });

    it("is taken while choosing, into the place being viewed, and lights the drop zone while dragged", async () => {
      render(<DocumentsScreen workspaces={[acme]} workspace={acme} onActivate={() => undefined} />);
      const zone = await screen.findByTestId("drop-zone");
      expect(zone.textContent).toContain("Or drop a file onto this window");
      drag("dragEnter");
      expect(zone.className).toContain("drop-zone-active");
      expect(zone.textContent).toContain("Drop it to add it to Acme");
      drag("dragLeave");
      expect(zone.className).not.toContain("drop-zone-active");

      drop({ path: "/home/nell/Lease 2026.pdf", name: "Lease 2026.pdf", items: 3 });
      const confirming = await screen.findByTestId("confirming");
      expect(confirming.textContent).toContain("Step 2 of 4 · Lease 2026.pdf");
      expect(screen.getByTestId("drop-note").textContent).toBe(
        "Only one file is added at a time, so Tessaline took Lease 2026.pdf. Add the others after it.",
      );
      await waitFor(() => expect(calls("protected_terms_in_effect").length).toBeGreaterThanOrEqual(2));
      fireEvent.click(screen.getByRole("button", { name: "Read and check the file" }));
      await screen.findByTestId("review");
      expect(calls("document_begin")[0]).toMatchObject({ path: "/home/nell/Lease 2026.pdf", workspaceId: "w1" });
      expect(calls("document_commit")).toEqual([]);
    });

    it("says so when nothing dropped is a file, and never replaces a file under way", async () => {
      render(<DocumentsScreen workspaces={[acme]} workspace={acme} onActivate={() => undefined} />);
      await screen.findByTestId("drop-zone");
      drop({ path: null, name: null, items: 1 });
      expect((await screen.findByTestId("documents-message")).textContent).toBe(
        "Only a file on this computer can be added, not a folder.",
      );

      fireEvent.click(screen.getByRole("button", { name: "Add your first document" }));
      await screen.findByTestId("confirming");
      expect(screen.queryByTestId("documents-message")).toBeNull();
      drag("dragEnter");
      expect(screen.getByTestId("drop-refused").textContent).toBe("Finish with minutes.txt first, then drop the next file.");
      drop({ path: "/home/nell/other.pdf", name: "other.pdf", items: 1 });
      drag("dragLeave");
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(screen.getByTestId("confirming").textContent).toContain("Step 2 of 4 · minutes.txt");
      expect(screen.queryByTestId("drop-refused")).toBeNull();
    });
  });
});
