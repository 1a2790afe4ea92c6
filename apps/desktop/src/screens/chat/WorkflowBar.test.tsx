import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { Workflows } from "@tessaline/expertise";
import { afterEach, describe, expect, it } from "vitest";
import { WorkflowBar } from "./WorkflowBar";
import { armWorkflow } from "./WorkflowSlot";

afterEach(cleanup);

const advocate = { occupation: null, occupationId: "lawyer", jurisdiction: "IN" as const, jurisdictionRegion: "Maharashtra" };
const nobody = { occupation: "Beekeeper", occupationId: null, jurisdiction: null, jurisdictionRegion: null };

/** The bar with the slot's own rule: arming fills the box only when it is empty. */
function Harness({ account, typed = "", disabled = false }: { account: typeof advocate | typeof nobody; typed?: string; disabled?: boolean }) {
  const [armed, setArmed] = useState<string | null>(null);
  const [question, setQuestion] = useState(typed);
  return (
    <>
      <WorkflowBar
        account={account}
        armed={Workflows.find(armed)}
        disabled={disabled}
        arm={(workflow) => armWorkflow(workflow, question, setArmed, setQuestion)}
      />
      <textarea aria-label="Question" value={question} readOnly />
    </>
  );
}

const chips = () => within(screen.getByRole("toolbar", { name: "Ready-made tasks" })).getAllByRole("button");

describe("WorkflowBar", () => {
  it("says whose expertise answers use and offers six tasks, then the rest on request", () => {
    render(<Harness account={advocate} />);
    const profile = screen.getByTestId("workflow-profile");
    expect(profile.textContent).toBe("Advocate · India (Maharashtra)");
    expect(profile.getAttribute("title")).toBe("Change this in Settings");
    expect(chips().map((chip) => chip.textContent)).toEqual([
      "Bail application (BNSS)",
      "Anticipatory bail (BNSS s.482)",
      "Bail bond and surety bond",
      "Cheque bounce notice (NI Act s.138)",
      "Legal notice",
      "RTI application",
      "17 more",
    ]);
    expect(chips()[0]?.getAttribute("title")).toBe("Regular bail under BNSS s.480 or s.483, ready to file.");
    fireEvent.click(screen.getByRole("button", { name: "17 more" }));
    expect(chips()).toHaveLength(24);
    fireEvent.click(screen.getByRole("button", { name: "Fewer" }));
    expect(chips()).toHaveLength(7);
  });

  it("is one stop of the Tab key, moved through with the arrow keys", () => {
    render(<Harness account={advocate} />);
    expect(chips().filter((chip) => chip.tabIndex === 0)).toHaveLength(1);
    chips()[0]!.focus();
    fireEvent.keyDown(chips()[0]!, { key: "ArrowRight" });
    expect(document.activeElement).toBe(chips()[1]);
    fireEvent.keyDown(chips()[1]!, { key: "End" });
    expect(document.activeElement?.textContent).toBe("17 more");
    fireEvent.keyDown(chips()[6]!, { key: "ArrowRight" });
    expect(document.activeElement).toBe(chips()[0]);
    expect(chips().map((chip) => chip.tabIndex)).toEqual([0, -1, -1, -1, -1, -1, -1]);
  });

  it("arms a task, fills an empty box with its starter, and disarms", () => {
    render(<Harness account={advocate} />);
    fireEvent.click(screen.getByRole("button", { name: "Legal notice" }));
    expect((screen.getByLabelText("Question") as HTMLTextAreaElement).value).toBe(Workflows.find("in_legal_notice")?.starter);
    expect(screen.queryByRole("toolbar", { name: "Ready-made tasks" })).toBeNull();
    expect(screen.getByTestId("workflow-armed").textContent).toContain("Legal notice");
    fireEvent.click(screen.getByRole("button", { name: "Stop using Legal notice" }));
    expect(chips()).toHaveLength(7);
  });

  it("keeps what was typed when a task is armed", () => {
    render(<Harness account={advocate} typed="My own words" />);
    fireEvent.click(screen.getByRole("button", { name: "Legal notice" }));
    expect((screen.getByLabelText("Question") as HTMLTextAreaElement).value).toBe("My own words");
  });

  it("shows no toggle with six or fewer tasks, and disables chips while busy", () => {
    render(<Harness account={nobody} disabled />);
    expect(screen.getByTestId("workflow-profile").textContent).toBe("Beekeeper · no country set");
    expect(chips().map((chip) => chip.textContent)).toEqual([
      "Summarise my documents",
      "Timeline from my documents",
      "Translate",
      "Draft an email",
      "Fact-check a draft",
    ]);
    expect(chips().every((chip) => (chip as HTMLButtonElement).disabled)).toBe(true);
  });
});
