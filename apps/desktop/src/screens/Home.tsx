import { Dollars } from "@tessaline/contracts";
import type { ValueTotals } from "@tessaline/expertise";
import { useEffect, useState, type ReactNode } from "react";
import type { Hardware } from "../engine/records";
import { useSignedInSession } from "../state/SessionProvider";
import { VaultStore } from "../clients/vaultStore";
import { ValueMeter } from "./chat/ValueMeter";
import type { CreditReading } from "./creditMeter";
import { ErrorNotice } from "../pieces/ErrorNotice";
import { HomeWords } from "./homeWords";
import { Icon } from "../pieces/Icon";
import { readHardware } from "./readHardware";
import type { Destination } from "./navigation";

export const countProblemText = "Tessaline could not count your documents and workspaces from the vault.";

type Reading<T> = { kind: "checking" } | { kind: "known"; value: T } | { kind: "failed" };

interface WorkCounts {
  documents: number;
  workspaces: number;
}

/** Every document in Global memory and in each workspace. */
async function countWork(): Promise<WorkCounts> {
  const workspaces = await VaultStore.workspaces();
  const lists = await Promise.all([null, ...workspaces.map((w) => w.id)].map((id) => VaultStore.documents(id)));
  return { documents: lists.reduce((sum, list) => sum + list.length, 0), workspaces: workspaces.length };
}

const nextSteps: readonly { title: string; text: string; to: Destination; icon: "document" | "chat" | "workspace" }[] =
  [
    {
      title: "Add a document",
      text: "Read a PDF, Word file or image here on your computer, and choose what stays hidden.",
      to: "documents",
      icon: "document",
    },
    {
      title: "Ask a question",
      text: "Get an answer that uses your own documents, with anything sensitive hidden first.",
      to: "chat",
      icon: "chat",
    },
    {
      title: "Switch project",
      text: "Keep separate pieces of work apart, each with its own memory and documents.",
      to: "workspaces",
      icon: "workspace",
    },
  ];

const reasons: readonly [string, string][] = [
  ["Your files never leave.", "Reading, image recognition and the search for sensitive details all happen on this computer."],
  ["You see what is sent.", "Before any question goes out, Tessaline can show you the exact text and what it has hidden."],
  [
    "Hidden values come back here.",
    "The list that turns a label back into the real value is kept on this computer and is never sent anywhere.",
  ],
  [
    "Stored locked.",
    "What you keep is encrypted on this computer, and the key to it is held by your system’s own key store.",
  ],
];

function Figure({ title, value, children, testId }: { title: string; value: string; children: ReactNode; testId: string }) {
  return (
    <section className="card figure" aria-label={title} data-testid={testId}>
      <h2 className="figure-title">{title}</h2>
      <p className="figure-value">{value}</p>
      {children}
    </section>
  );
}

/**
 * The first screen after sign-in: what is here, what is left, and where to go next. `credit` is
 * the shell's reading of the balance (null until known or after a failed read), so this card and
 * the sidebar's meter always show the same amount left.
 */
export function Home({ navigate, credit }: { navigate: (to: Destination) => void; credit: CreditReading | null }) {
  const { account } = useSignedInSession();
  const [counts, setCounts] = useState<Reading<WorkCounts>>({ kind: "checking" });
  const [hardware, setHardware] = useState<Reading<Hardware>>({ kind: "checking" });
  const [totals, setTotals] = useState<ValueTotals | null | undefined>(undefined);

  useEffect(() => {
    let live = true;
    void (async () => {
      try {
        const value = await countWork();
        if (live) setCounts({ kind: "known", value });
      } catch {
        if (live) setCounts({ kind: "failed" });
      }
      try {
        const value = await readHardware();
        if (live) setHardware({ kind: "known", value });
      } catch {
        if (live) setHardware({ kind: "failed" });
      }
    })();
    // The time saved is bookkeeping: a failed read leaves the card waiting, never in error.
    ValueMeter.read().then(
      (value) => live && setTotals(value),
      () => live && setTotals(null),
    );
    return () => {
      live = false;
    };
  }, []);

  const firstRun = counts.kind === "known" && counts.value.workspaces === 0;

  return (
    <div className="home" data-testid="home">
      <header className="home-head">
        <div>
          <h1>
            {HomeWords.greeting(new Date().getHours())}, {account.displayName}
          </h1>
          <p className="muted">Everything you add is processed on this computer.</p>
        </div>
        <span className="pill pill-ok">
          <span className="pill-dot" aria-hidden="true" />
          Private mode on
        </span>
      </header>

      {counts.kind === "failed" && <ErrorNotice testId="count-problem">{countProblemText}</ErrorNotice>}

      {firstRun ? (
        <section className="card first-run" aria-labelledby="first-run-title">
          <h2 id="first-run-title">Let us set up your first workspace</h2>
          <p className="muted">
            A workspace keeps one project separate from the rest, so what Tessaline remembers about work does not mix with
            anything else. Make one, add a document, then ask about it.
          </p>
          <div>
            <button type="button" className="button" onClick={() => navigate("workspaces")}>
              <Icon name="plus" />
              Create a workspace
            </button>
          </div>
        </section>
      ) : (
        <div className="next-steps">
          {nextSteps.map((step) => (
            <button key={step.to} type="button" className="next-step" onClick={() => navigate(step.to)}>
              <span className="next-step-icon">
                <Icon name={step.icon} size={20} />
              </span>
              <span className="next-step-words">
                <span className="next-step-title">{step.title}</span>
                <span className="next-step-text">{step.text}</span>
              </span>
            </button>
          ))}
        </div>
      )}

      <div className="figures">
        <Figure
          title="Your work"
          testId="figure-work"
          value={counts.kind === "known" ? String(counts.value.documents) : "—"}
        >
          <p className="muted small">
            {counts.kind === "known"
              ? HomeWords.workAcross(counts.value.documents, counts.value.workspaces)
              : counts.kind === "checking"
                ? "Checking…"
                : "Could not count right now."}
          </p>
        </Figure>
        <Figure title="Free AI credit" testId="figure-credit" value={credit ? Dollars.format(credit.remaining) : "—"}>
          <p className="muted small">
            {credit ? HomeWords.creditLeftOf(credit.allowance) : ""}included once with your account. A typical question
            costs a fraction of a cent, and reading documents happens on this computer for free.
          </p>
        </Figure>
        <Figure title="Time saved" testId="figure-time" value={totals ? HomeWords.timeSaved(totals) : "—"}>
          {totals ? (
            <p className="muted small" title={ValueMeter.basis}>
              {HomeWords.timeSavedBasis(totals)}
            </p>
          ) : (
            <p className="muted small">An estimate appears here after your first answer.</p>
          )}
        </Figure>
        <Figure
          title="Speed setting"
          testId="figure-speed"
          value={hardware.kind === "known" ? HomeWords.speedMode(hardware.value.recommendedMode) : "—"}
        >
          <p className="muted small">
            {hardware.kind === "known"
              ? HomeWords.speedExplanation(hardware.value.recommendedMode)
              : hardware.kind === "checking"
                ? "Checking this computer…"
                : "Could not check this computer."}
          </p>
        </Figure>
      </div>

      <section className="card reasons" aria-labelledby="reasons-title">
        <h2 id="reasons-title">Why this is private</h2>
        <ul>
          {reasons.map(([lead, sentence]) => (
            <li key={lead}>
              <strong>{lead}</strong> {sentence}
            </li>
          ))}
        </ul>
      </section>
    </div>
  );
}
