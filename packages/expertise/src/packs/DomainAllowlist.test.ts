import { describe, expect, it } from "vitest";
import { DomainAllowlist } from "./DomainAllowlist";

describe("DomainAllowlist", () => {
  const allowlist = new DomainAllowlist([" .GOV.in ", "sci.gov.in", "", "  ", "IndianKanoon.org", "europa.eu", ".gov"]);

  it.each([
    ["https://indiankanoon.org/doc/1/", true],
    ["http://www.indiankanoon.org/search", true],
    ["https://INDIANKANOON.ORG", true],
    ["https://eur-lex.europa.eu/eli/reg/2016/679/oj", true],
    ["https://main.sci.gov.in/judgments", true],
    ["https://incometax.gov.in/", true],
    ["https://www.irs.gov/forms", true],
    ["https://indiankanoon.org:8443/x", true],
  ])("admits %s", (address, allowed) => {
    expect(allowlist.allows(address)).toBe(allowed);
  });

  it.each([
    // Look-alikes that end with an entry's letters but not at a dot.
    "https://fakeindiankanoon.org/",
    "https://noteuropa.eu/",
    "https://evilgov.in/",
    // An entry's name inside a foreign host.
    "https://indiankanoon.org.evil.com/",
    "https://europa.eu.attacker.net/",
    "https://sci.gov.in@evil.com/",
    // A suffix entry never admits the bare domain.
    "https://gov.in/",
    "https://gov/",
    // Schemes other than the web's, and text that is not an address.
    "ftp://indiankanoon.org/",
    "file:///etc/passwd",
    "javascript:alert(1)",
    "indiankanoon.org/doc/1",
    "",
    "https://",
    "not a url",
  ])("refuses %s", (address) => {
    expect(allowlist.allows(address)).toBe(false);
  });

  it("refuses everything when empty", () => {
    expect(new DomainAllowlist([]).allows("https://example.org/")).toBe(false);
    expect(new DomainAllowlist(["", " "]).domains).toEqual([]);
  });

  it("lists plain domains in order, suffix entries as their domain, without repeats", () => {
    expect(allowlist.domains).toEqual(["gov.in", "sci.gov.in", "indiankanoon.org", "europa.eu", "gov"]);
    expect(new DomainAllowlist([".nic.in", "nic.in", "a.nic.in"]).domains).toEqual(["nic.in", "a.nic.in"]);
  });
});
