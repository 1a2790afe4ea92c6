/** How much a command can change: it only reads, changes files, or is dangerous. */
export interface CommandRisk {
  readonly level: "read" | "change" | "danger";
  /** Why it is not "read": a phrase that follows "This command". Null for "read". */
  readonly reason: string | null;
}

// Tried in order; the first match names the reason.
const dangers: readonly (readonly [RegExp, string])[] = [
  [/\bsudo\b|\brunas\b|Start-Process[^|]*-Verb\s+RunAs/i, "needs administrator rights"],
  [/\brm\s+(-[a-z]*r[a-z]*f|-[a-z]*f[a-z]*r)\b|\brm\s+-rf?\b|Remove-Item\b[^|]*-Recurse/i, "deletes files and folders"],
  [/\b(mkfs|diskutil\s+(erase|partition)|format-volume|dd\s+if=)/i, "can erase a disk"],
  [/\b(shutdown|reboot|halt|Restart-Computer|Stop-Computer)\b/i, "restarts or shuts down the computer"],
  [/(curl|wget|iwr|Invoke-WebRequest)[^|;]*\|\s*(sh|bash|zsh|iex|Invoke-Expression)\b/i, "runs a script from the internet"],
  [/\bchmod\s+-R\b|\bchown\s+-R\b|icacls\b[^|]*\/T/i, "changes permissions on many files"],
  [
    />\s*\/(etc|usr|bin|System)\b|Set-ExecutionPolicy|reg\s+(add|delete)|launchctl\s+(load|unload|remove)|crontab\s+-r/i,
    "changes system settings",
  ],
  [/\bgit\s+(push\s+[^|;]*--force|reset\s+--hard|clean\s+-[a-z]*f)/i, "discards or overwrites work"],
  [/\b(kill|pkill|killall|taskkill|Stop-Process)\b/i, "stops running programs"],
];

// Throwing output away or merging streams writes nothing, so it is taken out before the change test.
const discards = /\d?>{1,2}\s*(\/dev\/null|\$null|NUL\b)|\d?>&\d/gi;

const changes: readonly RegExp[] = [
  /\b(rm|rmdir|del|erase|Remove-Item|mv|move|Move-Item|cp|copy|Copy-Item|mkdir|md|New-Item|touch|Set-Content|Add-Content|Out-File|tee|ln|rename|Rename-Item)\b/i,
  /\b(npm|pnpm|yarn|pip|pip3|brew|apt|apt-get|yum|dnf|choco|winget|gem|cargo)\s+(install|uninstall|remove|add|upgrade|update)\b/i,
  /\bgit\s+(commit|push|merge|rebase|checkout|switch|reset|stash|tag|branch\s+-[dD])\b/i,
  // A redirection into a file; case matters for nothing here, so no flag.
  /(^|[^<>|&])>{1,2}\s*[^\s&]/,
  /\bsed\s+-i\b|\bperl\s+-pi\b/i,
];

export const CommandRisks = {
  /**
   * Reads the command's text only: a prompt for care, not a sandbox. The person's click is
   * what authorises a command.
   */
  assess(command: string): CommandRisk {
    for (const [pattern, reason] of dangers) {
      if (pattern.test(command)) return { level: "danger", reason };
    }
    const written = command.replace(discards, "");
    if (changes.some((pattern) => pattern.test(written))) {
      return { level: "change", reason: "changes files or installed software" };
    }
    return { level: "read", reason: null };
  },
};
