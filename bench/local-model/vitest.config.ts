import { defineConfig } from "vitest/config";

// The placeholder benchmark asks a real model server fifty questions; `make bench` runs it
// through bench/local_model_placeholders.sh.
export default defineConfig({
  test: {
    include: ["bench/local-model/**/*.bench-run.ts"],
    environment: "node",
    testTimeout: 3_600_000,
    hookTimeout: 3_600_000,
    fileParallelism: false,
  },
});
