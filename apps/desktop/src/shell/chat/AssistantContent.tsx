// An answer's content as the person reads it. Commands in an answer will split it here; only
// the last answer may offer to run one, and not while another answer is being prepared.
import { Markdown } from "../document/Markdown";

export interface AssistantContentProps {
  /** The restored answer followed by its notes. */
  readonly content: string;
  /** This is the conversation's very last turn. */
  readonly isLast: boolean;
  /** An answer is being prepared. */
  readonly busy: boolean;
}

export function AssistantContent({ content }: AssistantContentProps) {
  return <Markdown source={content} />;
}
