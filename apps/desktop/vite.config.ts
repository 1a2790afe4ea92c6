import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The built files are embedded in the host and served from its own origin, so every path is
// relative and nothing is loaded from elsewhere.
export default defineConfig({
  plugins: [react()],
  base: "./",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    target: "es2022",
    // The Word and PDF writers are their own chunks, loaded only when someone saves.
    chunkSizeWarningLimit: 1000,
  },
});
