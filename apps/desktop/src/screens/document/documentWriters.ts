import type { DocumentFrame } from "./DocumentFrame";
import type { DocumentStyle } from "./DocumentStyle";

export type DocumentKind = "docx" | "pdf";

// The writers and the PDF fonts are loaded the first time a file of their kind is saved: the
// dynamic imports keep them out of the start-up bundle.
export async function writeDocument(
  kind: DocumentKind,
  markdown: string,
  title: string,
  style: DocumentStyle,
  frame: DocumentFrame = {},
): Promise<string> {
  if (kind === "docx") {
    const { wordDocument } = await import("./wordDocument");
    return wordDocument(markdown, title, style, frame);
  }
  const { pdfDocument } = await import("./pdfDocument");
  return pdfDocument(markdown, title, style, frame);
}
