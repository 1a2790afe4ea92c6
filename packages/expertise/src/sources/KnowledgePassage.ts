/** A passage from the knowledge base, as the makers' service returns it. */
export interface KnowledgePassage {
  readonly id: string;
  readonly title: string;
  readonly citation: string | null;
  readonly url: string | null;
  readonly body: string;
  /** "editorial" marks a short orientation card the makers wrote themselves, not authority. */
  readonly kind: "primary" | "editorial";
}
