import { intents } from "../intent/Intent";
import { isCount, isFields, isListOf, isOneOf, isText, isTextOrNull } from "../text/shape";
import type { AddedResult, FoundPassage, ProgressEvent } from "./ProgressEvent";

const purposes = ["answer", "after-search", "final"] as const;

function isFound(value: unknown): value is FoundPassage {
  return isFields(value) && isText(value.label) && isText(value.title);
}

function isAdded(value: unknown): value is AddedResult {
  return isFields(value) && isText(value.label) && isText(value.title) && isText(value.url);
}

function isQueries(value: unknown): value is string[] {
  return isListOf(value, isText);
}

/**
 * A progress event as the service's stream carries it, or null when it is not one this
 * program knows: watching an answer must not fail it.
 */
export function readProgressEvent(value: unknown): ProgressEvent | null {
  if (!isFields(value)) return null;
  const v = value;
  switch (v.kind) {
    case "plan":
      return isText(v.packTitle) && isOneOf(v.intent, intents) && isTextOrNull(v.workflow ?? null)
        ? { kind: "plan", packTitle: v.packTitle, intent: v.intent, workflow: (v.workflow as string | null | undefined) ?? null }
        : null;
    case "knowledge":
      if (v.state === "running") return { kind: "knowledge", state: "running" };
      return v.state === "done" && isListOf(v.found, isFound) ? { kind: "knowledge", state: "done", found: v.found } : null;
    case "search":
      if (v.state === "running") return isQueries(v.queries) ? { kind: "search", state: "running", queries: v.queries } : null;
      if (v.state === "done") {
        return isQueries(v.queries) && isListOf(v.results, isAdded)
          ? { kind: "search", state: "done", queries: v.queries, results: v.results }
          : null;
      }
      return v.state === "failed" && isText(v.note) ? { kind: "search", state: "failed", note: v.note } : null;
    case "model":
      if (!isCount(v.call)) return null;
      if (v.state === "running") {
        return isOneOf(v.purpose, purposes) ? { kind: "model", state: "running", call: v.call, purpose: v.purpose } : null;
      }
      return v.state === "done" && typeof v.asksToSearch === "boolean"
        ? { kind: "model", state: "done", call: v.call, asksToSearch: v.asksToSearch }
        : null;
    case "delta":
      if (!isCount(v.call)) return null;
      if (v.restart === true) return { kind: "delta", call: v.call, text: "", restart: true };
      return isText(v.text) ? { kind: "delta", call: v.call, text: v.text } : null;
    case "citations":
      return isCount(v.verified) && isCount(v.unverified)
        ? { kind: "citations", verified: v.verified, unverified: v.unverified }
        : null;
    default:
      return null;
  }
}
