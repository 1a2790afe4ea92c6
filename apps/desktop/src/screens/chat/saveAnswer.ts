// Saving an answer (or a privacy receipt) as a file: the interface makes the file, and the host
// checks it, asks the person where it goes, and writes it. The interface never writes files.
import { AnswerNotes } from "@tessaline/expertise";
import { FileExport } from "../../clients/fileExport";
import type { DocumentFrame } from "../document/DocumentFrame";
import type { DocumentStyle } from "../document/DocumentStyle";
import { failureWords } from "../../pieces/failureMessage";
import { LocalDates } from "../../pieces/localDates";
import { MarkdownDocument } from "../document/MarkdownDocument";
import { writeDocument, type DocumentKind } from "../document/documentWriters";

export type { DocumentKind };

export class SaveFailed extends Error {
  constructor(message: string) {
    super(message);
    this.name = "SaveFailed";
  }
}

/** What a saved answer says about itself besides its text. */
export interface AnswerContext {
  /** When it was answered, as stored with the turn. */
  readonly answeredAt: string;
  /** "Global memory" or the workspace's name: what the answer drew on. */
  readonly placeName: string;
  /** The person's name, the file's author; blank leaves the file to name Tessaline. */
  readonly author: string;
}

const kindNames: Record<DocumentKind, string> = { docx: "Word document", pdf: "PDF" };
const untitled = "Tessaline answer";
export const saveFallback = "The file could not be saved.";

/** The line above a saved answer: "Workspace: Lease disputes · Answered 2 Jan 2027, 14:05". */
export function answerHeading(context: Pick<AnswerContext, "answeredAt" | "placeName">, locale?: string): string {
  const when = LocalDates.dateTime(context.answeredAt, locale);
  return [`Workspace: ${context.placeName}`, ...(when === null ? [] : [`Answered ${when}`])].join(" · ");
}

/**
 * Saves `markdown` as a file of `kind`, titled `title` (by default its own first heading or
 * line). The path written, or null when the person cancelled the dialog.
 */
export async function saveDocument(
  kind: DocumentKind,
  markdown: string,
  style: DocumentStyle,
  frame: DocumentFrame = {},
  title: string = MarkdownDocument.title(markdown) || untitled,
): Promise<string | null> {
  let contentBase64: string;
  try {
    contentBase64 = await writeDocument(kind, markdown, title, style, frame);
  } catch (error) {
    throw new SaveFailed(`The ${kindNames[kind]} could not be made: ${failureWords(error) ?? String(error)}`);
  }
  try {
    // The host makes the title safe as a file name.
    return await FileExport.save({ suggestedName: title, kind, contentBase64 });
  } catch (error) {
    throw new SaveFailed(failureWords(error) ?? saveFallback);
  }
}

/**
 * Saves a stored answer as a file of `kind`: the answer with its sources and citation check under
 * it, headed by where and when it was answered, titled from the answer itself (never from its
 * notes) and with the person as its author.
 */
export function saveAnswer(
  kind: DocumentKind,
  stored: string,
  style: DocumentStyle,
  context: AnswerContext,
): Promise<string | null> {
  const title = MarkdownDocument.title(AnswerNotes.forDocument(stored)) || untitled;
  const frame = { heading: answerHeading(context), author: context.author };
  return saveDocument(kind, AnswerNotes.forFiling(stored), style, frame, title);
}
