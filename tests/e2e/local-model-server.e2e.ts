// The real model server the journeys use answers as an OpenAI-compatible server does, streamed,
// and its front records what arrived and holds or cuts an answer when the test says so.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startLocalModelServer, type LocalModelServer } from "./support/localModelServer";

let server: LocalModelServer;

beforeAll(async () => {
  server = await startLocalModelServer({ apiKey: "local-key-for-tests" });
});

afterAll(async () => {
  await server?.stop();
});

const auth = { authorization: "Bearer local-key-for-tests", "content-type": "application/json" };

function ask(question: string): Promise<Response> {
  return fetch(`${server.baseUrl}/chat/completions`, {
    method: "POST",
    headers: auth,
    body: JSON.stringify({
      model: server.model,
      stream: true,
      temperature: 0,
      max_tokens: 48,
      messages: [{ role: "user", content: question }],
    }),
  });
}

/** The text of each `data:` event of a stream, up to `[DONE]`. */
async function deltas(response: Response, onEvent: (n: number) => void = () => undefined): Promise<string[]> {
  const out: string[] = [];
  const reader = response.body!.getReader();
  const decoder = new TextDecoder();
  let pending = "";
  let events = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return out;
    pending += decoder.decode(value, { stream: true });
    let end: number;
    while ((end = pending.indexOf("\n\n")) >= 0) {
      const event = pending.slice(0, end).replace(/^data: /, "");
      pending = pending.slice(end + 2);
      if (event.trim() === "[DONE]") return out;
      const piece = (JSON.parse(event) as { choices: { delta: { content?: string } }[] }).choices[0]?.delta.content;
      if (piece) out.push(piece);
      onEvent(++events);
    }
  }
}

describe("the local model server", () => {
  it("lists its model, refuses a wrong key, and streams an answer whose request is recorded as sent", async () => {
    const models = (await (await fetch(`${server.baseUrl}/models`, { headers: auth })).json()) as { data: { id: string }[] };
    expect(models.data.map((m) => m.id)).toContain(server.model);
    expect((await fetch(`${server.baseUrl}/models`, { headers: { authorization: "Bearer wrong" } })).status).toBe(401);

    const response = await ask("Write one sentence to [PERSON_001] about the meeting.");
    expect(response.headers.get("content-type")).toContain("text/event-stream");
    const pieces = await deltas(response);
    expect(pieces.length).toBeGreaterThan(1);
    expect(pieces.join("").trim()).not.toBe("");

    const sent = server.requests.at(-1)!;
    expect(sent.path).toBe("/v1/chat/completions");
    expect(JSON.parse(sent.body).messages[0].content).toBe("Write one sentence to [PERSON_001] about the meeting.");
    expect(sent.closedEarly).toBe(false);
  });

  it("holds an answer mid-stream until released, and records a caller that left early", async () => {
    server.holdAfterEvents(2);
    const first = ask("Name three colours.");
    await server.held();
    const seen: number[] = [];
    const reading = first.then((r) => deltas(r, (n) => seen.push(n)));
    // Held: exactly the two events before the hold have arrived, however fast the model is.
    await expect.poll(() => seen.length).toBe(2);
    server.release();
    expect((await reading).length).toBeGreaterThan(2);

    server.holdAfterEvents(1);
    const controller = new AbortController();
    const second = fetch(`${server.baseUrl}/chat/completions`, {
      method: "POST",
      headers: auth,
      signal: controller.signal,
      body: JSON.stringify({ model: server.model, stream: true, max_tokens: 48, messages: [{ role: "user", content: "Count to ten." }] }),
    });
    await server.held();
    controller.abort();
    await expect(second.then((r) => r.text())).rejects.toThrow();
    await expect.poll(() => server.requests.at(-1)!.closedEarly).toBe(true);
    server.release();
  });
});

describe("a model server that dies mid-answer", () => {
  it("cuts the answer under way and then refuses connections", async () => {
    const dying = await startLocalModelServer();
    try {
      dying.holdAfterEvents(1);
      const response = fetch(`${dying.baseUrl}/chat/completions`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ model: dying.model, stream: true, max_tokens: 48, messages: [{ role: "user", content: "Hello" }] }),
      });
      await dying.held();
      await dying.kill();
      await expect(response.then((r) => r.text())).rejects.toThrow();
      await expect(fetch(`${dying.baseUrl}/models`)).rejects.toThrow();
    } finally {
      await dying.stop();
    }
  });
});
