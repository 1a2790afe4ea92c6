import * as pdfMakeModule from "pdfmake/build/pdfmake";
import { DocumentFrame } from "./DocumentFrame";
import type { DocumentStyle } from "./DocumentStyle";
import { pdfDefinition, pdfTableLayouts } from "./pdfDefinition";
import { familiesFor, loadFonts, type FontSource } from "./pdfFonts";

// The prebuilt writer is a CommonJS bundle: depending on the bundler its API is the namespace
// itself or its default export.
const pdfMake =
  (pdfMakeModule as unknown as { default?: typeof pdfMakeModule }).default ?? pdfMakeModule;

/** The PDF of an answer, as base64 text, with its fonts embedded. */
export async function pdfDocument(
  markdown: string,
  title: string,
  style: DocumentStyle,
  frame: DocumentFrame = {},
  fontSource?: FontSource,
): Promise<string> {
  const definition = pdfDefinition(markdown, title, style, frame);
  // The heading may name a workspace in a script the body does not use.
  const text = `${DocumentFrame.heading(frame) ?? ""}\n${markdown}`;
  const { vfs, fonts } = await loadFonts(familiesFor(text, style), fontSource);
  pdfMake.addVirtualFileSystem(vfs);
  pdfMake.setFonts(fonts);
  pdfMake.setTableLayouts(pdfTableLayouts);
  // Everything the file needs is in hand: the writer may fetch nothing.
  pdfMake.setUrlAccessPolicy(() => false);
  return pdfMake.createPdf(definition).getBase64();
}
