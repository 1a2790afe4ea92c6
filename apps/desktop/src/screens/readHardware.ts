import { LocalEngine } from "../engine/localEngine";
import type { Hardware } from "../engine/records";

const modes: readonly string[] = ["fast", "balanced", "thorough"];

/** What this computer can do, as the local engine judges it. A reply without a known mode reads as a failed check. */
export async function readHardware(): Promise<Hardware> {
  const hardware = await LocalEngine.hardware();
  if (!modes.includes(hardware?.recommendedMode)) throw new Error("unknown speed setting");
  return hardware;
}
