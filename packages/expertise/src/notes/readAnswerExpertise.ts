import type { CheckedCitation, CitationReport } from "../citations/CitationReport";
import { intents } from "../intent/Intent";
import type { GivenSource } from "../sources/AnswerSource";
import { isCount, isFields, isListOf, isOneOf, isText, isTextOrNull } from "../text/shape";
import type { AnswerExpertise } from "./AnswerExpertise";

const origins = ["knowledge", "web", "editorial"] as const;
const kinds = ["case", "statute", "article", "regulation", "sourceLabel"] as const;

function isSource(value: unknown): value is GivenSource {
  return (
    isFields(value) &&
    isText(value.label) &&
    isText(value.title) &&
    isTextOrNull(value.url ?? null) &&
    isTextOrNull(value.citation ?? null) &&
    isOneOf(value.origin, origins) &&
    typeof value.cited === "boolean"
  );
}

function isCitation(value: unknown): value is CheckedCitation {
  return (
    isFields(value) &&
    isText(value.text) &&
    isOneOf(value.kind, kinds) &&
    isOneOf(value.status, ["verified", "unverified"] as const) &&
    isListOf(value.foundIn, isText)
  );
}

function isReport(value: unknown): value is CitationReport {
  return isFields(value) && isListOf(value.citations, isCitation) && isCount(value.verified) && isCount(value.unverified);
}

/**
 * An answer's expertise as the service sends it, or null when it is not whole, so that a
 * damaged value is caught before the notes are written from it.
 */
export function readAnswerExpertise(value: unknown): AnswerExpertise | null {
  if (!isFields(value)) return null;
  const { intent, packTitle, workflowId, sources, citations, searches, searchNote, modelCalls, writtenByModel } = value;
  if (
    !isOneOf(intent, intents) ||
    !isText(packTitle) ||
    !isTextOrNull(workflowId ?? null) ||
    !isListOf(sources, isSource) ||
    !isReport(citations) ||
    !isListOf(searches, isText) ||
    !isTextOrNull(searchNote ?? null) ||
    !isCount(modelCalls) ||
    (writtenByModel !== undefined && typeof writtenByModel !== "boolean")
  ) {
    return null;
  }
  return {
    intent,
    packTitle,
    workflowId: (workflowId as string | null | undefined) ?? null,
    sources: sources.map((source) => ({ ...source, url: source.url ?? null, citation: source.citation ?? null })),
    citations,
    searches,
    searchNote: (searchNote as string | null | undefined) ?? null,
    modelCalls,
    ...(writtenByModel === undefined ? {} : { writtenByModel }),
  };
}
