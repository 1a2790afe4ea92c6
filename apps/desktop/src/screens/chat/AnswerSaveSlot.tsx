// Where the save buttons sit under each answer, after the model name.
import { useSignedInSession } from "../../state/SessionProvider";
import { SaveAnswer } from "./SaveAnswer";

export interface AnswerSaveSlotProps {
  /** What the answer's files are made from: the answer with its notes, commands as fenced code. */
  readonly content: string;
  /** The conversation's title, or "" for a chat not yet named. */
  readonly title: string;
  /** When the answer was given. */
  readonly answeredAt: string;
  /** "Global memory", the workspace's name, or "A deleted workspace". */
  readonly placeName: string;
}

export function AnswerSaveSlot({ content, answeredAt, placeName }: AnswerSaveSlotProps) {
  const { account } = useSignedInSession();
  return <SaveAnswer answer={content} answeredAt={answeredAt} placeName={placeName} account={account} />;
}
