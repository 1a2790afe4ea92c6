import { defineConfig } from "vitest/config";

// Unit tests of the TypeScript packages and the interface; journeys live in tests/e2e. The test
// timeout is a ceiling for a loaded machine, never a wait: no test here waits for a time.
export default defineConfig({
  test: {
    projects: [
      {
        test: {
          name: "packages",
          include: ["packages/*/src/**/*.test.ts"],
          environment: "node",
          testTimeout: 30_000,
        },
      },
      {
        test: {
          name: "desktop",
          include: ["apps/desktop/src/**/*.test.{ts,tsx}"],
          environment: "happy-dom",
          setupFiles: ["apps/desktop/src/testSetup.ts"],
          testTimeout: 30_000,
        },
      },
    ],
  },
});
