// A command's text as pieces to show, with every character that would display differently from
// what the shell receives (direction overrides, zero-width marks, control characters) written
// out as its code, such as "\u202E", so the text a person approves is the text that runs.

/** Plain text, or one such character written as its code. */
export interface CommandPiece {
  readonly text: string;
  readonly hidden: boolean;
}

function isHidden(code: number): boolean {
  return (
    (code < 0x20 && code !== 0x09 && code !== 0x0a) ||
    (code >= 0x7f && code <= 0x9f) ||
    (code >= 0x200b && code <= 0x200f) ||
    (code >= 0x202a && code <= 0x202e) ||
    (code >= 0x2060 && code <= 0x2064) ||
    (code >= 0x2066 && code <= 0x2069) ||
    code === 0xfeff ||
    code === 0x00ad ||
    code === 0x061c ||
    code === 0x180e
  );
}

export function visibleCommand(command: string): CommandPiece[] {
  const pieces: CommandPiece[] = [];
  let plain = "";
  for (const character of command) {
    const code = character.codePointAt(0) ?? 0;
    if (!isHidden(code)) {
      plain += character;
      continue;
    }
    if (plain !== "") pieces.push({ text: plain, hidden: false });
    plain = "";
    pieces.push({ text: `\\u${code.toString(16).toUpperCase().padStart(4, "0")}`, hidden: true });
  }
  if (plain !== "") pieces.push({ text: plain, hidden: false });
  return pieces;
}
