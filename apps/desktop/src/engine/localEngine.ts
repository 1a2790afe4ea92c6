// The interface's client of the local engine. Every operation goes through the host's
// `engine_request` and fails only with an EngineFailure.
import type { EngineMethodName, EngineMethods } from "@tessaline/contracts";
import { engineMethod } from "../bridge/host";
import { EngineFailure } from "./engineFailure";
import type {
  BuiltContext,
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

  buildContext(
    query: string,
    workspaceId: string | null,
    documentContext?: readonly string[],
  ): Promise<BuiltContext> {
    return request("context.build", {
      query,
      workspaceId,
      ...(documentContext !== undefined ? { documentContext } : {}),
    });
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
