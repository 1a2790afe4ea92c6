/** What the person wants done with a question; it shapes the brief and the model's temperature. */
export const intents = ["draft", "research", "review", "explain", "calculate", "general"] as const;

export type Intent = (typeof intents)[number];
