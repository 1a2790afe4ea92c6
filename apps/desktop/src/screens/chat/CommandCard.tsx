// The card under an answer that proposes a command: what it is and how risky, Run or Skip, a
// second question for a dangerous one, the output once it ran, and sharing that output back.
// The risk is the host's judgement of what its shell will run; until it has answered, Run waits.
// Characters that would show differently from what runs are written out as their codes.
// Nothing runs until the person clicks, and the output leaves only when they share it (as a
// question, so through the privacy scan). The stage lives on screen only: reopening the
// conversation shows the last answer's command as proposed again.
import { useEffect, useRef, useState } from "react";
import type { CommandShell } from "@tessaline/expertise";
import { ErrorNotice } from "../../pieces/ErrorNotice";
import { Icon } from "../../pieces/Icon";
import { LocalCommands, type CommandResult, type CommandRisk } from "../../clients/localCommands";
import { visibleCommand } from "./visibleCommand";
import "./commandCard.css";

type Judgement = { name: "checking" } | { name: "judged"; risk: CommandRisk } | { name: "failed"; message: string };

type Stage =
  | { name: "proposed" }
  | { name: "confirming" }
  | { name: "running" }
  | { name: "ran"; result: CommandResult }
  | { name: "failed"; message: string }
  | { name: "skipped" }
  | { name: "shared" };

export interface CommandCardProps {
  command: string;
  /** Only the conversation's last answer offers Run: an older command's moment has passed. */
  actionable: boolean;
  /** An answer is being prepared. */
  disabled: boolean;
  onShare: (command: string, result: CommandResult) => void;
  shell?: CommandShell;
}

function ranStatus(result: CommandResult): string {
  const ending = result.timedOut
    ? "Stopped after two minutes."
    : result.exitCode === 0
      ? "Finished."
      : `Ended with exit code ${result.exitCode === null ? "unknown" : String(result.exitCode)}.`;
  return result.truncated ? `${ending} The output was long and has been cut.` : ending;
}

export function CommandCard({ command, actionable, disabled, onShare, shell = LocalCommands.shell() }: CommandCardProps) {
  const [stage, setStage] = useState<Stage>({ name: "proposed" });
  // The host's answer for the command it was asked about; a different command is still checking.
  const [answered, setAnswered] = useState<{ command: string; judgement: Judgement } | null>(null);
  useEffect(() => {
    let current = true;
    LocalCommands.assess(command).then(
      (risk) => current && setAnswered({ command, judgement: { name: "judged", risk } }),
      (failure: unknown) =>
        current &&
        setAnswered({
          command,
          judgement: {
            name: "failed",
            message: `The command could not be checked: ${failure instanceof Error ? failure.message : String(failure)}`,
          },
        }),
    );
    return () => {
      current = false;
    };
  }, [command]);
  const judgement: Judgement = answered?.command === command ? answered.judgement : { name: "checking" };
  const risk = judgement.name === "judged" ? judgement.risk : null;
  const level = risk?.level ?? "checking";
  // Keyboard users keep their place: the stage's main button takes the focus when it changes.
  const focusNext = useRef<HTMLButtonElement>(null);
  const firstStage = useRef(true);
  useEffect(() => {
    if (firstStage.current) {
      firstStage.current = false;
      return;
    }
    focusNext.current?.focus();
  }, [stage.name]);

  const run = () => {
    setStage({ name: "running" });
    LocalCommands.run(command).then(
      (result) => setStage({ name: "ran", result }),
      (failure: unknown) =>
        setStage({
          name: "failed",
          message: `The command could not be run: ${failure instanceof Error ? failure.message : String(failure)}`,
        }),
    );
  };

  const title = `${shell === "powershell" ? "PowerShell" : "Terminal"} command${
    level === "change" ? " · changes files" : level === "danger" ? ` · ${risk?.reason ?? ""}` : ""
  }`;

  return (
    <section className={`command-card command-card-${level}`} aria-label={title} data-testid="command-card">
      <header className="command-card-header">
        <Icon name="terminal" />
        <span>{title}</span>
      </header>
      <pre className="command-card-command">
        {visibleCommand(command).map((piece, index) =>
          piece.hidden ? (
            <span key={index} className="command-card-hidden" title="A hidden character, shown by its code">
              {piece.text}
            </span>
          ) : (
            piece.text
          ),
        )}
      </pre>

      {judgement.name === "checking" && actionable && (
        <p className="command-card-note" role="status">
          Checking what this command does…
        </p>
      )}
      {judgement.name === "failed" && actionable && <ErrorNotice>{judgement.message}</ErrorNotice>}

      {stage.name === "proposed" && actionable && risk !== null && (
        <div className="command-card-actions">
          <button
            type="button"
            ref={focusNext}
            className={risk.level === "danger" ? "button button-danger" : "button"}
            disabled={disabled}
            onClick={() => (risk.level === "danger" ? setStage({ name: "confirming" }) : run())}
          >
            Run
          </button>
          <button type="button" className="button button-quiet" disabled={disabled} onClick={() => setStage({ name: "skipped" })}>
            Skip
          </button>
          <p className="command-card-note">Runs in your home folder, as you, for up to two minutes.</p>
        </div>
      )}

      {stage.name === "confirming" && (
        <div className="command-card-confirm" role="alertdialog" aria-label="Run this command?">
          <p>{`This command ${risk?.reason ?? ""}. Run it anyway?`}</p>
          <div className="command-card-actions">
            <button type="button" className="button button-danger" onClick={run}>
              Yes, run it
            </button>
            <button type="button" ref={focusNext} className="button button-quiet" onClick={() => setStage({ name: "proposed" })}>
              Cancel
            </button>
          </div>
        </div>
      )}

      {stage.name === "running" && (
        <p className="command-card-progress" role="status">
          Running…
        </p>
      )}

      {stage.name === "ran" && (
        <div className="command-card-result">
          <p className="command-card-status" role="status">
            {ranStatus(stage.result)}
          </p>
          <pre className="command-card-output" data-testid="command-output">
            {stage.result.output === "" ? "(no output)" : stage.result.output}
          </pre>
          <div className="command-card-actions">
            <button
              type="button"
              ref={focusNext}
              className="button"
              disabled={disabled}
              onClick={() => {
                onShare(command, stage.result);
                setStage({ name: "shared" });
              }}
            >
              Share the output with Tessaline
            </button>
            <p className="command-card-note">Checked for personal details first, like a question.</p>
          </div>
        </div>
      )}

      {stage.name === "failed" && <ErrorNotice>{stage.message}</ErrorNotice>}
      {stage.name === "skipped" && <p className="command-card-note">Skipped. Nothing was run.</p>}
      {stage.name === "shared" && (
        <p className="command-card-note" role="status">
          Output shared.
        </p>
      )}
    </section>
  );
}
