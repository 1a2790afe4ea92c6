// Saving an answer (or a privacy receipt) as a file: the interface makes the file, and the host
// checks it, asks the person where it goes, and writes it. The interface never writes files.
import { AnswerNotes } from "@tessaline/expertise";
import { FileExport } from "../../clients/fileExport";
import type { DocumentStyle } from "../document/DocumentStyle";
import { failureWords } from "../../pieces/failureMessage";
import { MarkdownDocument } from "../document/MarkdownDocument";
import { writeDocument, type DocumentKind } from "../document/documentWriters";

export type { DocumentKind };

export class SaveFailed extends Error {
  constructor(message: string) {
    super(message);
    this.name = "SaveFailed";
  }
}

const kindNames: Record<DocumentKind, string> = { docx: "Word document", pdf: "PDF" };
const untitled = "Tessaline answer";
export const saveFallback = "The file could not be saved.";

/**
 * Saves the answer as a file of `kind`: without its notes and source markers, titled from its own
 * first heading or line. The path written, or null when the person cancelled the dialog.
 */
export async function saveAnswer(kind: DocumentKind, markdown: string, style: DocumentStyle): Promise<string | null> {
  const body = AnswerNotes.forDocument(markdown);
  const title = MarkdownDocument.title(body) || untitled;
  let contentBase64: string;
  try {
    contentBase64 = await writeDocument(kind, body, title, style);
  } catch (error) {
    throw new SaveFailed(`The ${kindNames[kind]} could not be made: ${failureWords(error) ?? String(error)}`);
  }
  try {
    return await FileExport.save({ suggestedName: title, kind, contentBase64 });
  } catch (error) {
    throw new SaveFailed(failureWords(error) ?? saveFallback);
  }
}
