// The chat preferences held by the screen: loaded once when it opens, changed at once on the
// screen and written in the background. Load and write failures have a slot each.
import { useCallback, useEffect, useRef, useState } from "react";
import type { AvailableModel } from "../../clients/apiTypes";
import { loadPreferences, preferenceKeys, preferenceTexts, type PreferenceSources } from "./chatPreferences";

export interface ChatPreferences {
  readonly models: readonly AvailableModel[];
  readonly chosenModel: string;
  readonly railOpen: boolean;
  readonly commandsOn: boolean;
  readonly loadProblem: string | null;
  readonly preferenceProblem: string | null;
  readonly chooseModel: (id: string) => void;
  readonly toggleRail: () => void;
  readonly setCommandsOn: (on: boolean) => void;
}

export interface PreferenceStore extends PreferenceSources {
  readonly writeSetting: (key: string, value: string) => Promise<void>;
}

export function useChatPreferences(store: PreferenceStore): ChatPreferences {
  const [models, setModels] = useState<readonly AvailableModel[]>([]);
  const [chosenModel, setChosenModel] = useState("");
  const [railOpen, setRailOpen] = useState(true);
  const railRef = useRef(true);
  const [commandsOn, setCommandsOnState] = useState(true);
  const [loadProblem, setLoadProblem] = useState<string | null>(null);
  const [preferenceProblem, setPreferenceProblem] = useState<string | null>(null);
  // A choice made before the load finished is the person's, and the load must not undo it.
  const touched = useRef({ model: false, rail: false, commands: false });

  useEffect(() => {
    let live = true;
    void loadPreferences(store).then((loaded) => {
      if (!live) return;
      setModels(loaded.models);
      if (!touched.current.model) setChosenModel(loaded.chosenModel);
      if (loaded.railOpen !== null && !touched.current.rail) {
        railRef.current = loaded.railOpen;
        setRailOpen(loaded.railOpen);
      }
      if (loaded.commandsOn !== null && !touched.current.commands) setCommandsOnState(loaded.commandsOn);
      setLoadProblem(loaded.loadProblem);
    });
    return () => {
      live = false;
    };
  }, [store]);

  const write = useCallback((key: string, value: string, failed: string) => {
    setPreferenceProblem(null);
    store.writeSetting(key, value).catch(() => setPreferenceProblem(failed));
  }, [store]);

  const chooseModel = useCallback(
    (id: string) => {
      touched.current.model = true;
      setChosenModel(id);
      write(preferenceKeys.model, id, preferenceTexts.modelSaveFailed);
    },
    [write],
  );

  const toggleRail = useCallback(() => {
    touched.current.rail = true;
    const open = !railRef.current;
    railRef.current = open;
    setRailOpen(open);
    write(preferenceKeys.rail, open ? "open" : "closed", preferenceTexts.railSaveFailed);
  }, [write]);

  const setCommandsOn = useCallback(
    (on: boolean) => {
      touched.current.commands = true;
      setCommandsOnState(on);
      write(preferenceKeys.commands, on ? "on" : "off", preferenceTexts.commandsSaveFailed);
    },
    [write],
  );

  return { models, chosenModel, railOpen, commandsOn, loadProblem, preferenceProblem, chooseModel, toggleRail, setCommandsOn };
}
