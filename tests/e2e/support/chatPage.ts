// A page of the real host with the chat machinery loaded into it (see chatHarness.ts). The
// harness is bundled from the interface's own sources for each run, so it is always the code
// under test; the page's content policy is bypassed only to let that one script in.
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { build, type Rollup } from "vite";
import type { HarnessView } from "./chatHarness";
import type { Host } from "./host";
import { repoRoot } from "./host";

export type { HarnessView };

let bundled: Promise<string> | null = null;

function harnessScript(): Promise<string> {
  bundled ??= (async () => {
    const output = (await build({
      configFile: false,
      logLevel: "silent",
      root: repoRoot,
      build: {
        write: false,
        minify: false,
        lib: { entry: join(repoRoot, "tests/e2e/support/chatHarness.ts"), formats: ["iife"], name: "chatHarnessBundle" },
      },
    })) as Rollup.RollupOutput[];
    const chunk = output[0]?.output.find((item) => item.type === "chunk");
    if (!chunk || chunk.type !== "chunk") throw new Error("the chat harness did not bundle");
    return chunk.code;
  })();
  return bundled;
}

/** Opens the host's page and loads the harness into it. */
export async function openChatPage(browser: Browser, host: Host): Promise<Page> {
  // The window's bridge is not HTTP, so nothing is compressed there; the serve-mode server
  // would otherwise brotli-compress large replies, which costs seconds and is not the product.
  const context = await browser.newContext({ bypassCSP: true, extraHTTPHeaders: { "accept-encoding": "identity" } });
  const page = await context.newPage();
  await page.goto(host.url);
  await page.addScriptTag({ content: await harnessScript() });
  await page.waitForFunction(() => window.chatHarness !== undefined);
  return page;
}
