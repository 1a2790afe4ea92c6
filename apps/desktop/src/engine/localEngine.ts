// The interface's client of the local engine. Every operation goes through the host's
// `engine_request` and fails only with an EngineFailure.
import type { EngineMethodName, EngineMethods } from "@tessaline/contracts";
import { engineMethod } from "../bridge/host";
import { EngineFailure } from "./engineFailure";
import type {
  BuiltContext,
  ContextBuildReply,
  Hardware,
  Memory,
  ScanResult,
  VerificationVerdict,
} from "./records";

async function request<M extends EngineMethodName>(
  method: M,
  params: EngineMethods[M]["params"],
): Promise<EngineMethods[M]["result"]> {
  try {
    return await engineMethod(method, params);
  } catch (cause) {
    throw EngineFailure.from(cause);
  }
}

/** A document's text for the context, named by its id and version (a stored document's text never changes). */
export interface DocumentText {
  readonly id: string;
  readonly version: string;
  readonly text: string;
}

// What this page last handed the engine for each scope: document id → version.
const heldDocuments = new Map<string, Map<string, string>>();

function built(reply: ContextBuildReply): BuiltContext {
  const { missingDocuments: _missing, pack, verification, ...rest } = reply;
  if (pack == null || verification == null) {
    throw new EngineFailure("engine_error", "The local processing engine did not respond. Restart Tessaline and try again.");
  }
  return { ...rest, pack, verification };
}

export const LocalEngine = {
  /** Whether the engine answers. Offered, not called by any screen. */
  async ping(): Promise<boolean> {
    // A bare null is read as no answer, as are the other replies read member by member below.
    const reply: { pong?: unknown } | null = await request("ping", {});
    return reply?.pong === true;
  },

  hardware(): Promise<Hardware> {
    return request("hardware.detect", {});
  },

  /**
   * Scans a text directly in the engine. Offered, not called by any screen: chats are
   * scanned through the host, which adds the hidden words.
   */
  scanText(
    text: string,
    mode?: string,
    style?: string,
    protectedTerms?: readonly string[],
  ): Promise<ScanResult> {
    return request("privacy.scanText", {
      text,
      ...(mode !== undefined ? { mode } : {}),
      ...(style !== undefined ? { style } : {}),
      ...(protectedTerms !== undefined && protectedTerms.length > 0 ? { protectedTerms } : {}),
    });
  },

  async keepInClear(scanId: string, placeholders: readonly string[]): Promise<void> {
    await request("privacy.keepInClear", { scanId, placeholders });
  },

  /** The text that would leave: the scan's outbound text with the keep-in-clear choices. */
  async sanitise(scanId: string, text: string): Promise<string> {
    const reply = await request("privacy.sanitise", { scanId, text });
    return reply.sanitisedText;
  },

  verifyOutbound(text: string): Promise<VerificationVerdict> {
    return request("privacy.verifyOutbound", { text });
  },

  /** Ends a scan and drops its mapping; the caller decides whether a failure matters. */
  async closeScan(scanId: string): Promise<void> {
    await request("privacy.closeScan", { scanId });
  },

  /**
   * Builds the context pack for a question from the scope's documents. The engine keeps the
   * texts it was given for a scope by document id and version, so a document it holds goes by
   * name only; when it answers that it lacks some (it was restarted, or let them go), every
   * text goes again.
   */
  async buildContext(query: string, workspaceId: string | null, documents?: readonly DocumentText[]): Promise<BuiltContext> {
    if (documents === undefined) return built(await request("context.build", { query, workspaceId }));
    const place = workspaceId === null ? "g" : `w:${workspaceId}`;
    const known = heldDocuments.get(place);
    const listed = documents.map((d) => (known?.get(d.id) === d.version ? { id: d.id, version: d.version } : { ...d }));
    let reply = await request("context.build", { query, workspaceId, documents: listed });
    if ((reply.missingDocuments?.length ?? 0) > 0) {
      reply = await request("context.build", { query, workspaceId, documents: documents.map((d) => ({ ...d })) });
    }
    const result = built(reply);
    heldDocuments.set(place, new Map(documents.map((d) => [d.id, d.version])));
    return result;
  },

  async remember(content: string, workspaceId: string | null, source: string): Promise<void> {
    await request("memory.remember", { content, workspaceId, source, confidence: 0.9 });
  },

  async searchMemories(text = "", limit = 50): Promise<Memory[]> {
    const reply: { memories?: readonly Memory[] | null } | null = await request("memory.search", {
      text,
      limit,
    });
    return [...(reply?.memories ?? [])];
  },

  async pinMemory(memoryId: string, pinned: boolean): Promise<void> {
    await request("memory.pin", { memoryId, pinned });
  },

  async editMemory(memoryId: string, content: string): Promise<void> {
    await request("memory.edit", { memoryId, content });
  },

  async forget(memoryId: string): Promise<void> {
    await request("memory.forget", { memoryId });
  },

  async forgetWorkspace(workspaceId: string): Promise<void> {
    await request("memory.forgetWorkspace", { workspaceId });
  },

  async summarise(text: string, sentences = 3): Promise<string> {
    const reply: { summary?: string | null } | null = await request("summary.text", {
      text,
      sentences,
    });
    return reply?.summary ?? "";
  },
};
