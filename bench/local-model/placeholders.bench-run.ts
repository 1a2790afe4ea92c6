// How placeholders survive a real model. Fifty questions (twenty-five pieces of everyday material
// in the product's languages, each asked about twice) are scanned by the real engine, sent with
// the assistant's persona to the local model server (llama.cpp with a small instruct model),
// streamed back, and restored by the engine. For every placeholder sent it counts whether the
// answer carried it exactly, carried it altered and had it restored, carried it altered and left
// it as written (not plain enough to say which value it meant), or lost it; and how many
// placeholders the model invented and how many arrived split across streamed pieces.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { AssistantPersona } from "@tessaline/contracts";
import { afterAll, beforeAll, expect, it } from "vitest";
import { artifactsDir, binDir } from "../../tests/e2e/support/host";
import { startLocalModelServer, type LocalModelServer } from "../../tests/e2e/support/localModelServer";

const materials: string[] = [
  "Dear Ms Katarzyna Wiśniewska, thank you for your letter of 3 March. We received the deposit from IBAN DE89 3704 0044 0532 0130 00 and will confirm the completion date by phone on +49 30 1234567.",
  "Note from the call: Mr Oliver Hartley (oliver.hartley@hartley-joinery.co.uk) says the kitchen fitting overran by two weeks and he wants the retention of £4,200 released before Friday.",
  "Client: Dr Amara Okafor, born 14/02/1979. Referred by Dr Samuel Finch for persistent migraines. Please write a short referral summary for the neurology clinic.",
  "Herr Jürgen Albrecht von der Albrecht Bau GmbH bittet um Rückruf unter 0171 2345678 wegen der Mängelrüge zum Dachstuhl in der Lindenstraße 12, 10969 Berlin.",
  "Sehr geehrte Frau Dr. Henrike Vogt, anbei die Abrechnung für März. Bitte überweisen Sie den Betrag auf das Konto DE44 5001 0517 5407 3249 31 bis zum 15. April.",
  "Madame Élodie Marchand (elodie.marchand@cabinet-exemple.fr) demande un rendez-vous pour revoir le bail commercial de la boulangerie, 18 rue des Tanneurs, 69002 Lyon.",
  "Monsieur Thibault Garnier nous a appelés au 06 12 34 56 78 : il conteste la facture n° 2024-117 et souhaite parler à Maître Claire Dubois avant lundi.",
  "La señora Lucía Fernández Ortega, con DNI 12345678Z, solicita copia de la escritura de compraventa firmada ante el notario Javier Moreno el 2 de mayo.",
  "Mensaje de Andrés Quiroga (andres.quiroga@constructora-ejemplo.es): la obra de la calle Alcalá 145 está parada porque falta el permiso municipal.",
  "Pani Agnieszka Zielińska prosi o kontakt pod numerem +48 601 234 567 w sprawie zaległej faktury dla firmy Zielińska Transport Sp. z o.o.",
  "Pan Tomasz Wróblewski przesłał umowę najmu lokalu przy ul. Długiej 8 w Gdańsku; proszę o krótką odpowiedź potwierdzającą odbiór na adres t.wroblewski@example.pl.",
  "Sayın Ayşe Yılmaz, 12 Nisan tarihli toplantıda Kaya Hukuk Bürosu adına Av. Mehmet Kaya sizi temsil edecektir. Sorularınız için ayse.yilmaz@example.com.tr adresine yazabilirsiniz.",
  "Müşteri Emre Demir, TR33 0006 1005 1978 6457 8413 26 numaralı hesaba yapılan iadenin hâlâ ulaşmadığını söylüyor.",
  "राजेश कुमार ने rajesh.kumar@example.in से लिखा है कि अनुबंध की प्रति 15 मार्च तक भेज दी जाए। उनका फ़ोन नंबर +91 98765 43210 है।",
  "सुश्री प्रिया शर्मा ने शर्मा एंड एसोसिएट्स की ओर से किराये के समझौते पर आपत्ति भेजी है; कृपया एक विनम्र उत्तर का मसौदा बनाइए।",
  "Invoice query: Mr Daniel Whitcombe of Whitcombe & Sons Ltd says payment ref 4471-AB was sent from account 20-45-77 12345678 but has not reached us.",
  "Board minutes: Ms Fiona MacLeod moved that the audit fee of $18,500 be approved; Mr Rajiv Menon seconded. Contact the auditor at audit@northbridge-cpa.com.",
  "Patient Mrs Gwendolyn Price, NHS number 943 476 5919, reports chest pain after exercise. Her daughter Ruth Price can be reached on 07700 900123.",
  "Tenant Mr Kwame Mensah at Flat 4, 22 Marlowe Road, Leeds LS6 2AB reported damp in the bedroom; the landlord is Mrs Beatrice Holloway.",
  "Engineering note: Priyanka Nair (priyanka.nair@structura-example.com) flagged that beam B-12 on the Harbour Street site exceeds its design load.",
  "Witness statement from Mr Connor Byrne: on 9 January he saw a silver van, registration KX19 ABC, leave the yard at about 10 pm.",
  "Please reply to Ms Sofia Rossi (sofia.rossi@studio-legale-example.it) confirming that the mediation with Bianchi Costruzioni is moved to 21 June.",
  "The accountant, Mr Hamish Grant, needs the VAT number GB 123 4567 89 and the bank details of Grant & Ward LLP before filing the return.",
  "Frau Sabine Krüger (sabine.krueger@example.de) möchte wissen, ob ihr Arbeitsvertrag bei der Nordlicht Logistik AG eine Probezeit von sechs Monaten erlaubt.",
  "M. Karim Benali, client depuis 2019, signale un prélèvement inconnu sur le compte FR76 3000 6000 0112 3456 7890 189 et demande à être rappelé au 07 98 76 54 32.",
];

