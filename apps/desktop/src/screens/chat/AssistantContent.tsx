// An answer's content as the person reads it. An answer that proposes a command is shown as the
// text before it, the command card, and the text after it; only the last answer may offer to
// run it, and not while another answer is being prepared.
import { CommandRequests } from "@tessaline/expertise";
import { Markdown } from "../document/Markdown";
import { CommandCard } from "./CommandCard";
import type { CommandResult } from "../../clients/localCommands";

export interface AssistantContentProps {
  /** The restored answer followed by its notes. */
  readonly content: string;
  /** This is the conversation's very last turn. */
  readonly isLast: boolean;
  /** An answer is being prepared. */
  readonly busy: boolean;
  /** Sends a command's output back as the person's next question. */
  readonly onShareOutput: (command: string, result: CommandResult) => void;
}

export function AssistantContent({ content, isLast, busy, onShareOutput }: AssistantContentProps) {
  const proposed = CommandRequests.parse(content);
  if (proposed === null) return <Markdown source={content} />;
  return (
    <>
      {proposed.before !== "" && <Markdown source={proposed.before} />}
      <CommandCard command={proposed.command} actionable={isLast} disabled={busy} onShare={onShareOutput} />
      {proposed.after !== "" && <Markdown source={proposed.after} />}
    </>
  );
}
