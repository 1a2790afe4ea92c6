/** The shell that answers may suggest commands for. */
export type CommandShell = "zsh" | "powershell";
