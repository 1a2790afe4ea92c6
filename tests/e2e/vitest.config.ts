import { defineConfig } from "vitest/config";

// Journeys drive the real host, engine and stand-ins; they run one file at a time because
// they share the machine's two cores and the session's Secret Service.
export default defineConfig({
  test: {
    include: ["tests/e2e/**/*.e2e.ts"],
    environment: "node",
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
