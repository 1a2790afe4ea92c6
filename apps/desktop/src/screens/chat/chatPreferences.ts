// The chat's remembered choices (model, threads panel, commands) and the models on offer. Five
// reads settle on their own, so one failure never discards another's success or is reported as
// another's; each write that fails says which choice will not be remembered.
import type { AvailableModel, ModelCatalogue } from "../../clients/apiTypes";
import type { SavedOwnKey } from "../../clients/ownKeys";
import { OwnKeyChoice } from "../../state/ownKeyChoice";

export const preferenceKeys = {
  model: "chat.preferred_model",
  rail: "ui.threads_open",
  commands: "chat.commands",
} as const;

export const preferenceTexts = {
  catalogueFailed: "Tessaline could not load its own model, so it is not on offer right now.",
  ownKeysFailed: "Your own keys could not be read, so they are not on offer right now.",
  modelReadFailed: "Your saved model choice could not be read, so a default was chosen.",
  railReadFailed: "Your threads-panel choice could not be read, so it was left as it was.",
  modelSaveFailed: "Your model choice could not be saved, so it will reset next time.",
  railSaveFailed: "Your threads-panel choice could not be saved, so it will reset next time.",
  commandsSaveFailed: "Your command choice could not be saved, so it will reset next time.",
} as const;

/** Where the preferences come from; each read may fail on its own. */
export interface PreferenceSources {
  readonly catalogue: () => Promise<ModelCatalogue>;
  readonly ownKeys: () => Promise<readonly SavedOwnKey[]>;
  readonly readSetting: (key: string) => Promise<string | null>;
}

export interface LoadedPreferences {
  readonly models: readonly AvailableModel[];
  readonly chosenModel: string;
  /** null when the stored value could not be read: the screen keeps what it has. */
  readonly railOpen: boolean | null;
  readonly commandsOn: boolean | null;
  readonly loadProblem: string | null;
}

function settled<T>(work: Promise<T>): Promise<{ ok: true; value: T } | { ok: false }> {
  return work.then(
    (value) => ({ ok: true as const, value }),
    () => ({ ok: false as const }),
  );
}

export async function loadPreferences(sources: PreferenceSources): Promise<LoadedPreferences> {
  const [catalogue, keys, model, rail, commands] = await Promise.all([
    settled(sources.catalogue()),
    settled(sources.ownKeys()),
    settled(sources.readSetting(preferenceKeys.model)),
    settled(sources.readSetting(preferenceKeys.rail)),
    settled(sources.readSetting(preferenceKeys.commands)),
  ]);
  // Own keys answer without the service, so a catalogue that did not load does not forbid them.
  const ownKeysAllowed = !catalogue.ok || catalogue.value.byokAllowed === true;
  const models: AvailableModel[] = [];
  if (catalogue.ok && Array.isArray(catalogue.value.models)) models.push(...catalogue.value.models);
  if (keys.ok && ownKeysAllowed) {
    for (const key of keys.value) {
      models.push({ id: OwnKeyChoice.of(key.provider), label: key.model, provider: key.provider, contextWindow: 0 });
    }
  }
  const remembered = model.ok ? model.value : null;
  const chosenModel =
    remembered !== null && models.some((m) => m.id === remembered) ? remembered : (models[0]?.id ?? "");
  const problems: (string | null)[] = [
    catalogue.ok ? null : preferenceTexts.catalogueFailed,
    keys.ok ? null : preferenceTexts.ownKeysFailed,
    model.ok ? null : preferenceTexts.modelReadFailed,
    rail.ok ? null : preferenceTexts.railReadFailed,
  ].filter((p) => p !== null);
  return {
    models,
    chosenModel,
    railOpen: rail.ok ? rail.value !== "closed" : null,
    commandsOn: commands.ok ? commands.value !== "off" : null,
    loadProblem: problems.length > 0 ? problems.join(" ") : null,
  };
}
