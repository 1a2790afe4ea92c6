import { defineConfig } from "vitest/config";

// Journeys drive the real host, engine and stand-ins; they run one file at a time because
// they share the machine's two cores and the session's Secret Service. The timeouts are ceilings
// for a loaded machine, never waits: every step waits for its state. A file's start also waits
// for another run on the machine to let go of the stand-in's port (see startStandin).
export default defineConfig({
  test: {
    include: ["tests/e2e/**/*.e2e.ts"],
    environment: "node",
    testTimeout: 120_000,
    hookTimeout: 20 * 60_000,
    fileParallelism: false,
  },
});
