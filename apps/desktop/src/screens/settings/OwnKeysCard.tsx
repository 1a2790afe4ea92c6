import { useCallback, useEffect, useId, useState } from "react";
import { OwnKeys, ownKeyProviders, type OwnKeyProvider, type SavedOwnKey } from "../../clients/ownKeys";
import { ErrorNotice } from "../../pieces/ErrorNotice";
import { Spinner } from "../../pieces/Spinner";
import { SuccessNotice } from "../../pieces/SuccessNotice";
import { failureMessage } from "../../pieces/failureMessage";

type Action = "list" | "check" | "save" | "remove";

function labelOf(provider: OwnKeyProvider): string {
  return ownKeyProviders.find((p) => p.id === provider)?.label ?? provider;
}

/**
 * The person's own provider keys: a key is checked with its provider before it is saved, and
 * once saved it is never shown again, only its provider, model and last four characters.
 */
export function OwnKeysCard() {
  const id = useId();
  const [saved, setSaved] = useState<SavedOwnKey[] | null>(null);
  const [listProblem, setListProblem] = useState<string | null>(null);
  const [provider, setProvider] = useState<OwnKeyProvider>("openai");
  const [key, setKey] = useState("");
  const [model, setModel] = useState("");
  const [checkedModels, setCheckedModels] = useState<string[] | null>(null);
  const [working, setWorking] = useState<Action | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);

  const list = useCallback(async () => {
    try {
      setSaved(await OwnKeys.list());
      setListProblem(null);
    } catch (failure) {
      setListProblem(failureMessage(failure, "Your keys could not be read."));
    }
  }, []);

  useEffect(() => {
    let live = true;
    void OwnKeys.list().then(
      (keys) => {
        if (live) setSaved(keys);
      },
      (failure: unknown) => {
        if (live) setListProblem(failureMessage(failure, "Your keys could not be read."));
      },
    );
    return () => {
      live = false;
    };
  }, []);

  async function run(action: Action, step: () => Promise<void>) {
    setWorking(action);
    setProblem(null);
    setNotice(null);
    try {
      await step();
    } catch (failure) {
      setProblem(failureMessage(failure, "That did not work just now."));
    } finally {
      setWorking(null);
    }
  }

  function check() {
    void run("check", async () => {
      const models = await OwnKeys.check(provider, key.trim());
      setCheckedModels(models);
      setModel((typed) => (typed.trim() === "" ? (models[0] ?? "") : typed));
      if (models.length === 0) setNotice("The key works, but no chat models were listed for it. Type the model name below.");
    });
  }

  function save() {
    void run("save", async () => {
      await OwnKeys.save(provider, key.trim(), model.trim());
      setKey("");
      setModel("");
      setCheckedModels(null);
      setNotice("Saved. Choose it from the model menu when you ask a question.");
      await list();
    });
  }

  function remove(which: OwnKeyProvider) {
    void run("remove", async () => {
      await OwnKeys.remove(which);
      await list();
    });
  }

  const busy = working !== null;
  const keysAt = ownKeyProviders.find((p) => p.id === provider)?.keysAt ?? "";

  return (
    <section className="card settings-card" aria-labelledby={`${id}-title`} data-testid="own-keys">
      <h2 id={`${id}-title`}>Your own AI keys</h2>
      <p className="muted">
        Use a model you already pay for. The key is kept encrypted on this computer and is never sent to Tessaline. Answers
        through it are billed to you by the provider and leave your free credit untouched. Your hidden values are protected
        the same way either way.
      </p>
      {listProblem && <ErrorNotice testId="own-keys-list-problem">{listProblem}</ErrorNotice>}
      {saved && saved.length > 0 && (
        <ul className="own-keys" aria-label="Saved keys">
          {saved.map((entry) => (
            <li key={entry.provider} className="own-key" data-testid="own-key">
              <span className="own-key-words">
                <strong>{labelOf(entry.provider)}</strong>
                <span className="small muted">{entry.keyHint}</span>
                <span>{entry.model}</span>
              </span>
              <button
                type="button"
                className="button button-quiet"
                disabled={busy}
                aria-label={`Remove ${labelOf(entry.provider)} key`}
                onClick={() => remove(entry.provider)}
              >
                Remove
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="own-key-form">
        <div className="field">
          <label htmlFor={`${id}-provider`}>Provider</label>
          <select
            id={`${id}-provider`}
            className="input"
            value={provider}
            onChange={(e) => {
              setProvider(e.target.value as OwnKeyProvider);
              setKey("");
              setModel("");
              setCheckedModels(null);
            }}
          >
            {ownKeyProviders.map((p) => (
              <option key={p.id} value={p.id}>
                {p.label}
              </option>
            ))}
          </select>
        </div>
        <div className="field">
          <label htmlFor={`${id}-key`}>API key</label>
          <input
            id={`${id}-key`}
            className="input"
            type="password"
            autoComplete="off"
            spellCheck={false}
            placeholder={"From " + keysAt}
            value={key}
            onChange={(e) => {
              setKey(e.target.value);
              setCheckedModels(null);
            }}
          />
        </div>
        {checkedModels !== null && (
          <div className="field">
            <label htmlFor={`${id}-model`}>Model</label>
            <input
              id={`${id}-model`}
              className="input"
              list={`${id}-models`}
              autoComplete="off"
              spellCheck={false}
              value={model}
              onChange={(e) => setModel(e.target.value)}
            />
            <datalist id={`${id}-models`}>
              {checkedModels.map((m) => (
                <option key={m} value={m} />
              ))}
            </datalist>
          </div>
        )}
      </div>
      {notice && <SuccessNotice testId="own-keys-notice">{notice}</SuccessNotice>}
      {problem && <ErrorNotice testId="own-keys-problem">{problem}</ErrorNotice>}
      <div className="settings-actions">
        {checkedModels === null ? (
          <button type="button" className="button" disabled={busy || key.trim() === ""} onClick={check}>
            {working === "check" && <Spinner />}
            {working === "check" ? "Checking" : "Check key"}
          </button>
        ) : (
          <button type="button" className="button" disabled={busy || model.trim() === ""} onClick={save}>
            {working === "save" && <Spinner />}
            {working === "save" ? "Saving" : "Save key"}
          </button>
        )}
      </div>
    </section>
  );
}
