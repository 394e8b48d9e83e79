import { svelte } from "@sveltejs/vite-plugin-svelte";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

const inInterface = (path: string) =>
  fileURLToPath(new URL(`apps/desktop/ui/${path}`, import.meta.url));

export default defineConfig({
  root: inInterface(""),
  plugins: [svelte({ configFile: false })],
  resolve: {
    alias: {
      "@": inInterface("src"),
      "@test": inInterface("test-support"),
      "@pdfjs": fileURLToPath(new URL("node_modules/pdfjs-dist", import.meta.url)),
      // The dictionaries export only a loader for Node; the page fetches their two files.
      "@dictionary-en-gb": fileURLToPath(new URL("node_modules/dictionary-en-gb", import.meta.url)),
      "@dictionary-en": fileURLToPath(new URL("node_modules/dictionary-en", import.meta.url)),
    },
    conditions: ["browser"],
  },
  worker: { format: "es" },
  test: {
    include: ["src/**/*.test.ts"],
    // Real TeX and Biber take seconds a build, and many times that on a machine busy with more
    // work than it has cores; the limits are the core's tests' own.
    testTimeout: 300_000,
    hookTimeout: 300_000,
    // Work that goes through the session and the core takes a few hundred milliseconds on such a
    // machine, close to a poll's default second.
    expect: { poll: { timeout: 10_000 } },
  },
});
