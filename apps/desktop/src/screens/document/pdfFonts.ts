import type { TFontDictionary, TVirtualFileSystem } from "pdfmake/interfaces";
import type { DocumentStyle } from "./DocumentStyle";
import manifest from "./pdfFonts.json";

// The faces embedded in saved PDFs. They ship with the interface (copied from Debian's font
// packages into public/fonts at build time) and are fetched from the app's own origin only when
// a PDF is made, never from the network.
//   Roboto — Latin with diacritics, Greek, Cyrillic, and symbols such as ₹, € and §
//   Noto Serif — the same scripts, for legal work
//   Noto Sans / Noto Serif Devanagari — Devanagari (Hindi, Marathi, Nepali, Sanskrit)

export type FontFamily = keyof typeof manifest.families;
/** Reads one font file by its name; the app fetches it, tests read it from disk. */
export type FontSource = (file: string) => Promise<Uint8Array>;

const DEVANAGARI = /\p{scx=Deva}/u;

export function bodyFamily(style: DocumentStyle): FontFamily {
  return style.serif ? "NotoSerif" : "Roboto";
}

export function devanagariFamily(style: DocumentStyle): FontFamily {
  return style.serif ? "NotoSerifDevanagari" : "NotoSansDevanagari";
}

/** The families a document needs: its body face, and a Devanagari face only when the text has some. */
export function familiesFor(markdown: string, style: DocumentStyle): FontFamily[] {
  return DEVANAGARI.test(markdown) ? [bodyFamily(style), devanagariFamily(style)] : [bodyFamily(style)];
}

export const fetchFont: FontSource = async (file) => {
  const response = await fetch(`${import.meta.env.BASE_URL}fonts/${file}`);
  if (!response.ok) throw new Error(`the font ${file} is missing from this installation`);
  return new Uint8Array(await response.arrayBuffer());
};

function base64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

// A font is read once per session; later saves reuse it.
const loaded = new Map<string, Promise<string>>();

function load(file: string, source: FontSource): Promise<string> {
  let pending = loaded.get(file);
  if (!pending) {
    pending = source(file).then(base64);
    loaded.set(file, pending);
    // A failed read is not remembered, so the next save tries again.
    pending.catch(() => loaded.delete(file));
  }
  return pending;
}

/** The virtual files and font table for the writer, for the given families. */
export async function loadFonts(
  families: FontFamily[],
  source: FontSource = fetchFont,
): Promise<{ vfs: TVirtualFileSystem; fonts: TFontDictionary }> {
  const fonts: TFontDictionary = {};
  for (const family of families) fonts[family] = manifest.families[family];
  const files = [...new Set(families.flatMap((family) => Object.values(manifest.families[family])))];
  const contents = await Promise.all(files.map((file) => load(file, source)));
  const vfs: TVirtualFileSystem = {};
  files.forEach((file, index) => {
    vfs[file] = contents[index] ?? "";
  });
  return { vfs, fonts };
}
