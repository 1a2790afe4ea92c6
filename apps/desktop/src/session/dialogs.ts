import { host } from "../bridge/host";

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
