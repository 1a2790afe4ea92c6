import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a), inWindow: () => true }));

import { RecogniserModel, type RecogniserState } from "@tessaline/contracts";
import { RecogniserCard } from "./RecogniserCard";
import { RecogniserNotice } from "./RecogniserNotice";

// A size of its own, so the words checked here do not move with the model chosen.
const total = 300 * 1048576;
const stateOf = (over: Partial<RecogniserState> = {}): RecogniserState => ({
  model: RecogniserModel.name,
  revision: RecogniserModel.revision,
  installed: false,
  activity: "idle",
  doneBytes: 0,
  totalBytes: total,
  files: [],
  problem: null,
  ...over,
});

// The host as the card sees it: its state, and a download the test ends when it chooses.
let hostState: RecogniserState;
let endDownload: (outcome: { state?: RecogniserState; failure?: unknown }) => void;
let engineStatus: unknown;

beforeEach(() => {
  hostState = stateOf();
  engineStatus = { code: "engine_error", message: "unknown method recogniser.status" };
  invoke.mockReset();
  invoke.mockImplementation((command: string, args: Record<string, unknown> = {}) => {
    switch (command) {
      case "recogniser_state":
        return Promise.resolve(hostState);
      case "recogniser_download":
        return new Promise((resolve, reject) => {
          endDownload = ({ state, failure }) => (failure !== undefined ? reject(failure) : resolve(state));
        });
      case "recogniser_cancel":
        return Promise.resolve(true);
      case "recogniser_install_folder":
        return Promise.resolve(null);
      case "engine_request":
        return args.method === "recogniser.status" && typeof engineStatus === "object" && engineStatus !== null && "state" in engineStatus
          ? Promise.resolve(engineStatus)
          : Promise.reject(engineStatus);
      default:
        return Promise.reject({ code: "vault_error", message: `no ${command} here` });
    }
  });
});
afterEach(cleanup);

const called = (name: string) => invoke.mock.calls.filter(([c]) => c === name).length;

function hostEvent(detail: RecogniserState) {
  act(() => {
    document.dispatchEvent(new CustomEvent("tessaline-host-event", { detail: JSON.stringify({ name: "recogniser.progress", detail }) }));
  });
}

describe("RecogniserCard", () => {
  it("downloads with progress, cancels, and says nothing was installed", async () => {
    render(<RecogniserCard />);
    expect((await screen.findByTestId("recogniser-state")).textContent).toBe("StateNot installed");
    expect(screen.getByText("300.0 MB")).toBeTruthy();
    expect(screen.getByText("Until it is installed, names of people, organisations and places may be missed.")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Download (300.0 MB)" }));
    hostEvent(stateOf({ activity: "downloading", doneBytes: Math.floor(total / 2) }));
    const bar = await screen.findByRole("progressbar", { name: "Name recogniser installed so far" });
    expect(bar.getAttribute("aria-valuenow")).toBe("50");
    expect(screen.getByTestId("recogniser-progress-words").textContent).toBe("150.0 MB of 300.0 MB");
    expect(screen.queryByRole("button", { name: "Download (300.0 MB)" })).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(called("recogniser_cancel")).toBe(1));
    await act(async () => endDownload({ state: stateOf() }));
    expect((await screen.findByTestId("recogniser-note")).textContent).toBe("The download was cancelled. Nothing was installed.");
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(screen.getByRole("button", { name: "Download (300.0 MB)" })).toBeTruthy();
  });

  it("shows the host's words when the download fails, and the download can be tried again", async () => {
    render(<RecogniserCard />);
    fireEvent.click(await screen.findByRole("button", { name: "Download (300.0 MB)" }));
    const words = "A file of the name recogniser did not match the one Tessaline expects. Nothing was installed; try again, or install it from a folder you trust.";
    hostState = stateOf({ problem: words });
    await act(async () => endDownload({ failure: { code: "recogniser_failed", message: words } }));
    expect((await screen.findByTestId("recogniser-problem")).textContent).toBe(words);
    expect(screen.getByRole("button", { name: "Download (300.0 MB)" })).toBeTruthy();
    // A failure without words still ends in a sentence.
    fireEvent.click(screen.getByRole("button", { name: "Download (300.0 MB)" }));
    hostState = stateOf();
    await act(async () => endDownload({ failure: "invalid args" }));
    expect((await screen.findByTestId("recogniser-problem")).textContent).toBe(
      "The name recogniser could not be installed. Nothing was installed; try again.",
    );
  });

  it("says an installed model is in use, or why the engine could not start it", async () => {
    hostState = stateOf({ installed: true });
    engineStatus = { state: "ready", model: RecogniserModel.name, message: null };
    render(<RecogniserCard />);
    await waitFor(() => expect(screen.getByTestId("recogniser-state").textContent).toBe("StateInstalled and in use"));
    expect(screen.queryByRole("button", { name: /Download/ })).toBeNull();
    cleanup();

    engineStatus = { state: "failed", model: RecogniserModel.name, message: "The model's weights could not be read." };
    render(<RecogniserCard />);
    expect((await screen.findByTestId("recogniser-engine-problem")).textContent).toBe("The model's weights could not be read.");
    expect(screen.getByTestId("recogniser-state").textContent).toBe("StateInstalled, but it could not be started");
  });

  it("leaves everything as it was when the folder dialog is closed without a choice", async () => {
    render(<RecogniserCard />);
    fireEvent.click(await screen.findByRole("button", { name: "Use a folder…" }));
    await waitFor(() => expect(called("recogniser_install_folder")).toBe(1));
    expect(screen.queryByTestId("recogniser-note")).toBeNull();
    expect(screen.queryByTestId("recogniser-problem")).toBeNull();
    expect(screen.getByTestId("recogniser-state").textContent).toBe("StateNot installed");
  });
});

describe("RecogniserNotice", () => {
  it("speaks only for a scan made without the recogniser, or while it is being installed", async () => {
    const { rerender } = render(<RecogniserNotice degraded={["The file's third page could not be read."]} />);
    await waitFor(() => expect(called("recogniser_state")).toBe(1));
    expect(screen.queryByTestId("recogniser-notice")).toBeNull();

    rerender(<RecogniserNotice degraded={[RecogniserModel.degraded.absent]} />);
    expect((await screen.findByTestId("recogniser-notice")).textContent).toContain(RecogniserModel.degraded.absent);
    fireEvent.click(screen.getByRole("button", { name: "Download the name recogniser (300.0 MB)" }));
    hostEvent(stateOf({ activity: "downloading", doneBytes: 1024 }));
    expect(await screen.findByRole("progressbar")).toBeTruthy();
    const installed = stateOf({ installed: true });
    hostEvent(installed);
    await act(async () => endDownload({ state: installed }));
    expect(await screen.findByText("The name recogniser is installed, so the next check will use it.")).toBeTruthy();
    expect(screen.queryByText(RecogniserModel.degraded.absent)).toBeNull();
    cleanup();

    // Started elsewhere (on the settings screen): its progress shows here before any scan has run.
    hostState = stateOf({ activity: "downloading", doneBytes: 2048 });
    render(<RecogniserNotice degraded={[]} />);
    expect(await screen.findByRole("progressbar")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Download/ })).toBeNull();
  });
});