const asks = [
  (m: string) => `${m}\n\nDraft a short, polite reply to the person who wrote or called, addressing them by name.`,
  (m: string) => `${m}\n\nSummarise this in two sentences for the file, naming everyone involved.`,
];

const persona = AssistantPersona.systemPrompt(false);

/** The engine on its pipes, one request at a time. */
class Engine {
  private readonly child: ChildProcessWithoutNullStreams;
  private readonly waiting = new Map<number, (reply: { ok: boolean; result?: unknown; error?: unknown }) => void>();
  private next = 0;

  constructor() {
    this.child = spawn(join(binDir, "tessaline-engine"), [], { stdio: ["pipe", "pipe", "pipe"] });
    this.child.stderr.resume();
    createInterface({ input: this.child.stdout }).on("line", (line) => {
      const reply = JSON.parse(line) as { id?: number; ok: boolean; result?: unknown; error?: unknown };
      if (reply.id !== undefined) this.waiting.get(reply.id)?.(reply);
    });
  }

  async call<T>(method: string, params: unknown): Promise<T> {
    const id = ++this.next;
    const reply = await new Promise<{ ok: boolean; result?: unknown; error?: unknown }>((resolve) => {
      this.waiting.set(id, resolve);
      this.child.stdin.write(`${JSON.stringify({ id, method, params })}\n`);
    });
    this.waiting.delete(id);
    if (!reply.ok) throw new Error(`${method}: ${JSON.stringify(reply.error)}`);
    return reply.result as T;
  }

  stop(): void {
    this.child.stdin.end();
  }
}

let server: LocalModelServer;
let engine: Engine;

beforeAll(async () => {
  server = await startLocalModelServer();
  engine = new Engine();
});

afterAll(async () => {
  engine?.stop();
  await server?.stop();
});

/** The answer's streamed pieces. */
async function answer(question: string, seed: number): Promise<string[]> {
  const response = await fetch(`${server.baseUrl}/chat/completions`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({
      model: server.model,
      stream: true,
      // No temperature, as the product sends none: the server's own default, with a seed per
      // question so that a run can be repeated.
      seed,
      max_tokens: 160,
      messages: [
        { role: "system", content: persona },
        { role: "user", content: question },
      ],
    }),
  });
  if (!response.ok) throw new Error(`the model server answered ${response.status}`);
  const pieces: string[] = [];
  let pending = "";
  const decoder = new TextDecoder();
  for await (const chunk of response.body as unknown as AsyncIterable<Uint8Array>) {
    pending += decoder.decode(chunk, { stream: true });
    let end: number;
    while ((end = pending.indexOf("\n\n")) >= 0) {
      const data = pending.slice(0, end).replace(/^data: /, "");
      pending = pending.slice(end + 2);
      if (data.trim() === "[DONE]" || !data.startsWith("{")) continue;
      const piece = (JSON.parse(data) as { choices: { delta: { content?: string } }[] }).choices[0]?.delta.content;
      if (piece) pieces.push(piece);
    }
  }
  return pieces;
}

