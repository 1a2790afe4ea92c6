import { describe, expect, it } from "vitest";

import { categoryLabel, categoryLabelPlural } from "./categories";

const rows: [string, string, string][] = [
  ["apiKey", "API key", "API keys"],
  ["accessToken", "Access token", "Access tokens"],
  ["password", "Password", "Passwords"],
  ["privateKey", "Private key", "Private keys"],
  ["connectionString", "Database address", "Database addresses"],
  ["credentialInUrl", "Login inside a link", "Logins inside links"],
  ["email", "Email address", "Email addresses"],
  ["phone", "Phone number", "Phone numbers"],
  ["creditCard", "Card number", "Card numbers"],
  ["bankAccount", "Bank details", "Bank details"],
  ["iban", "Bank code", "Bank codes"],
  ["nationalId", "ID number", "ID numbers"],
  ["ipAddress", "Device address", "Device addresses"],
  ["url", "Web link", "Web links"],
  ["person", "Person", "People"],
  ["organization", "Company", "Companies"],
  ["location", "Place", "Places"],
  ["gpe", "Place", "Places"],
  ["streetAddress", "Address", "Street addresses"],
  ["date", "Date", "Dates"],
  ["dateOfBirth", "Date of birth", "Dates of birth"],
  ["monetaryAmount", "Amount of money", "Amounts of money"],
  ["case", "Case number", "Case numbers"],
  ["customRule", "A word you chose", "Words you chose"],
];

describe("category labels", () => {
  it.each(rows)("%s reads %s / %s", (category, singular, plural) => {
    expect(categoryLabel(category)).toBe(singular);
    expect(categoryLabelPlural(category)).toBe(plural);
  });

  it.each(["vehiclePlate", "Person", "constructor", "toString", ""])("shows unknown %j as its own name", (category) => {
    expect(categoryLabel(category)).toBe(category);
    expect(categoryLabelPlural(category)).toBe(category);
  });
});
