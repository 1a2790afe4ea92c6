import { defineConfig } from "vitest/config";

// The chat pipeline's benchmark drives the real host, engine and stand-in like a journey, so it
// runs as one long vitest file; `make bench` runs it through bench/chat_pipeline.sh.
export default defineConfig({
  test: {
    include: ["bench/chat/**/*.bench-run.ts"],
    environment: "node",
    testTimeout: 3_600_000,
    hookTimeout: 3_600_000,
    fileParallelism: false,
  },
});
