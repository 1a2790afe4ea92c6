// The one way the interface calls the native host: a command name and a JSON object of
// arguments. In the window the call travels over WebKit's message handler; in the headless
// test host it is an HTTP call to the page's own origin. A failure is thrown exactly as the
// host sent it: a {code, message} object, or a plain string for argument errors.

interface Envelope {
  ok: boolean;
  value?: unknown;
  error?: unknown;
}

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ipc?: MessageHandler } };
  }
}

const TOKEN_KEY = "tessaline.bridgeToken";

function windowHandler(): MessageHandler | undefined {
  return typeof window === "undefined" ? undefined : window.webkit?.messageHandlers?.ipc;
}

/** True in the window (WebKit's message handler); false in the headless test host. */
export function inWindow(): boolean {
  return windowHandler() !== undefined;
}

/** The serve-mode token: given once in the page's address, kept for reloads of this tab. */
export function bridgeToken(): string | null {
  const fromUrl = new URLSearchParams(window.location.search).get("token");
  if (fromUrl) {
    window.sessionStorage.setItem(TOKEN_KEY, fromUrl);
    return fromUrl;
  }
  return window.sessionStorage.getItem(TOKEN_KEY);
}

/**
 * A reply that broke off before its end: a long engine result streamed to the page (over HTTP,
 * or in the window from its one-shot address) whose engine reply turned out cut or malformed.
 * It carries no words of its own, so each screen says the engine did not respond in its own.
 */
export class ReplyBrokeOff extends Error {
  override readonly name = "ReplyBrokeOff";

  constructor() {
    super("");
  }
}

async function viaWindow<T>(handler: MessageHandler, command: string, args: object): Promise<T> {
  const raw = await handler.postMessage({ cmd: command, args });
  let envelope: Envelope;
  try {
    envelope = (typeof raw === "string" ? JSON.parse(raw) : raw) as Envelope;
  } catch {
    throw new ReplyBrokeOff();
  }
  if (!envelope.ok) throw envelope.error;
  return envelope.value as T;
}

async function viaHttp<T>(command: string, args: object): Promise<T> {
  const response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
    method: "POST",
    headers: { "content-type": "application/json", "x-tessaline-token": bridgeToken() ?? "" },
    body: JSON.stringify(args),
  });
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    throw new ReplyBrokeOff();
  }
  if (!response.ok) throw body;
  return body as T;
}

export async function invoke<T>(command: string, args: object = {}): Promise<T> {
  const handler = windowHandler();
  return handler ? viaWindow<T>(handler, command, args) : viaHttp<T>(command, args);
}
