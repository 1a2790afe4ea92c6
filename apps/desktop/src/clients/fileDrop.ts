// Files dragged onto the window. The web view would open a dropped file in place of the app (the
// host refuses that navigation) or hand the page only its name and bytes, so the page refuses
// every file drop by default, and only a screen that takes files by path offers one: the host
// then sends the dropped file's path as the event "document.dropped". Whether a file is over the
// window comes from the host too ("document.dragging"): the page's own drag events miss a drag
// that ends on an element the page has just replaced. Outside the window (the headless test host
// in a browser) no path ever arrives, so no screen offers a drop there.
import { useEffect, useRef, useSyncExternalStore } from "react";
import { inWindow } from "../bridge/invoke";
import { onHostEvent, type HostEventDetails } from "../bridge/hostEvents";

export type DroppedFile = HostEventDetails["document.dropped"];

let accepting = 0;
let fileOver = false;
const overWatchers = new Set<() => void>();
let guarded = false;

// The window's web view shows a file dragged in from outside as "text/uri-list" (so does a link
// dragged within the page, which the host tells apart on the drop), a browser as "Files".
function carriesFiles(event: DragEvent): boolean {
  const types = event.dataTransfer?.types;
  if (types === undefined) return false;
  const list = Array.from(types);
  return list.includes("Files") || list.includes("text/uri-list");
}

/** Refuses file drops on the whole page unless a screen offers one; call once at start. */
export function guardFileDrops(): void {
  if (guarded) return;
  guarded = true;
  document.addEventListener("dragover", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = accepting > 0 ? "copy" : "none";
  });
  document.addEventListener("drop", (event) => {
    if (!carriesFiles(event)) return;
    // The file itself comes from the host, by its path; the page's copy is never read.
    event.preventDefault();
  });
  if (!inWindow()) return;
  onHostEvent("document.dragging", ({ over }) => {
    fileOver = over;
    for (const watch of [...overWatchers]) watch();
  });
}

function watchOver(onChange: () => void): () => void {
  if (!fileDropsOffered()) return () => undefined;
  guardFileDrops();
  overWatchers.add(onChange);
  return () => {
    overWatchers.delete(onChange);
  };
}

/** Whether file drops can be offered here at all: only in the window, where paths arrive. */
export function fileDropsOffered(): boolean {
  return inWindow();
}

/**
 * While `accept` holds, a file dropped onto the window is handed to `onDropped`; answers whether
 * a file is being dragged over the window now (whether or not it is accepted).
 */
export function useFileDrop(accept: boolean, onDropped: (file: DroppedFile) => void): boolean {
  const over = useSyncExternalStore(watchOver, () => fileOver);
  const handler = useRef(onDropped);
  useEffect(() => {
    handler.current = onDropped;
  }, [onDropped]);
  useEffect(() => {
    if (!accept || !fileDropsOffered()) return;
    accepting += 1;
    const stop = onHostEvent("document.dropped", (file) => handler.current(file));
    return () => {
      accepting -= 1;
      stop();
    };
  }, [accept]);
  return over;
}
