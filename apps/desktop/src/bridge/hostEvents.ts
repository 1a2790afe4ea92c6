// What the host tells the page without being asked: a long read's progress, the name
// recogniser's install as it moves, a file dragged over or dropped onto the window (by its
// path, which the web view never gives a page), and the pieces of an answer being written. In the window the host dispatches the document
// event "tessaline-host-event" (detail: the JSON text {name, detail}); in the headless test host
// the page long-polls /events while anything listens.
// Events are only ever shown as they happen, so one missed is simply not shown.
import type { RecogniserState } from "@tessaline/contracts";
import { bridgeToken, inWindow } from "./invoke";

export interface HostEventDetails {
  /** Pages of the file being read: `done` of `total` finished. */
  "document.progress": { done: number; total: number; unit: string };
  /**
   * Files dropped onto the window: the first regular file on this computer (`path` and `name`
   * null when there was none, such as a folder alone) and how many files the drop held.
   */
  "document.dropped": { path: string | null; name: string | null; items: number };
  /** The name recogniser's install moved on: its whole state, as `recogniser_state` answers it. */
  "recogniser.progress": RecogniserState;
  /** A drag holding a file came over the window (`over`), or left it or was dropped. */
  "document.dragging": { over: boolean };
  /** A piece of an answer the person's own model server is writing, under the page's request id. */
  "own_key.piece": { requestId: string; text: string };
}
export type HostEventName = keyof HostEventDetails;

interface HostEvent {
  name: string;
  detail: unknown;
}

type Listener = (event: HostEvent) => void;
const listeners = new Set<Listener>();

function deliver(event: HostEvent) {
  for (const listener of [...listeners]) listener(event);
}

function isHostEvent(value: unknown): value is HostEvent {
  return typeof value === "object" && value !== null && typeof (value as HostEvent).name === "string";
}

let windowListening = false;
function listenToWindow() {
  if (windowListening) return;
  windowListening = true;
  document.addEventListener("tessaline-host-event", (event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail !== "string") return;
    try {
      const parsed: unknown = JSON.parse(detail);
      if (isHostEvent(parsed)) deliver(parsed);
    } catch {
      // Not one of the host's events.
    }
  });
}

let polling = false;
async function pollWhileListened() {
  if (polling) return;
  polling = true;
  try {
    while (listeners.size > 0) {
      let events: unknown;
      try {
        const response = await fetch("/events", {
          method: "POST",
          headers: { "x-tessaline-token": bridgeToken() ?? "" },
        });
        events = response.ok ? await response.json() : [];
      } catch {
        // The host is gone or busy; try again shortly rather than spin.
        await new Promise((resolve) => setTimeout(resolve, 1000));
        continue;
      }
      if (Array.isArray(events)) for (const event of events) if (isHostEvent(event)) deliver(event);
    }
  } finally {
    polling = false;
  }
}

/** Calls `handler` with each event `name` until the returned function is called. */
export function onHostEvent<N extends HostEventName>(
  name: N,
  handler: (detail: HostEventDetails[N]) => void,
): () => void {
  const listener: Listener = (event) => {
    if (event.name === name) handler(event.detail as HostEventDetails[N]);
  };
  listeners.add(listener);
  if (inWindow()) listenToWindow();
  else void pollWhileListened();
  return () => {
    listeners.delete(listener);
  };
}
