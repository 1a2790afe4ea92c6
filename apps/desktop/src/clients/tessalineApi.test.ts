import { afterEach, describe, expect, it, vi } from "vitest";
import { ApiRejected, ApiUnavailable } from "./apiErrors";
import { TessalineApi } from "./tessalineApi";

afterEach(() => vi.unstubAllGlobals());

function reply(body: string | null, status = 200, headers: Record<string, string> = {}): Response {
  return new Response(body, { status, headers });
}

function stubFetch(...responses: (Response | Error)[]) {
  const mock = vi.fn();
  for (const r of responses) {
    if (r instanceof Error) mock.mockRejectedValueOnce(r);
    else mock.mockResolvedValueOnce(r);
  }
  vi.stubGlobal("fetch", mock);
  return mock;
}

function sse(...chunks: string[]): Response {
  const encoder = new TextEncoder();
  return new Response(
    new ReadableStream({
      start(c) {
        for (const chunk of chunks) c.enqueue(encoder.encode(chunk));
        c.close();
      },
    }),
    { status: 200, headers: { "content-type": "text/event-stream" } },
  );
}

const result = { text: "Hello [PERSON_001]", model: "m", modelLabel: "M", costMicros: 120, expertise: {} };

describe("send", () => {
  it("strips every trailing slash of the base address", async () => {
    const fetchMock = stubFetch(reply("{}"));
    await new TessalineApi("http://svc.test//").currentAccount("tok");
    expect(fetchMock.mock.calls[0]?.[0]).toBe("http://svc.test/auth/me");
  });

  it("sends the headers in their order of precedence, and a JSON body", async () => {
    const fetchMock = stubFetch(reply("{}"));
    await new TessalineApi("http://svc.test").acceptConsent(
      "tok",
      { termsVersion: "t", privacyVersion: "p", confirmedAdult: true, installationId: null },
      "0.1.2",
    );
    const init = fetchMock.mock.calls[0]?.[1] as RequestInit;
    expect(init.method).toBe("POST");
    expect(init.headers).toEqual({
      accept: "application/json",
      "x-tessaline-version": "0.1.2",
      authorization: "Bearer tok",
      "content-type": "application/json",
    });
    expect(JSON.parse(init.body as string)).toMatchObject({ termsVersion: "t" });
  });

  it("sends no authorization and no body where there are none", async () => {
    const fetchMock = stubFetch(reply(null, 204), reply("{}"));
    const api = new TessalineApi("http://svc.test");
    await api.reportInstallation(null, { installationId: "i", platform: "linux", osVersion: "x", appVersion: "0.1.2" });
    expect((fetchMock.mock.calls[0]?.[1] as RequestInit).headers).not.toHaveProperty("authorization");
    await api.models("tok");
    expect((fetchMock.mock.calls[1]?.[1] as RequestInit).body).toBeUndefined();
  });

  it("answers nothing for a 204 without reading the body", async () => {
    const response = reply(null, 204);
    const text = vi.spyOn(response, "text");
    stubFetch(response);
    await expect(new TessalineApi("http://svc.test").closeAccount("tok")).resolves.toBeUndefined();
    expect(text).not.toHaveBeenCalled();
  });

  it.each([
    [500, "<html>oops</html>", 500, "unexpected_error", "That request did not succeed."],
    [429, '{"error":{"code":"quota_exceeded"}}', 429, "unexpected_error", "That request did not succeed."],
    [429, '{"error":{"code":"quota_exceeded","message":"No credit left."}}', 429, "quota_exceeded", "No credit left."],
    [404, '{"data":{"error":{"code":"not_found","message":"x"}}}', 404, "unexpected_error", "That request did not succeed."],
  ])("a %i reply with %s is rejected as it says", async (status, body, s, code, message) => {
    stubFetch(reply(body, status));
    const failure = await new TessalineApi("http://svc.test").usage("tok").catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiRejected);
    expect(failure).toMatchObject({ name: "ApiRejected", status: s, code, message });
  });

  it("reports a request that could not be made as unavailable, never as a rejection", async () => {
    const refused = new TypeError("fetch failed");
    stubFetch(refused);
    const failure = await new TessalineApi("http://svc.test").usage("tok").catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiUnavailable);
    expect(failure).toMatchObject({
      name: "ApiUnavailable",
      cause: refused,
      message: "Tessaline could not be reached. Check your internet connection and try again.",
    });
  });

  it("unwraps the passages and results lists", async () => {
    stubFetch(reply('{"passages":[{"id":"p"}]}'), reply('{"results":[{"url":"u"}]}'));
    const api = new TessalineApi("http://svc.test");
    expect(await api.knowledge("t", { terms: ["a"], family: "legal", jurisdiction: null })).toEqual([{ id: "p" }]);
    expect(await api.search("t", { queries: ["a"], family: "legal", jurisdiction: "IN" })).toEqual([{ url: "u" }]);
  });
});

