// How much of a question was hidden, told in kinds and counts only: never a value, never a
// placeholder, so the sentence can sit in an answer's notes and in a receipt for a client.

import { placeholderPattern } from "./placeholderGrammar";

/** One kind of hidden value and how many distinct values of it there were. */
export interface TallyKind {
  readonly label: string;
  readonly count: number;
}

export interface Tally {
  /** Distinct placeholders in the text. */
  readonly total: number;
  /** Most frequent first, then by name in the person's locale. */
  readonly kinds: readonly TallyKind[];
}

interface Stem {
  readonly stem: string;
  readonly one: string;
  readonly many: string;
}

const stemTable: readonly Stem[] = [
  { stem: "DATE_OF_BIRTH", one: "date of birth", many: "dates of birth" },
  { stem: "CREDENTIAL_URL", one: "login inside a link", many: "logins inside links" },
  { stem: "DB_CONNECTION", one: "database address", many: "database addresses" },
  { stem: "PRIVATE_KEY", one: "private key", many: "private keys" },
  { stem: "NATIONAL_ID", one: "ID number", many: "ID numbers" },
  { stem: "BANK_ACCOUNT", one: "bank detail", many: "bank details" },
  { stem: "CREDIT_CARD", one: "card number", many: "card numbers" },
  { stem: "EMPLOYEE_ID", one: "employee ID", many: "employee IDs" },
  { stem: "CUSTOMER_ID", one: "customer ID", many: "customer IDs" },
  { stem: "IP_ADDRESS", one: "device address", many: "device addresses" },
  { stem: "AUTH_TOKEN", one: "access token", many: "access tokens" },
  { stem: "API_KEY", one: "API key", many: "API keys" },
  { stem: "PASSWORD", one: "password", many: "passwords" },
  { stem: "LOCATION", one: "place", many: "places" },
  { stem: "ADDRESS", one: "address", many: "addresses" },
  { stem: "PROJECT", one: "project name", many: "project names" },
  { stem: "REDACTED", one: "word you chose", many: "words you chose" },
  { stem: "PERSON", one: "person", many: "people" },
  { stem: "CLIENT", one: "client name", many: "client names" },
  { stem: "AMOUNT", one: "amount", many: "amounts" },
  { stem: "EMAIL", one: "email address", many: "email addresses" },
  { stem: "PHONE", one: "phone number", many: "phone numbers" },
  { stem: "IBAN", one: "bank code", many: "bank codes" },
  { stem: "CASE", one: "case number", many: "case numbers" },
  { stem: "DATE", one: "date", many: "dates" },
  { stem: "ORG", one: "company", many: "companies" },
  { stem: "GPE", one: "place", many: "places" },
  { stem: "URL", one: "web link", many: "web links" },
];

// Longest first, so "DATE_OF_BIRTH" is never read as "DATE"; equal lengths keep table order.
const stemsLongestFirst: readonly Stem[] = [...stemTable].sort((a, b) => b.stem.length - a.stem.length);

const otherValue: Stem = { stem: "", one: "other value", many: "other values" };

const instructionsHeading = "# SYSTEM INSTRUCTIONS";

function stemOf(label: string): Stem {
  return stemsLongestFirst.find((s) => label === s.stem || label.startsWith(`${s.stem}_`)) ?? otherValue;
}

export const PrivacyTally = {
  /** The text without its "# SYSTEM INSTRUCTIONS" block, whose example placeholders hide nothing. */
  withoutInstructions(text: string): string {
    const lines = text.split("\n");
    const start = lines.indexOf(instructionsHeading);
    if (start < 0) return text;
    const end = lines.findIndex((line, i) => i > start && line.startsWith("# "));
    if (end < 0) return text;
    return [...lines.slice(0, start), ...lines.slice(end)].join("\n");
  },

  /** The words for the kind of value a placeholder stands for, read from its label. */
  kindOf(placeholder: string): { readonly one: string; readonly many: string } {
    const label = placeholderPattern().exec(placeholder)?.[1] ?? "";
    const { one, many } = stemOf(label);
    return { one, many };
  },

  /** The distinct placeholders of an outbound text, counted by kind. */
  of(outbound: string): Tally {
    const distinct = new Map<string, string>();
    for (const match of PrivacyTally.withoutInstructions(outbound).matchAll(placeholderPattern())) {
      distinct.set(match[0], match[1] ?? "");
    }
    const byName = new Map<string, { stem: Stem; count: number }>();
    for (const label of distinct.values()) {
      const stem = stemOf(label);
      const entry = byName.get(stem.one);
      if (entry) entry.count += 1;
      else byName.set(stem.one, { stem, count: 1 });
    }
    const collator = new Intl.Collator();
    const kinds = [...byName.values()]
      .sort((a, b) => b.count - a.count || collator.compare(a.stem.one, b.stem.one))
      .map(({ stem, count }) => ({ label: count === 1 ? stem.one : stem.many, count }));
    return { total: distinct.size, kinds };
  },

  /** The privacy sentence of the activity, the answer notes and the receipt. */
  sentence(tally: Tally): string {
    if (tally.total === 0) return "Nothing in this question needed hiding.";
    const verb = tally.total === 1 ? "value was" : "values were";
    const kinds = tally.kinds.map((k) => `${k.count} ${k.label}`).join(", ");
    return `${tally.total} ${verb} replaced before sending (${kinds}); the originals stayed on this computer.`;
  },
};
