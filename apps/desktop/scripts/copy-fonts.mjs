#!/usr/bin/env node
// Copies the faces embedded in saved PDFs from Debian's font packages into public/fonts, so the
// interface build carries them and a PDF never needs the network. Run before `vite build`.
// Usage: node apps/desktop/scripts/copy-fonts.mjs [target directory]
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const manifest = JSON.parse(readFileSync(join(here, "../src/screens/document/pdfFonts.json"), "utf8"));
const target = resolve(process.argv[2] ?? join(here, "../public/fonts"));

const missing = Object.entries(manifest.sources).filter(([, source]) => !existsSync(source.path));
if (missing.length > 0) {
  for (const [file, source] of missing) {
    process.stderr.write(`${file} is missing: install the Debian package ${source.package} (${source.path})\n`);
  }
  process.exit(1);
}

mkdirSync(target, { recursive: true });
for (const [file, source] of Object.entries(manifest.sources)) copyFileSync(source.path, join(target, file));
// The copies are build output, never committed.
writeFileSync(join(target, ".gitignore"), "*\n");
process.stdout.write(`copied ${Object.keys(manifest.sources).length} fonts to ${target}\n`);
