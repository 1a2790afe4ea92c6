/**
 * Which sites web search may use. An entry with a leading dot admits every host ending with it
 * (a whole government domain space); a plain entry admits that host and its subdomains.
 */
export class DomainAllowlist {
  private readonly entries: readonly string[];

  constructor(entries: readonly string[]) {
    this.entries = entries.map((entry) => entry.trim().toLowerCase()).filter((entry) => entry !== "");
  }

  allows(address: string): boolean {
    let url: URL;
    try {
      url = new URL(address);
    } catch {
      return false;
    }
    if (url.protocol !== "https:" && url.protocol !== "http:") return false;
    const host = url.hostname.toLowerCase();
    if (host === "") return false;
    return this.entries.some((entry) =>
      entry.startsWith(".") ? host.endsWith(entry) : host === entry || host.endsWith(`.${entry}`),
    );
  }

  /** Plain domains for search providers that take a list; a suffix entry becomes its domain. */
  get domains(): readonly string[] {
    const plain = this.entries.map((entry) => entry.replace(/^\.+/, "")).filter((entry) => entry !== "");
    return [...new Set(plain)];
  }
}
