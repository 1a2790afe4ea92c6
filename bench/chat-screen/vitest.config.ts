import { defineConfig } from "vitest/config";

// The chat screen's benchmark drives the real host, engine and stand-in in Chromium like a
// journey; `make bench` runs it through bench/chat_screen.sh.
export default defineConfig({
  test: {
    include: ["bench/chat-screen/**/*.bench-run.ts"],
    environment: "node",
    testTimeout: 1_800_000,
    hookTimeout: 1_800_000,
    fileParallelism: false,
  },
});
