import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { ServerEvents, type ServerEvent } from "./serverEvents";

// Events framed as the service frames them: one data line per line of the data.
function frame(events: ServerEvent[], lineEnd: string): Uint8Array {
  const text = events
    .map((e) => `event: ${e.event}${lineEnd}${e.data.split("\n").map((l) => `data: ${l}${lineEnd}`).join("")}${lineEnd}`)
    .join(`: heartbeat${lineEnd}${lineEnd}`);
  return new TextEncoder().encode(text);
}

// The bytes cut at the given points, so chunks may split a line ending or a UTF-8 character.
function streamOf(bytes: Uint8Array, cuts: number[]): ReadableStream<Uint8Array> {
  const points = [...new Set(cuts.map((c) => c % (bytes.length + 1)))].sort((a, b) => a - b);
  return new ReadableStream({
    start(controller) {
      let from = 0;
      for (const p of [...points, bytes.length]) {
        if (p > from) controller.enqueue(bytes.slice(from, p));
        from = Math.max(from, p);
      }
      controller.close();
    },
  });
}

async function readAll(stream: ReadableStream<Uint8Array>): Promise<ServerEvent[]> {
  const out: ServerEvent[] = [];
  for await (const e of ServerEvents.read(stream)) out.push(e);
  return out;
}

const eventName = fc.stringMatching(/^[a-z][a-z_]{0,11}$/);
// Any text without carriage returns (the service's data is JSON text; a bare CR would end a line).
const data = fc.string({ unit: "binary", maxLength: 40 }).map((s) => s.replace(/\r/g, ""));

describe("ServerEvents.read over any chunking", () => {
  it("yields exactly the events that were sent, in order, with LF or CRLF line ends", async () => {
    await fc.assert(
      fc.asyncProperty(
        fc.array(fc.record({ event: eventName, data }), { maxLength: 6 }),
        fc.array(fc.nat(), { maxLength: 12 }),
        fc.constantFrom("\n", "\r\n"),
        async (events, cuts, lineEnd) => {
          const got = await readAll(streamOf(frame(events, lineEnd), cuts));
          expect(got).toEqual(events);
        },
      ),
      { numRuns: 300 },
    );
  });

  it("never throws on arbitrary bytes", async () => {
    await fc.assert(
      fc.asyncProperty(fc.uint8Array({ maxLength: 200 }), fc.array(fc.nat(), { maxLength: 8 }), async (bytes, cuts) => {
        for (const e of await readAll(streamOf(bytes, cuts))) {
          expect(typeof e.event).toBe("string");
          expect(typeof e.data).toBe("string");
        }
      }),
      { numRuns: 300 },
    );
  });
});
