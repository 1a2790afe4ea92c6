// The documents screen's fixed words and the small calculations behind what it shows.
import type { EngineMode } from "../../engine/records";
import { placeholderPattern } from "../chat/placeholderGrammar";
import type { Step } from "../../pieces/Stepper";

export const documentSteps: readonly Step[] = [
  { id: "choose", label: "Choose a file", detail: "Stays on this machine" },
  { id: "confirm", label: "Set what to hide", detail: "You decide before anything runs" },
  { id: "read", label: "Read and check", detail: "Locally, no upload" },
  { id: "review", label: "Review and save", detail: "Nothing is kept until you save" },
];

export type CheckLevel = "fast" | "balanced" | "thorough";

/** The only place where the screen's check levels meet the engine's modes. */
export const checkLevels: readonly {
  value: CheckLevel;
  title: string;
  detail: string;
  cost: string;
  engineMode: EngineMode;
}[] = [
  {
    value: "fast",
    title: "Quick",
    detail: "Finds set patterns like emails, cards and keys.",
    cost: "Fastest, uses least memory",
    engineMode: "fast",
  },
  {
    value: "balanced",
    title: "Balanced",
    detail: "Also finds names, places and companies.",
    cost: "Recommended for most files",
    engineMode: "standard",
  },
  {
    value: "thorough",
    title: "Thorough",
    detail: "Looks hardest, including unusual wording.",
    cost: "Slowest, uses most memory",
    engineMode: "highSecurity",
  },
];

export function engineModeOf(level: CheckLevel): EngineMode {
  return checkLevels.find((l) => l.value === level)?.engineMode ?? "standard";
}

/** The title of the level the engine reports having used, or its own word when none matches. */
export function levelTitleOf(engineMode: string): string {
  return checkLevels.find((l) => l.engineMode === engineMode)?.title ?? engineMode;
}

/** Every format the engine reads, for the open dialog's filter. */
export const documentExtensions: readonly string[] = [
  "pdf", "docx", "xlsx", "pptx", "odt", "rtf", "html", "htm", "txt", "md", "csv", "tsv",
  "png", "jpg", "jpeg", "tif", "tiff", "py", "ts", "js",
];

/** The part of a path after its last "/" or "\". */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

export function thousands(n: number): string {
  return n.toLocaleString("en-GB");
}

/** Distinct placeholders in a text: what will be (or is) hidden, whatever a rescan carried over. */
export function hiddenCount(text: string): number {
  return new Set(Array.from(text.matchAll(placeholderPattern()), (m) => m[0])).size;
}

/** "N things will be hidden" before saving, "N things are hidden" after. */
export function reviewHeading(count: number, saved: boolean): string {
  if (count === 0) return "Nothing sensitive was found";
  const noun = count === 1 ? " thing" : " things";
  if (!saved) return `${count}${noun} will be hidden`;
  return `${count}${noun}${count === 1 ? " is hidden" : " are hidden"}`;
}

export function uncertainLine(count: number): string {
  return (
    `${count} item${count === 1 ? " is" : "s are"} uncertain, and ` +
    `${count === 1 ? "stays" : "stay"} hidden like the rest.`
  );
}

export function inheritedTermMessage(word: string): string {
  return `"${word}" is hidden for all of Global memory. Remove it from the Global memory list to unhide it here.`;
}

/**
 * What the processing step says of a long read: pages so far and, once two pages have taken
 * their time, an estimate of what is left from the average pace so far.
 */
export function progressWords(
  done: number,
  total: number,
  elapsedMs: number,
  unit = "page",
): { pages: string; left: string | null } {
  // After the pages, the name recogniser checks the text in parts.
  const pages =
    unit === "part"
      ? `${done} of ${total} ${total === 1 ? "part" : "parts"} checked for names`
      : `${done} of ${total} ${total === 1 ? "page" : "pages"} read`;
  if (done < 2 || done >= total) return { pages, left: null };
  const leftMs = (elapsedMs / done) * (total - done);
  const minutes = Math.round(leftMs / 60000);
  if (leftMs < 60000) return { pages, left: "Less than a minute left" };
  return { pages, left: `About ${minutes} minute${minutes === 1 ? "" : "s"} left` };
}
