// What every screen is held to in the journeys: no serious or critical accessibility fault,
// nothing wider than the window, and a screenshot at the usual and the smallest window size.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { AxeBuilder } from "@axe-core/playwright";
import type { Browser, Page } from "playwright-core";
import { expect } from "vitest";
import { artifactsDir } from "./host";

export const windowSizes = [
  { width: 1280, height: 820 },
  { width: 960, height: 640 },
] as const;

/** A page in a context of its own, at the usual window size; the accessibility check needs one. */
export async function newWindowPage(browser: Browser): Promise<Page> {
  const context = await browser.newContext({ viewport: windowSizes[0] });
  return context.newPage();
}

/** The serious and critical accessibility faults on the page, as "rule: target" lines. */
export async function seriousViolations(page: Page): Promise<string[]> {
  const result = await new AxeBuilder({ page }).analyze();
  return result.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(" ")}`));
}

/** Nothing sticks out sideways: the page is no wider than its window. */
async function fitsSideways(page: Page): Promise<boolean> {
  return page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
}

/**
 * Checks the screen as it is now at both window sizes and keeps a screenshot of each as
 * test-artifacts/<name>-<width>x<height>.png. Leaves the page at the first size.
 */
export async function lookAt(page: Page, name: string): Promise<void> {
  mkdirSync(artifactsDir, { recursive: true });
  for (const size of [...windowSizes].reverse()) {
    await page.setViewportSize(size);
    // Laid out and painted at the new size: two frames, not a guessed pause.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    expect(await fitsSideways(page), `${name} fits ${size.width}x${size.height}`).toBe(true);
    await page.screenshot({ path: join(artifactsDir, `${name}-${size.width}x${size.height}.png`) });
  }
  expect(await seriousViolations(page), `${name}: serious accessibility faults`).toEqual([]);
}
