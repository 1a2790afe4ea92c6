import { jurisdictions, Jurisdictions, type Jurisdiction } from "@tessaline/contracts";
import { useId } from "react";
import { PracticeChoices, REGION_LIMIT, type PracticeChoice } from "./profileChoices";
import "./profile.css";

/** The country whose law answers follow: one card per jurisdiction, then "not sure", then the region. */
export function PracticePicker({ value, onChange }: { value: PracticeChoice; onChange: (choice: PracticeChoice) => void }) {
  const name = useId();
  const regionId = `${name}-region`;
  const entry = value.jurisdiction === null ? null : Jurisdictions.find(value.jurisdiction);

  function card(id: Jurisdiction | null, title: string, text: string) {
    const checked = value.jurisdiction === id;
    return (
      <label key={id ?? "none"} className={checked ? "practice-card practice-card-chosen" : "practice-card"}>
        <input
          type="radio"
          name={name}
          checked={checked}
          onChange={() => onChange(PracticeChoices.choose(value, id))}
        />
        <span className="practice-card-words">
          <strong>{title}</strong>
          <span className="small muted">{text}</span>
        </span>
      </label>
    );
  }

  return (
    <fieldset className="practice">
      <legend className="field-label">Which country’s law and practice do you work under?</legend>
      <div className="practice-cards">
        {jurisdictions.map((j) => card(j.id, j.label, j.description))}
        {card(null, "Somewhere else, or not sure", "General answers; Tessaline will ask which country when the law matters.")}
      </div>
      {entry && (
        <div className="field">
          <label htmlFor={regionId}>{entry.regionPrompt}</label>
          <input
            id={regionId}
            className="input"
            maxLength={REGION_LIMIT}
            placeholder={entry.regionExamples}
            value={value.region}
            onChange={(event) => onChange({ ...value, region: event.target.value })}
          />
        </div>
      )}
    </fieldset>
  );
}
