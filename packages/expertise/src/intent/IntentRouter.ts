import type { Intent } from "./Intent";

// Tried in this order; the first that matches anywhere in the question wins. Drafting comes
// first because "draft a reply to this notice" also names a notice, which research would take,
// and research comes before explain because "what is section 138" asks what the law says.
const rules: readonly (readonly [Intent, RegExp])[] = [
  [
    "draft",
    /\b(draft|drafting|write|prepare|compose|create|make|build|generate|template|format|redraft|rewrite|give me|i need)\b[\s\S]{0,80}\b(application|petition|notice|reply|letter|email|agreement|contract|deed|affidavit|bond|bail|plaint|complaint|memo|memorandum|policy|form|template|clause|nda|report|summary|note|prescription|consent|plan|proposal|prd|minutes|resolution|certificate|vakalatnama|will|lease|motion|brief|document)\b|\b(template|format)\s+(of|for)\b/i,
  ],
  [
    "review",
    /\b(review|check|audit|proofread|vet|red[- ]?line|mark up|spot (the )?issues|what(?:'s| is) wrong|risks? in|summari[sz]e|chronology|timeline)\b/i,
  ],
  [
    "calculate",
    /\b(calculate|compute|how much|work out|estimate|sql|query|formula|ratio|interest|penalty amount|tax payable|dosage for|convert)\b/i,
  ],
  [
    "research",
    /\b(section|sec\.|article|art\.|rule|regulation|act|case law|precedent|judgment|judgement|ruling|held|citation|statute|provision|guideline|circular|notification|latest|current|amend(?:ed|ment)?|is it legal|legally|liable|liability|limitation period|penalty for|punishment for)\b|§/i,
  ],
  ["explain", /\b(explain|what is|what are|what does|meaning of|difference between|how does|how do|why|teach me|help me understand)\b/i],
];

/**
 * What the person wants done, by fixed rules and never by a model call: free models allow a
 * few dozen calls a day, and classifying every question would spend half of them.
 */
export const IntentRouter = {
  route(question: string): Intent {
    for (const [intent, pattern] of rules) {
      if (pattern.test(question)) return intent;
    }
    return "general";
  },
};
