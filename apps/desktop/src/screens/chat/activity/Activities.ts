import type { Intent, ProgressEvent } from "@tessaline/expertise";
import type { Activity, ActivityItem, ActivityStep, StepState } from "./Activity";
import type { ActivityEvent, LocalEvent } from "./LocalEvent";
import { readableDraft } from "./readableDraft";

interface StepChanges {
  readonly label?: string;
  readonly detail?: string | null;
  readonly items?: readonly ActivityItem[];
}

const intentPhrases: Record<Intent, string> = {
  draft: "drafting a document",
  research: "researching",
  review: "reviewing",
  explain: "explaining",
  calculate: "working it out",
  general: "answering",
};

const modelLabels: Record<string, string> = {
  answer: "Writing the answer",
  "after-search": "Reading the search results",
  final: "Writing the final answer",
};

const searchPrefix = "search-";

function counted(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

function running(id: string, label: string, now: number): ActivityStep {
  return { id, label, detail: null, items: [], state: "running", startedAt: now, endedAt: null };
}

function instant(id: string, label: string, now: number, state: StepState = "done"): ActivityStep {
  return { ...running(id, label, now), state, endedAt: now };
}

/** Adds the step at the end, or replaces the step with the same id where it stands. */
function put(activity: Activity, step: ActivityStep): Activity {
  const at = activity.steps.findIndex((existing) => existing.id === step.id);
  const steps = at < 0 ? [...activity.steps, step] : activity.steps.map((existing, i) => (i === at ? step : existing));
  return { ...activity, steps };
}

function finish(activity: Activity, id: string, changes: StepChanges, now: number, state: StepState = "done"): Activity {
  const step = activity.steps.find((existing) => existing.id === id) ?? running(id, changes.label ?? id, now);
  return put(activity, { ...step, ...changes, state, endedAt: now });
}

function quoted(queries: readonly string[]): ActivityItem[] {
  return queries.map((query) => ({ text: `“${query}”`, href: null }));
}

/** A result's site: lower-case, without a leading "www"; the whole address when it does not parse. */
function hostOf(url: string): string {
  try {
    return new URL(url).hostname.toLowerCase().replace(/^www\./, "");
  } catch {
    return url;
  }
}

function latestSearch(activity: Activity): string {
  const searches = activity.steps.filter((step) => step.id.startsWith(searchPrefix));
  return searches.at(-1)?.id ?? `${searchPrefix}1`;
}

function applyProgress(activity: Activity, event: ProgressEvent, now: number): Activity {
  switch (event.kind) {
    case "plan":
      return put(activity, {
        ...instant("plan", `Working as ${event.packTitle}`, now),
        detail: event.workflow ?? intentPhrases[event.intent] ?? intentPhrases.general,
      });
    case "knowledge": {
      if (event.state === "running") return put(activity, running("knowledge", "Looking up the knowledge base", now));
      const n = event.found.length;
      return finish(
        activity,
        "knowledge",
        {
          label:
            n === 0
              ? "Nothing in the knowledge base for this"
              : `Found ${counted(n, "passage", "passages")} in the knowledge base`,
          items: event.found.map((found) => ({ text: `[${found.label}] ${found.title}`, href: null })),
        },
        now,
      );
    }
    case "search": {
      if (event.state === "running") {
        const number = activity.steps.filter((step) => step.id.startsWith(searchPrefix)).length + 1;
        return put(activity, { ...running(`${searchPrefix}${number}`, "Searching the web", now), items: quoted(event.queries) });
      }
      const id = latestSearch(activity);
      if (event.state === "failed") {
        return finish(activity, id, { label: "Web search was not available", detail: event.note }, now, "failed");
      }
      const n = event.results.length;
      return finish(
        activity,
        id,
        {
          label:
            n === 0
              ? "Searched the web: nothing new from trusted sites"
              : `Searched the web: ${counted(n, "result", "results")} from trusted sites`,
          items: [
            ...quoted(event.queries),
            ...event.results.map((result) => ({
              text: `[${result.label}] ${result.title} · ${hostOf(result.url)}`,
              href: result.url,
            })),
          ],
        },
        now,
      );
    }
    case "model": {
      const id = `model-${event.call}`;
      if (event.state === "running") {
        // A new call writes a new draft: the last one's text was a search request or is replaced.
        const label = modelLabels[event.purpose] ?? "Writing the answer";
        return { ...put(activity, running(id, label, now)), draft: "" };
      }
      return finish(activity, id, { label: event.asksToSearch ? "Decided to check the web first" : "Wrote the answer" }, now);
    }
    case "delta":
      return { ...activity, draft: event.restart === true ? "" : activity.draft + event.text };
    case "citations": {
      const { verified, unverified } = event;
      const label =
        verified + unverified === 0
          ? "No citations to check"
          : `Checked citations: ${verified} found in the sources${unverified > 0 ? `, ${unverified} not found` : ""}`;
      return put(activity, instant("citations", label, now, unverified > 0 ? "failed" : "done"));
    }
    default:
      return activity;
  }
}

function applyLocal(activity: Activity, event: LocalEvent, now: number): Activity {
  switch (event.step) {
    case "context":
      if (event.state === "running") return put(activity, running("context", "Reading your documents and memory", now));
      return finish(
        activity,
        "context",
        {
          label:
            event.documents === 0
              ? `Read ${event.place}`
              : `Read ${counted(event.documents, "document", "documents")} in ${event.place}`,
        },
        now,
      );
    case "privacy":
      return put(
        activity,
        event.sentence === null
          ? instant("privacy", "Checked for personal details: none to hide", now)
          : { ...instant("privacy", "Hid personal details before sending", now), detail: event.sentence },
      );
    case "sending":
      return put(activity, instant("sending", `Asking ${event.model}`, now));
    case "restore":
      if (event.state === "running") return put(activity, running("restore", "Putting your details back, on this computer", now));
      return finish(activity, "restore", { label: "Put your details back, on this computer" }, now);
    case "finished":
      // A step still running did finish; it just did not say so.
      return {
        ...activity,
        endedAt: now,
        steps: activity.steps.map((step) => (step.state === "running" ? { ...step, state: "done", endedAt: now } : step)),
      };
    default:
      return activity;
  }
}

/**
 * The activity model: events are applied one after another to the latest activity, each
 * giving a new activity and leaving the old one as it was.
 */
export const Activities = {
  start(now: number): Activity {
    return { steps: [], draft: "", startedAt: now, endedAt: null };
  },

  /**
   * An event that cannot be read (a damaged progress event from the stream) changes nothing:
   * watching an answer must never cost it.
   */
  apply(activity: Activity, event: ActivityEvent, now: number): Activity {
    try {
      return event.kind === "local" ? applyLocal(activity, event, now) : applyProgress(activity, event, now);
    } catch {
      return activity;
    }
  },

  readableDraft,

  /**
   * The activity with the time between `from` and `to` left out of its length: the minutes a
   * question waits in the privacy gate are the person reading, not the answer being made.
   */
  leaveOut(activity: Activity, from: number, to: number): Activity {
    return { ...activity, startedAt: Math.min(to, activity.startedAt + Math.max(0, to - from)) };
  },

  /** Whole seconds elapsed, never negative; up to the end once finished. */
  seconds(activity: Activity, now: number): number {
    return Math.max(0, Math.floor(((activity.endedAt ?? now) - activity.startedAt) / 1000));
  },
};
