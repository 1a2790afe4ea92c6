import { SearchRequests, searchTag } from "@tessaline/expertise";
import { placeholderPattern } from "../placeholderGrammar";

const unfinishedSearch = new RegExp(`<${searchTag}>[\\s\\S]*$`, "i");
const runBlocks = /<run>[\s\S]*?(?:<\/run>|$)/gi;

/** A placeholder read as words: [ACCOUNT_NUMBER_002] is ‹account number 2›, [INH_X_007] ‹hidden 7›. */
function spoken(stem: string, digits: string): string {
  const words = stem
    .split("_")
    .filter((part) => /^[A-Z]{2,}$/.test(part) && part !== "INH")
    .join(" ")
    .toLowerCase();
  return `‹${words === "" ? "hidden" : words} ${Number.parseInt(digits, 10)}›`;
}

/**
 * The draft as it may be shown while it is written: no search requests or command blocks,
 * finished or not, and placeholders as readable words until the real values come back.
 */
export function readableDraft(draft: string): string {
  return SearchRequests.strip(draft)
    .replace(unfinishedSearch, "")
    .replace(runBlocks, "")
    .replace(placeholderPattern(), (_, stem: string, digits: string) => spoken(stem, digits));
}
