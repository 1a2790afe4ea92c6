// What the page keeps of each place's documents between questions: their names (id and version)
// as the context names them to the engine, never their texts. A place's list is read again only
// once its documents changed: the host says so ("documents.changed", whoever changed them) and
// this page says so for its own changes. Everything kept is dropped when the signed-in account
// changes, so one account's list never serves another.
//
// The texts themselves are never answered from here: an engine that lacks some is given them
// from a fresh read (`texts`), which also renews the place's list.
import { onHostEvent } from "../bridge/hostEvents";
import type { ContextDocument, DocumentText } from "../engine/localEngine";
import type { DocumentRecord } from "./vaultRecords";

/** The documents a question's context is built from: those with any text, named by id and creation time. */
export function contextDocuments(records: readonly DocumentRecord[]): DocumentText[] {
  return records.filter((d) => d.sanitisedText.trim() !== "").map((d) => ({ id: d.id, version: d.createdAt, text: d.sanitisedText }));
}

type Read = (workspaceId: string | null) => Promise<readonly DocumentRecord[]>;
type Subscribe = (changed: (workspaceId: string | null) => void) => void;

const placeKey = (workspaceId: string | null) => (workspaceId === null ? "g" : `w:${workspaceId}`);

export class PlaceDocuments {
  private readonly kept = new Map<string, readonly ContextDocument[]>();
  // Bumped by every change to a place, and for every place when the account changes: a read
  // that started before a change is not kept, since it may be missing what changed.
  private readonly changes = new Map<string, number>();
  private accountChanges = 0;
  private subscribed = false;

  constructor(
    private readonly read: Read,
    private readonly subscribe: Subscribe,
  ) {}

  /** The place's documents: the kept names, or (read now) every one with its text. */
  async documents(workspaceId: string | null): Promise<readonly ContextDocument[]> {
    this.listen();
    return this.kept.get(placeKey(workspaceId)) ?? (await this.texts(workspaceId));
  }

  /** Every text of the place's documents, read afresh; the place's names are kept from it. */
  async texts(workspaceId: string | null): Promise<DocumentText[]> {
    this.listen();
    const key = placeKey(workspaceId);
    const before = this.stamp(key);
    const texts = contextDocuments(await this.read(workspaceId));
    if (this.stamp(key) === before) this.kept.set(key, texts.map(({ id, version }) => ({ id, version })));
    return texts;
  }

  /** The place's documents changed: its next question reads them again. */
  changed(workspaceId: string | null): void {
    const key = placeKey(workspaceId);
    this.changes.set(key, (this.changes.get(key) ?? 0) + 1);
    this.kept.delete(key);
  }

  /** Another account (or none) is signed in: nothing kept is used again. */
  dropAll(): void {
    this.accountChanges += 1;
    this.kept.clear();
  }

  private stamp(key: string): string {
    return `${this.accountChanges}:${this.changes.get(key) ?? 0}`;
  }

  private listen(): void {
    if (this.subscribed) return;
    this.subscribed = true;
    this.subscribe((workspaceId) => this.changed(workspaceId));
  }
}

/** Hears the host's "documents.changed" for as long as the page runs. */
export const documentsChangedAtHost: Subscribe = (changed) => {
  onHostEvent("documents.changed", ({ scope }) => changed(scope));
};
