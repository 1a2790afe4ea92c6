// The real web view of the window under Xvfb, driven by a probe that acts as page content: the
// bridge answers the interface's own top frame and nothing else, the host's events reach that
// page as data, and the window never leaves the interface. (Which addresses go to the person's browser is a table in app_origin_test.)
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { binDir, freshHome, hostEnv } from "./support/host";

interface ProbeReport {
  timedOut?: boolean;
  bridge: unknown;
  hostEvent: unknown;
  blankFrame: { href: string | null; ipc: string };
  appFrame: { href: string | null; ipc: string };
  windowOpenRefused: unknown;
  afterNavigation: string;
  opened: string[];
}

describe("the window's web view", () => {
  it("lets only the interface's own page reach the bridge and keeps every other page out", () => {
    expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
    const out = execFileSync(join(binDir, "web_view_probe"), [], {
      env: hostEnv(freshHome()),
      encoding: "utf8",
      timeout: 100_000,
      stdio: ["ignore", "pipe", "ignore"],
    });
    const report = JSON.parse(out.trim().split("\n").pop() ?? "{}") as ProbeReport;
    expect(report.timedOut).toBeUndefined();

    // The interface's own page is answered.
    expect(JSON.parse(report.bridge as string)).toEqual({ ok: true, value: "global" });
    // The host's events arrive as data, whatever their text holds.
    expect(JSON.parse(report.hostEvent as string)).toEqual({
      name: "document.progress",
      detail: { done: 1, total: 2, unit: "</script>\u2028'\"`" },
    });
    // A frame inside it has no bridge, whether empty or showing the interface itself.
    expect(report.blankFrame.ipc).toBe("undefined");
    expect(report.appFrame).toEqual({ href: "tessaline://app/index.html", ipc: "undefined" });
    // No second window, and no leaving the interface: a web address is at most handed to the
    // desktop (scripts the probe runs count as the person's own gesture), never shown here.
    expect(report.windowOpenRefused).toBe(true);
    expect(report.afterNavigation).toBe("tessaline://app/index.html");
    for (const uri of report.opened) expect(uri).toBe("https://example.com/");
  });
});
