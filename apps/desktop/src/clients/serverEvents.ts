// Server-sent events read incrementally from a streamed reply body.

export interface ServerEvent {
  event: string;
  data: string;
}

const blockBreak = /\r?\n\r?\n/;

function parse(block: string): ServerEvent | null {
  let event = "message";
  const data: string[] = [];
  for (const line of block.split(/\r?\n/)) {
    if (line.startsWith("event:")) {
      event = line.slice(6).trim();
    } else if (line.startsWith("data:")) {
      const rest = line.slice(5);
      data.push(rest.startsWith(" ") ? rest.slice(1) : rest);
    }
    // Comments (the heartbeat) and other fields are ignored.
  }
  return data.length === 0 ? null : { event, data: data.join("\n") };
}

/** Yields each event as soon as its block is complete; releases the reader however reading ends. */
async function* read(body: ReadableStream<Uint8Array>): AsyncGenerator<ServerEvent> {
  const reader = body.getReader();
  const decoder = new TextDecoder("utf-8");
  let buffer = "";
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      buffer += decoder.decode(value, { stream: true });
      let match: RegExpExecArray | null;
      while ((match = blockBreak.exec(buffer)) !== null) {
        const block = buffer.slice(0, match.index);
        buffer = buffer.slice(match.index + match[0].length);
        const event = parse(block);
        if (event) yield event;
      }
    }
    buffer += decoder.decode();
    for (const block of buffer.split(blockBreak)) {
      const event = parse(block);
      if (event) yield event;
    }
  } finally {
    reader.releaseLock();
  }
}

export const ServerEvents = { read, parse };
