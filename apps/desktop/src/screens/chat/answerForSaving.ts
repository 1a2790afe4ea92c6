import { CommandRequests } from "@tessaline/expertise";

/**
 * What an answer's files are made from: the answer itself, or for one that proposes a command,
 * the text before it, the command as a fenced code block and the text after, so a saved file
 * never carries the run block's markup.
 */
export function answerForSaving(content: string): string {
  const proposed = CommandRequests.parse(content);
  if (proposed === null) return content;
  return [proposed.before, `\`\`\`\n${proposed.command}\n\`\`\``, proposed.after].filter((part) => part !== "").join("\n\n");
}
