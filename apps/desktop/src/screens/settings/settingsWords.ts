// The settings screen's words for the account and this computer, kept apart so each rule is checked on its own.
import { Dollars } from "@tessaline/contracts";

const gibibyte = 1024 ** 3;

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export const SettingsWords = {
  /** "16.0 GB" for 17,179,869,184 bytes. */
  memory(bytes: number): string {
    return `${(bytes / gibibyte).toFixed(1)} GB`;
  },
  plan(plan: string): string {
    return capitalised(plan);
  },
  mode(mode: string): string {
    return capitalised(mode);
  },
  graphics(hasGpu: boolean): string {
    return hasGpu ? "Available" : "Not available";
  },
  freeCredit(micros: number): string {
    return `${Dollars.format(micros)}, once`;
  },
};
