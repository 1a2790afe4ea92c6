// The interface's client of the local engine. Every operation goes through the host's
// `engine_request` and fails only with an EngineFailure.
import { invoke } from "../bridge/invoke";
import { EngineFailure } from "./engineFailure";
import type {
  BuiltContext,
  Hardware,
  Memory,
  ScanResult,
  VerificationVerdict,
} from "./records";

async function request<T>(method: string, params: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>("engine_request", { method, params });
  } catch (cause) {
    throw EngineFailure.from(cause);
  }
}

export const LocalEngine = {
  /** Whether the engine answers. Offered, not called by any screen. */
  async ping(): Promise<boolean> {
    const reply = await request<{ pong?: unknown } | null>("ping", {});
    return reply?.pong === true;
  },

  hardware(): Promise<Hardware> {
    return request<Hardware>("hardware.detect", {});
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
    const params: Record<string, unknown> = { text };
    if (mode !== undefined) params.mode = mode;
    if (style !== undefined) params.style = style;
    if (protectedTerms !== undefined && protectedTerms.length > 0) {
      params.protectedTerms = protectedTerms;
    }
    return request<ScanResult>("privacy.scanText", params);
  },

  async keepInClear(scanId: string, placeholders: readonly string[]): Promise<void> {
    await request("privacy.keepInClear", { scanId, placeholders });
  },

  /** The text that would leave: the scan's outbound text with the keep-in-clear choices. */
  async sanitise(scanId: string, text: string): Promise<string> {
    const reply = await request<{ sanitisedText: string }>("privacy.sanitise", { scanId, text });
    return reply.sanitisedText;
  },

  verifyOutbound(text: string): Promise<VerificationVerdict> {
    return request<VerificationVerdict>("privacy.verifyOutbound", { text });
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
    const params: Record<string, unknown> = { query, workspaceId };
    if (documentContext !== undefined) params.documentContext = documentContext;
    return request<BuiltContext>("context.build", params);
  },

  async remember(content: string, workspaceId: string | null, source: string): Promise<void> {
    await request("memory.remember", { content, workspaceId, source, confidence: 0.9 });
  },

  async searchMemories(text = "", limit = 50): Promise<Memory[]> {
    const reply = await request<{ memories?: Memory[] } | null>("memory.search", { text, limit });
    return reply?.memories ?? [];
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
    const reply = await request<{ summary?: string } | null>("summary.text", { text, sentences });
    return reply?.summary ?? "";
  },
};
