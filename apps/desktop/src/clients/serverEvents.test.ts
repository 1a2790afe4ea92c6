import { describe, expect, it } from "vitest";
import { ServerEvents, type ServerEvent } from "./serverEvents";

function streamOf(chunks: (string | Uint8Array)[]): ReadableStream<Uint8Array> {
  const encoder = new TextEncoder();
  return new ReadableStream({
    start(controller) {
      for (const c of chunks) controller.enqueue(typeof c === "string" ? encoder.encode(c) : c);
      controller.close();
    },
  });
}

async function collect(chunks: (string | Uint8Array)[]): Promise<ServerEvent[]> {
  const out: ServerEvent[] = [];
  for await (const e of ServerEvents.read(streamOf(chunks))) out.push(e);
  return out;
}

describe("ServerEvents.parse", () => {
  it.each([
    ["data:{\"a\":1}", { event: "message", data: '{"a":1}' }],
    ["data:  two spaces", { event: "message", data: " two spaces" }],
    ["event: progress\ndata: one\ndata: two", { event: "progress", data: "one\ntwo" }],
    ["event: a\nevent:  b \ndata: x", { event: "b", data: "x" }],
    ["id: 7\nretry: 5\ndata: kept", { event: "message", data: "kept" }],
    [": heartbeat", null],
    ["event: done", null],
  ])("%j", (block, expected) => {
    expect(ServerEvents.parse(block)).toEqual(expected);
  });
});

describe("ServerEvents.read", () => {
  const whole = 'event: progress\ndata: {"step":"é✓"}\n\n: heartbeat\n\nevent: done\ndata: {"text":"ok"}\n\n';
  const expected = [
    { event: "progress", data: '{"step":"é✓"}' },
    { event: "done", data: '{"text":"ok"}' },
  ];

  it("parses blocks separated by LF or CRLF alike", async () => {
    expect(await collect([whole])).toEqual(expected);
    expect(await collect([whole.replace(/\n/g, "\r\n")])).toEqual(expected);
  });

  it("gives the same events when chunks split lines and multi-byte characters", async () => {
    const bytes = new TextEncoder().encode(whole);
    for (let size = 1; size <= 7; size++) {
      const chunks: Uint8Array[] = [];
      for (let i = 0; i < bytes.length; i += size) chunks.push(bytes.slice(i, i + size));
      expect(await collect(chunks)).toEqual(expected);
    }
  });

  it("parses the last block at the end of the stream without a blank line", async () => {
    expect(await collect(["data: a\n\ndata: b"])).toEqual([
      { event: "message", data: "a" },
      { event: "message", data: "b" },
    ]);
  });

  it("hands over each event as soon as its block is complete", async () => {
    let push: (s: string) => void = () => {};
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        push = (s) => controller.enqueue(new TextEncoder().encode(s));
      },
    });
    const iterator = ServerEvents.read(body)[Symbol.asyncIterator]();
    const first = iterator.next();
    push("data: early\n\n");
    expect((await first).value).toEqual({ event: "message", data: "early" });
    await iterator.return?.(undefined);
  });
});
