// The host's native dialogs, for the screens.
import { host } from "../bridge/host";

type OpenRequest = Parameters<typeof host.dialog_open>[0];

/**
 * Asks the person with the host's native confirm, which answers asynchronously. A dialog that
 * could not be shown is no agreement.
 */
export async function confirmed(message: string): Promise<boolean> {
  try {
    return await host.dialog_confirm({ message });
  } catch {
    return false;
  }
}

/** The host's native file chooser: the path chosen, or null when the person cancelled. */
export function askForFile(request: OpenRequest): Promise<string | null> {
  return host.dialog_open(request);
}
