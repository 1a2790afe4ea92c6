// The one place where the engine's detector categories get words.

const LABELS: Readonly<Record<string, readonly [singular: string, plural: string]>> = {
  apiKey: ["API key", "API keys"],
  accessToken: ["Access token", "Access tokens"],
  password: ["Password", "Passwords"],
  privateKey: ["Private key", "Private keys"],
  connectionString: ["Database address", "Database addresses"],
  credentialInUrl: ["Login inside a link", "Logins inside links"],
  email: ["Email address", "Email addresses"],
  phone: ["Phone number", "Phone numbers"],
  creditCard: ["Card number", "Card numbers"],
  bankAccount: ["Bank details", "Bank details"],
  iban: ["Bank code", "Bank codes"],
  nationalId: ["ID number", "ID numbers"],
  ipAddress: ["Device address", "Device addresses"],
  url: ["Web link", "Web links"],
  person: ["Person", "People"],
  organization: ["Company", "Companies"],
  location: ["Place", "Places"],
  gpe: ["Place", "Places"],
  streetAddress: ["Address", "Street addresses"],
  date: ["Date", "Dates"],
  dateOfBirth: ["Date of birth", "Dates of birth"],
  monetaryAmount: ["Amount of money", "Amounts of money"],
  case: ["Case number", "Case numbers"],
  customRule: ["A word you chose", "Words you chose"],
};

function labels(category: string): readonly [string, string] | undefined {
  // Own members only: "constructor" or "toString" are categories nobody labelled.
  return Object.hasOwn(LABELS, category) ? LABELS[category] : undefined;
}

/** The singular words for a category; an unknown category is shown as its own name. */
export function categoryLabel(category: string): string {
  return labels(category)?.[0] ?? category;
}

/** The plural words for a category; an unknown category is shown as its own name. */
export function categoryLabelPlural(category: string): string {
  return labels(category)?.[1] ?? category;
}
