import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke, ReplyBrokeOff } from "./invoke";
import { EngineFailure } from "../engine/engineFailure";
import { failureWords } from "../pieces/failureMessage";

afterEach(() => {
  delete window.webkit;
  vi.unstubAllGlobals();
  window.sessionStorage.clear();
});

describe("invoke through the window's message handler", () => {
  it("sends the command and its arguments and answers the value", async () => {
    const postMessage = vi.fn().mockResolvedValue(JSON.stringify({ ok: true, value: "global" }));
    window.webkit = { messageHandlers: { ipc: { postMessage } } };
    await expect(invoke("global_scope_name")).resolves.toBe("global");
    expect(postMessage).toHaveBeenCalledWith({ cmd: "global_scope_name", args: {} });
  });

  it.each([
    [{ code: "vault_error", message: "the vault is busy" }],
    ["invalid args `record` for command `workspace_save`: command workspace_save missing required key record"],
  ])("throws the host's failure value unchanged: %j", async (failure) => {
    const postMessage = vi.fn().mockResolvedValue(JSON.stringify({ ok: false, error: failure }));
    window.webkit = { messageHandlers: { ipc: { postMessage } } };
    await expect(invoke("workspace_save", {})).rejects.toEqual(failure);
  });

  it("fails without words of its own when a streamed result broke off", async () => {
    const postMessage = vi.fn().mockResolvedValue('{"ok":true,"value":{"scanId":"s-1","sanitisedText":"[PERS\u0001}');
    window.webkit = { messageHandlers: { ipc: { postMessage } } };
    await expect(invoke("chat_scan", { text: "x" })).rejects.toBeInstanceOf(ReplyBrokeOff);
  });
});

describe("invoke over the serve-mode HTTP bridge", () => {
  it("posts the arguments with the page's token and answers the value", async () => {
    window.history.replaceState(null, "", "/index.html?token=abc123");
    const fetchMock = vi.fn().mockResolvedValue(new Response(JSON.stringify([]), { status: 200 }));
    vi.stubGlobal("fetch", fetchMock);
    await expect(invoke("workspace_list")).resolves.toEqual([]);
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe("/ipc/workspace_list");
    expect(init.method).toBe("POST");
    expect((init.headers as Record<string, string>)["x-tessaline-token"]).toBe("abc123");
    expect(JSON.parse(init.body as string)).toEqual({});
  });

  it("keeps the token for later calls after the address loses it", async () => {
    window.history.replaceState(null, "", "/index.html?token=kept");
    vi.stubGlobal("fetch", vi.fn().mockResolvedValue(new Response("null", { status: 200 })));
    await invoke("global_scope_name");
    window.history.replaceState(null, "", "/index.html");
    const fetchMock = vi.fn().mockResolvedValue(new Response("null", { status: 200 }));
    vi.stubGlobal("fetch", fetchMock);
    await invoke("global_scope_name");
    const init = fetchMock.mock.calls[0]?.[1] as RequestInit;
    expect((init.headers as Record<string, string>)["x-tessaline-token"]).toBe("kept");
  });

  it("throws the failure body unchanged", async () => {
    const failure = { code: "vault_error", message: "that is not a setting this app keeps" };
    vi.stubGlobal("fetch", vi.fn().mockResolvedValue(new Response(JSON.stringify(failure), { status: 400 })));
    await expect(invoke("setting_read", { key: "x" })).rejects.toEqual(failure);
  });

  it("fails without words of its own when the reply breaks off part-way", async () => {
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(new TextEncoder().encode('{"scanId":"s-1","sanitisedText":"[PERS'));
        controller.error(new TypeError("network error"));
      },
    });
    vi.stubGlobal("fetch", vi.fn().mockResolvedValue(new Response(body, { status: 200 })));
    const failure: unknown = await invoke("chat_scan", { text: "x" }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ReplyBrokeOff);
    // The screens then give their own sentence for an engine that did not respond.
    expect(failureWords(failure)).toBeNull();
    expect(EngineFailure.from(failure).code).toBe("engine_unavailable");
  });
});