describe("completeStream", () => {
  it("passes progress events on as they come and answers the done result", async () => {
    stubFetch(
      sse('event: progress\ndata: {"kind":"knowledge","state":"running"}\n\n', ": hb\n\n", `event: done\ndata: ${JSON.stringify(result)}\n\n`),
    );
    const seen: unknown[] = [];
    const answer = await new TessalineApi("http://svc.test").completeStream(
      "tok",
      { messages: [{ role: "user", content: "q" }] },
      (e) => seen.push(e),
    );
    expect(seen).toEqual([{ kind: "knowledge", state: "running" }]);
    expect(answer).toEqual(result);
  });

  it("treats a stream that ends without done as unavailable", async () => {
    stubFetch(sse('event: progress\ndata: {"kind":"knowledge","state":"running"}\n\n'));
    const failure = await new TessalineApi("http://svc.test")
      .completeStream("tok", { messages: [] }, () => {})
      .catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiUnavailable);
    expect(((failure as ApiUnavailable).cause as Error).message).toBe("The answer stream ended early.");
  });

  it("turns an error event without status into a 500 rejection with its code", async () => {
    stubFetch(sse('event: error\ndata: {"error":{"code":"model_busy","message":"Busy, try again."}}\n\n'));
    const failure = await new TessalineApi("http://svc.test")
      .completeStream("tok", { messages: [] }, () => {})
      .catch((e: unknown) => e);
    expect(failure).toMatchObject({ name: "ApiRejected", status: 500, code: "model_busy", message: "Busy, try again." });
  });

  it("rejects a refused stream with the service's body", async () => {
    stubFetch(reply('{"error":{"code":"quota_exceeded","message":"No credit left."}}', 402));
    await expect(
      new TessalineApi("http://svc.test").completeStream("tok", { messages: [] }, () => {}),
    ).rejects.toMatchObject({ status: 402, code: "quota_exceeded" });
  });

  it("reports a data line that is not JSON as unavailable", async () => {
    stubFetch(sse("event: progress\ndata: {not json\n\n"));
    await expect(
      new TessalineApi("http://svc.test").completeStream("tok", { messages: [] }, () => {}),
    ).rejects.toBeInstanceOf(ApiUnavailable);
  });

  it("passes the abort failure through unchanged, when connecting and when reading", async () => {
    const controller = new AbortController();
    controller.abort();
    const abort = new DOMException("The operation was aborted.", "AbortError");
    const fetchMock = stubFetch(abort);
    await expect(
      new TessalineApi("http://svc.test").completeStream("tok", { messages: [] }, () => {}, controller.signal),
    ).rejects.toBe(abort);
    expect((fetchMock.mock.calls[0]?.[1] as RequestInit).signal).toBe(controller.signal);

    const reading = new AbortController();
    const cut = new DOMException("aborted while reading", "AbortError");
    const body = new ReadableStream<Uint8Array>({
      start(c) {
        c.enqueue(new TextEncoder().encode('event: progress\ndata: {"kind":"knowledge","state":"running"}\n\n'));
      },
      pull(c) {
        reading.abort();
        c.error(cut);
      },
    });
    stubFetch(new Response(body, { status: 200 }));
    await expect(
      new TessalineApi("http://svc.test").completeStream("tok", { messages: [] }, () => {}, reading.signal),
    ).rejects.toBe(cut);
  });

  it("never loses the answer to a failing progress listener", async () => {
    stubFetch(sse('event: progress\ndata: {"kind":"knowledge","state":"running"}\n\n', `event: done\ndata: ${JSON.stringify(result)}\n\n`));
    const answer = await new TessalineApi("http://svc.test").completeStream("tok", { messages: [] }, () => {
      throw new Error("listener broke");
    });
    expect(answer).toEqual(result);
  });
});
