// Runs the peer redaction libraries on the engine's benchmark corpus and prints their throughput,
// recall and precision per shared category beside the engine's own figures.
//
//   node compare.mjs CORPUS.jsonl ENGINE.json
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const [corpusPath, enginePath] = process.argv.slice(2);
const docs = readFileSync(corpusPath, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
const engine = JSON.parse(readFileSync(enginePath, 'utf8'));
// Peers may take much longer than the engine: each gets at most this long, and its figures are
// computed on the documents it finished.
const budgetMs = Number(process.env.PEER_BUDGET_MS ?? 120000);

// Corpus spans are byte offsets; JavaScript strings count UTF-16 units.
function goldSpans(doc) {
  const bytes = Buffer.from(doc.text, 'utf8');
  const at = (b) => bytes.subarray(0, b).toString('utf8').length;
  return doc.spans.map((s) => ({ start: at(s.start), end: at(s.end), category: s.category }));
}

// Peer labels to the engine's categories; anything else is not a shared category.
function categoryOf(type) {
  const t = type.toUpperCase();
  if (t.includes('EMAIL')) return 'email';
  if (t.includes('PHONE')) return 'phone';
  if (t.includes('CREDIT_CARD') || t === 'CARD') return 'creditCard';
  if (t.includes('IBAN')) return 'iban';
  if (t.includes('SSN') || t.includes('SOCIAL_SECURITY') || t.includes('AADHAAR') || t === 'PAN' ||
      t.includes('NATIONAL_ID') || t.includes('DNI')) return 'nationalId';
  if (t.startsWith('IP') || t.includes('IP_ADDRESS') || t.includes('IPV')) return 'ipAddress';
  if (t === 'URL' || t.includes('URL')) return 'url';
  if (t === 'NAME' || t.includes('PERSON')) return 'person';
  if (t.includes('STREET') || t === 'ADDRESS') return 'streetAddress';
  if (t.includes('API_KEY') || t.includes('AWS_ACCESS')) return 'apiKey';
  if (t.includes('JWT') || t.includes('TOKEN')) return 'accessToken';
  if (t.includes('PASSWORD')) return 'password';
  if (t.includes('PRIVATE_KEY')) return 'privateKey';
  return null;
}

// redact-pii only returns redacted text: its replacements are found by walking the original text
// along the untouched pieces between its labels.
const REDACT_PII_LABELS = /\b(CREDIT_CARD_NUMBER|EMAIL_ADDRESS|PHONE_NUMBER|US_SOCIAL_SECURITY_NUMBER|PERSON_NAME|IP_ADDRESS|URL|STREET_ADDRESS|ZIPCODE|DIGITS|CREDENTIALS|USERNAME|PASSWORD)\b/g;
function spansFromRedacted(original, redacted) {
  const spans = [];
  const parts = redacted.split(REDACT_PII_LABELS);
  let pos = 0;
  for (let i = 0; i < parts.length; i += 2) {
    const literal = parts[i];
    const label = parts[i + 1];
    if (i === 0) {
      pos = literal.length;
    } else {
      const next = literal.length ? original.indexOf(literal, pos) : original.length;
      if (next < 0) break;
      spans.push({ start: pos, end: next, type: parts[i - 1] });
      pos = next + literal.length;
    }
    if (label === undefined) break;
  }
  return spans;
}

const peers = [];
try {
  const { SyncRedactor } = require('redact-pii');
  const redactor = new SyncRedactor();
  peers.push({ name: 'redact-pii', run: (text) => spansFromRedacted(text, redactor.redact(text)) });
} catch (e) {
  console.log(`redact-pii could not be loaded: ${e.message}`);
}
try {
  const { OpenRedaction } = require('@openredaction/openredaction');
  const shield = new OpenRedaction();
  peers.push({
    name: '@openredaction/openredaction',
    run: (text) => shield.detect(text).detections.map((d) => ({ start: d.position[0], end: d.position[1], type: d.type })),
  });
} catch (e) {
  console.log(`@openredaction/openredaction could not be loaded: ${e.message}`);
}

function score(found, gold, counts) {
  const matched = new Array(gold.length).fill(false);
  for (const f of found) {
    const category = categoryOf(f.type);
    if (!category) continue;
    const c = (counts[category] ??= { labelled: 0, truePositives: 0, falsePositives: 0, missed: 0 });
    let hit = false;
    gold.forEach((g, i) => {
      if (g.category === category && f.start < g.end && g.start < f.end) {
        matched[i] = true;
        hit = true;
      }
    });
    if (hit) c.truePositives += 1;
    else c.falsePositives += 1;
  }
  return matched;
}

const results = [];
for (const peer of peers) {
  const counts = {};
  const goldCounts = {};
  const missed = {};
  let bytes = 0;
  let done = 0;
  const t0 = process.cpuUsage();
  const w0 = Date.now();
  for (const doc of docs) {
    if (Date.now() - w0 > budgetMs) break;
    const gold = goldSpans(doc);
    const found = peer.run(doc.text);
    const matched = score(found, gold, counts);
    gold.forEach((g, i) => {
      goldCounts[g.category] = (goldCounts[g.category] ?? 0) + 1;
      if (!matched[i]) missed[g.category] = (missed[g.category] ?? 0) + 1;
    });
    bytes += Buffer.byteLength(doc.text);
    done += 1;
  }
  const cpu = process.cpuUsage(t0);
  const seconds = (cpu.user + cpu.system) / 1e6;
  const perCategory = {};
  for (const [category, c] of Object.entries(counts)) {
    const labelled = goldCounts[category] ?? 0;
    perCategory[category] = {
      precision: c.truePositives + c.falsePositives ? c.truePositives / (c.truePositives + c.falsePositives) : 1,
      recall: labelled ? (labelled - (missed[category] ?? 0)) / labelled : 1,
    };
  }
  results.push({ name: peer.name, mbps: bytes / 1048576 / seconds, documents: done, perCategory });
}

const ours = {};
for (const [category, c] of Object.entries(engine.standard)) {
  ours[category] = {
    precision: c.truePositives + c.falsePositives ? c.truePositives / (c.truePositives + c.falsePositives) : 1,
    recall: c.labelled ? (c.labelled - c.missed) / c.labelled : 1,
  };
}

const f = (x) => x.toFixed(3);
console.log(`\nThroughput on the same corpus (${((engine.bytes ?? 0) / 1048576).toFixed(1)} MB, ${engine.documents} documents), CPU time of one core:`);
console.log(`  tessaline-engine fast      ${engine.fastMBps.toFixed(1)} MB/s`);
console.log(`  tessaline-engine standard  ${engine.standardMBps.toFixed(1)} MB/s`);
for (const r of results) {
  console.log(`  ${r.name.padEnd(28)} ${r.mbps.toFixed(2)} MB/s (${r.documents} documents)` +
    `   engine fast is ${(engine.fastMBps / r.mbps).toFixed(1)}x, standard ${(engine.standardMBps / r.mbps).toFixed(1)}x`);
}
const fastest = Math.max(...results.map((r) => r.mbps));
console.log(`  ratio to the fastest peer: fast ${(engine.fastMBps / fastest).toFixed(1)}x (goal 20x), standard ${(engine.standardMBps / fastest).toFixed(1)}x`);

for (const r of results) {
  console.log(`\nShared categories with ${r.name} (engine in "standard"):`);
  console.log(`  ${'category'.padEnd(16)} ${'peer P'.padStart(8)} ${'peer R'.padStart(8)} ${'engine P'.padStart(9)} ${'engine R'.padStart(9)}  better on both`);
  for (const [category, p] of Object.entries(r.perCategory).sort()) {
    const o = ours[category];
    if (!o) continue;
    const better = o.precision >= p.precision && o.recall >= p.recall ? 'yes' : 'no';
    console.log(`  ${category.padEnd(16)} ${f(p.precision).padStart(8)} ${f(p.recall).padStart(8)} ${f(o.precision).padStart(9)} ${f(o.recall).padStart(9)}  ${better}`);
  }
}