const placeholders = /\[[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)*_\d{3}\]/g;
const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** Any mention of the placeholder's label and number, however written ("Person 1", "[PERSON-001"). */
function mentioned(text: string, placeholder: string): boolean {
  const [, label = "", digits = ""] = /^\[(.*)_(\d{3})\]$/.exec(placeholder) ?? [];
  const words = label.split("_").map(escape).join("[ _-]?");
  return new RegExp(`${words}[ _-]?0{0,2}${Number(digits)}(?!\\d)`, "i").test(text);
}

it("counts what became of every placeholder sent", async () => {
  const totals = { questions: 0, sent: 0, exact: 0, restoredAltered: 0, leftAltered: 0, lost: 0, invented: 0, split: 0 };
  const leftExamples: string[] = [];
  const transcript: string[] = [];
  for (const material of materials) {
    for (const ask of asks) {
      const scan = await engine.call<{ scanId: string; sanitisedText: string }>("privacy.scanText", {
        text: ask(material),
        mode: null,
        protectedTerms: [],
      });
      const sent = [...new Set(scan.sanitisedText.match(placeholders) ?? [])];
      const pieces = await answer(scan.sanitisedText, totals.questions + 1);
      const text = pieces.join("");
      const { restoredText } = await engine.call<{ restoredText: string }>("privacy.restore", { scanId: scan.scanId, text });
      totals.questions += 1;
      transcript.push(`## ${totals.questions}\n${scan.sanitisedText}\n-- answer --\n${text}\n-- restored --\n${restoredText}\n`);
      totals.sent += sent.length;
      for (const placeholder of sent) {
        const { restoredText: original } = await engine.call<{ restoredText: string }>("privacy.restore", {
          scanId: scan.scanId,
          text: placeholder,
        });
        if (text.includes(placeholder)) {
          totals.exact += 1;
          // Written whole in the answer but never whole in one piece: it came split.
          if (!pieces.some((p) => p.includes(placeholder))) totals.split += 1;
        } else if (restoredText.includes(original)) {
          totals.restoredAltered += 1;
        } else if (mentioned(text, placeholder)) {
          totals.leftAltered += 1;
          const at = text.search(new RegExp(escape(placeholder.slice(1, 4)), "i"));
          if (leftExamples.length < 8) leftExamples.push(text.slice(Math.max(0, at - 2), at + 24).replace(/\s+/g, " "));
        } else {
          totals.lost += 1;
        }
      }
      totals.invented += new Set((text.match(placeholders) ?? []).filter((p) => !sent.includes(p))).size;
      await engine.call("privacy.closeScan", { scanId: scan.scanId });
    }
  }
  const share = (n: number) => `${((100 * n) / Math.max(1, totals.sent)).toFixed(1)}%`;
  const mentionedAtAll = totals.exact + totals.restoredAltered + totals.leftAltered;
  const ofMentioned = (n: number) => `${((100 * n) / Math.max(1, mentionedAtAll)).toFixed(1)}%`;
  const rows: [string, number, string][] = [
    ["placeholders sent", totals.sent, "100%"],
    ["returned exactly", totals.exact, share(totals.exact)],
    ["returned altered, restored", totals.restoredAltered, share(totals.restoredAltered)],
    ["returned altered, left as written", totals.leftAltered, share(totals.leftAltered)],
    ["lost (not in the answer)", totals.lost, share(totals.lost)],
  ];
  const lines = [
    `Placeholders through the local model server (${server.model}, its default temperature, a fixed seed per question), ${totals.questions} questions`,
    "",
    "| | placeholders | share of sent |",
    "|---|---:|---:|",
    ...rows.map(([name, n, s]) => `| ${name} | ${n} | ${s} |`),
    "",
    `Restored in all: ${share(totals.exact + totals.restoredAltered)} of those sent, ${share(totals.restoredAltered)} by reading altered forms.`,
    `Of the ${mentionedAtAll} the answers mentioned: ${ofMentioned(totals.exact)} exactly, ${ofMentioned(totals.restoredAltered)} altered and restored, ${ofMentioned(totals.leftAltered)} altered and left as written.`,
    `Placeholders the model made up (left as written): ${totals.invented}. Exact ones that never arrived in one streamed piece (restored whole): ${totals.split}.`,
    ...(leftExamples.length > 0 ? ["", "Altered forms left as written, for example:", ...leftExamples.map((e) => `  "${e}"`)] : []),
  ];
  mkdirSync(artifactsDir, { recursive: true });
  writeFileSync(join(artifactsDir, "local-model-placeholders-bench.txt"), `${lines.join("\n")}\n`);
  // Every question and answer, to see what the model wrote.
  writeFileSync(join(artifactsDir, "local-model-placeholders-answers.txt"), transcript.join("\n"));
  expect(totals.questions).toBe(50);
});
